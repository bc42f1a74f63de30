/*
 * Turns a caught exception into one line of stack frames: stackOf picks the addresses, stackText
 * makes them readable.
 */
#include "app/automation/error_stack.h"

#include "app/platform/base/errors.h"

#include <QStringList>

#include <execinfo.h>

#include <cstdlib>
#include <memory>

namespace tirva {

namespace {

QString stackText(const StackAddresses& stack) {
  if (stack.empty()) return QStringLiteral("(no stack)");
  // backtrace_symbols returns a single malloc block holding the pointers and their strings, so one
  // free releases everything and the strings must be copied before that.
  const std::unique_ptr<char*, decltype(&std::free)> symbols(
      ::backtrace_symbols(stack.data(), static_cast<int>(stack.size())), std::free);
  if (!symbols) return QStringLiteral("(no stack)");
  QStringList frames;
  for (size_t i = 0; i < stack.size(); ++i) frames.append(QString::fromLocal8Bit(symbols.get()[i]));
  return frames.join(QStringLiteral(" | "));
}

StackAddresses stackOf(const std::exception_ptr& error) {
  try {
    // Rethrowing is the way to learn the type behind an exception_ptr.
    std::rethrow_exception(error);
  } catch (const TirvaError& ours) {
    return ours.stack();
  } catch (...) {
    return captureStack();
  }
}

}  // namespace

QString errorStackText(const std::exception_ptr& error) {
  return stackText(stackOf(error));
}

}  // namespace tirva
