/*
 * Copies argv, collects the arguments that are links, and cuts the copy down to the program name
 * when there is at least one.
 */
#include "app/shell/launch_command_line.h"

#include <cctype>

namespace tirva {

namespace {

bool startsWithLinkScheme(const char* argument) {
  while (*argument == ' ' || *argument == '\t') ++argument;
  constexpr char kScheme[] = "tirva:";
  for (std::size_t i = 0; i < sizeof kScheme - 1; ++i) {
    // An argument shorter than the scheme ends the loop at its terminating null, so nothing past
    // it is read.
    if (std::tolower(static_cast<unsigned char>(argument[i])) != kScheme[i]) return false;
  }
  return true;
}

}  // namespace

LaunchCommandLine::LaunchCommandLine(int argc, char** argv) : arguments_(argv, argv + argc) {
  for (int i = 1; i < argc; ++i) {
    if (startsWithLinkScheme(argv[i])) links_.append(QString::fromLocal8Bit(argv[i]));
  }
  if (!links_.isEmpty()) arguments_.resize(1);
  // Counted before the null pointer is added, so count() leaves the terminator out, as argc does.
  count_ = static_cast<int>(arguments_.size());
  arguments_.push_back(nullptr);
}

}  // namespace tirva
