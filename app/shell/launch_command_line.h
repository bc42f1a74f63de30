#pragma once

#include <vector>

namespace tirva {

// The command line as the UI toolkit gets it. The toolkit reads options of its own (a platform
// plugin, a style, a debugger port) from the command line before any link is looked at, and a
// link is outside text: a start with a link passes on nothing but the program and the first
// link (an argument that starts with "tirva:" after leading blanks, in any case). Any other
// command line goes on unchanged.
class LaunchCommandLine {
public:
  LaunchCommandLine(int argc, char** argv);

  // For the toolkit's constructor, which keeps both for the life of the application.
  int& count() { return count_; }
  char** arguments() { return arguments_.data(); }

private:
  std::vector<char*> arguments_;  // ends with a null pointer, as argv does
  int count_ = 0;
};

}  // namespace tirva
