// Runs a built tool with arguments and standard input, without a shell.
#pragma once

#include <string>
#include <vector>

struct TOOL_RUN {
  std::string Out;
  std::string Err;
  int Status = -1;  // exit status, or -1 when the tool did not exit normally
};

// `command` is the program and any words before the arguments. With interruptAt, the tool gets
// SIGINT (Ctrl+C) as soon as its standard output holds that text, so that a test knows where the
// tool stands when it is interrupted on a machine of any speed; a tool that has not written it
// within two minutes fails the test and is killed.
TOOL_RUN RunTool(const std::vector<std::string>& command,
                 const std::vector<std::string>& arguments, const std::string& input = "",
                 const std::string& interruptAt = "");

// The argument vector posix_spawn takes for a command and its arguments, NULL-terminated; it
// points into both, which must outlive it.
std::vector<char*> SpawnArguments(const std::vector<std::string>& command,
                                  const std::vector<std::string>& arguments);
