// Runs the built vendrix-calc with arguments and standard input, without a shell.
#pragma once

#include <chrono>
#include <string>
#include <vector>

struct TOOL_RUN {
  std::string Out;
  std::string Err;
  int Status = -1;  // exit status, or -1 when the tool did not exit normally
};

// With interruptAfter, the tool gets SIGINT (Ctrl+C) that long after it started.
TOOL_RUN RunCalc(const std::vector<std::string>& arguments, const std::string& input = "",
                 std::chrono::milliseconds interruptAfter = {});
