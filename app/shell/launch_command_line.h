#pragma once

#include <QStringList>

#include <vector>

namespace tirva {

// The command line as the UI toolkit gets it, and the launch links it carries. The toolkit
// reads options of its own (a platform plugin, a style, a debugger port) from the command line,
// and a link is outside text: a start with links passes on nothing but the program, and the
// links (each argument that starts with "tirva:" after leading blanks, in any case) are taken
// from the raw arguments, in their order. Any other command line goes on unchanged.
class LaunchCommandLine {
public:
  LaunchCommandLine(int argc, char** argv);

  // For the toolkit's constructor, which keeps both for the life of the application.
  int& count() { return count_; }
  char** arguments() { return arguments_.data(); }
  // As the program was given them, decoded as the toolkit decodes its arguments.
  const QStringList& links() const { return links_; }

private:
  std::vector<char*> arguments_;  // ends with a null pointer, as argv does
  int count_ = 0;
  QStringList links_;
};

}  // namespace tirva
