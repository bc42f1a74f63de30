#pragma once

namespace tirva::test {

// Names the case a child process of the whole-application tests runs.
inline constexpr char kApplicationCaseVariable[] = "TIRVA_APPLICATION_CASE";

// The child's side: runs the application as the program does and, once it is signed in, the
// case kApplicationCaseVariable names; answers 0 when the case held (it prints why not).
int runApplicationCase(int argc, char* argv[]);

}  // namespace tirva::test
