// Runs a program as a child process (Win32) and collects its exit code, stdout and stderr, so
// that tests can check the program as a user sees it.
#pragma once

#include <string>
#include <vector>

namespace vptest {

struct ChildResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
  bool TimedOut = false;  // the child was still running at the time limit and has been ended
};

// Arguments are UTF-8 and quoted for the child's command line as needed.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args);
// The same with a time limit: a child still running after `limitMs` is terminated, and the
// result says TimedOut.
ChildResult RunChild(const std::string& program, const std::vector<std::string>& args, unsigned limitMs);

// Lines of a text, without their line ends; a last line without an end counts too.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace vptest
