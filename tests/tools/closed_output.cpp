/*
 * Runs a command whose standard output fails and hands back its exit status and error text. The
 * full-disk case wraps the command in a shell and leaves the rest to RunTool; the closed-pipe case
 * spawns the process itself, waits for it and reads its standard error back from a temporary file.
 */
#include "closed_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

TOOL_RUN RunToolIntoFullDisk(const std::vector<std::string>& command,
                             const std::vector<std::string>& arguments) {
  // The word after the script becomes $0, so "$@" is exactly the command and its arguments; exec
  // makes the exit status the tool's own.
  std::vector<std::string> shell{"/bin/sh", "-c", "exec \"$@\" >/dev/full", "sh"};
  shell.insert(shell.end(), command.begin(), command.end());
  return RunTool(shell, arguments);
}

TOOL_RUN RunToolIntoClosedPipe(const std::vector<std::string>& command,
                               const std::vector<std::string>& arguments) {
  const std::filesystem::path dir = VENDRIX_TEST_OUTPUT_DIR;
  std::filesystem::create_directories(dir);
  const std::string err = (dir / ("closed-" + std::to_string(getpid()) + ".err")).string();
  int pipeEnds[2];
  // Close-on-exec keeps both pipe ends out of the tool; the dup2 copy made on descriptor 1 lacks
  // that flag and stays open.
  EXPECT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
  close(pipeEnds[0]);

  std::vector<char*> argv = SpawnArguments(command, arguments);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // An ignored signal stays ignored in the spawned program.
  struct sigaction ignore {}, saved {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &saved);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  sigaction(SIGPIPE, &saved, nullptr);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  EXPECT_EQ(spawned, 0) << "cannot start " << argv[0];

  TOOL_RUN run;
  int status = 0;
  // A tool killed by a signal has no exit status, so Status then keeps its initial value.
  if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    run.Status = WEXITSTATUS(status);
  }
  std::ifstream file(err, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  run.Err = text.str();
  std::filesystem::remove(err);
  return run;
}
