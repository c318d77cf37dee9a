// Runs a built tool with arguments and standard input, without a shell.
#pragma once

#include <chrono>
#include <string>
#include <vector>

struct TOOL_RUN {
  std::string Out;
  std::string Err;
  int Status = -1;  // exit status, or -1 when the tool did not exit normally
};

// `command` is the program and any words before the arguments. With interruptAfter, the tool
// gets SIGINT (Ctrl+C) that long after it started.
TOOL_RUN RunTool(const std::vector<std::string>& command,
                 const std::vector<std::string>& arguments, const std::string& input = "",
                 std::chrono::milliseconds interruptAfter = {});
