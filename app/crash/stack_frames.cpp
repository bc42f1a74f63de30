/*
 * Builds report frames from raw stack addresses or from symbolizer text. framesOf turns addresses
 * into lines, framesFromSymbolLines walks the lines backwards, and frameFromSymbolLine parses each
 * one and demangles its symbol, so both inputs share one parser.
 */
#include "app/crash/stack_frames.h"

#include <QRegularExpression>

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace tirva {

QString demangledName(const char* symbol) {
  int status = 0;
  // The demangler allocates its result with malloc, hence std::free as the deleter.
  const std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(symbol, nullptr, nullptr, &status), std::free);
  return QString::fromUtf8(status == 0 && name ? name.get() : symbol);
}

// "libx.so(_ZN1a1bEv+0x1f) [0x10]" gives the path "libx.so", the function "a::b()" and the address
// 16; the offset is dropped.
std::optional<CrashStackFrame> frameFromSymbolLine(const QString& line) {
  // "module(symbol+offset) [address]"; the module, the symbol and the offset may be missing.
  static const QRegularExpression pattern(QStringLiteral(
      R"(^([^(\[]*)(?:\(([^)+]*)(?:\+0x[0-9a-fA-F]+)?\))?\s*\[0x([0-9a-fA-F]+)\]$)"));
  const QRegularExpressionMatch match = pattern.match(line.trimmed());
  if (!match.hasMatch()) return std::nullopt;
  CrashStackFrame frame;
  frame.absPath = match.captured(1).trimmed();
  const QString symbol = match.captured(2);
  if (!symbol.isEmpty()) frame.function = demangledName(symbol.toUtf8().constData());
  frame.instructionAddress = match.captured(3).toULongLong(nullptr, 16);
  return frame;
}

std::vector<CrashStackFrame> framesFromSymbolLines(const QStringList& innermostFirst) {
  std::vector<CrashStackFrame> frames;
  for (auto line = innermostFirst.crbegin(); line != innermostFirst.crend(); ++line) {
    // A line that does not parse is skipped, so there can be fewer frames than lines.
    if (std::optional<CrashStackFrame> frame = frameFromSymbolLine(*line)) frames.push_back(*frame);
  }
  return frames;
}

std::vector<CrashStackFrame> framesOf(const StackAddresses& stack) {
  if (stack.empty()) return {};
  // One malloc block holds both the pointers and the strings, so only the array itself is freed.
  const std::unique_ptr<char*, void (*)(void*)> symbols(
      ::backtrace_symbols(stack.data(), static_cast<int>(stack.size())), std::free);
  if (!symbols) return {};
  QStringList lines;
  for (std::size_t i = 0; i < stack.size(); ++i) lines << QString::fromUtf8(symbols.get()[i]);
  return framesFromSymbolLines(lines);
}

}  // namespace tirva
