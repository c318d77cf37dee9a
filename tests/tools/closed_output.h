// Tools run with their standard output failing, as on a full disk or into a pipe whose reader
// has gone.
#pragma once

#include "run_tool.h"

#include <string>
#include <vector>

// As RunTool, with standard output on /dev/full: every write fails with ENOSPC.
TOOL_RUN RunToolIntoFullDisk(const std::vector<std::string>& command,
                             const std::vector<std::string>& arguments);

// As RunTool without input, with standard output on a pipe whose reading end is closed before
// the tool starts and SIGPIPE ignored, as a shell that ignores it leaves it: every write fails
// with EPIPE. Out stays empty.
TOOL_RUN RunToolIntoClosedPipe(const std::vector<std::string>& command,
                               const std::vector<std::string>& arguments);
