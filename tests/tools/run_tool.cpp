/*
 * Runs a program as a child process and collects its output and exit status. RunTool writes the
 * input to a file, starts the child with its three standard streams redirected to files, waits for
 * it and reads the results back. Files, unlike pipes, cannot fill up and block the child, and
 * InterruptAt can poll the output while the child is still writing. The file names depend only on
 * the process id, so calls within one process must not overlap.
 */
#include "run_tool.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

namespace {

// A file that cannot be opened reads as an empty string, so polling too early just finds no text.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Waits for the tool to write `text` on standard output, then sends it SIGINT. Returns the
// tool's wait status when it ended first, or was killed for want of the text.
std::optional<int> InterruptAt(pid_t pid, const std::string& out, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  int status = 0;
  while (ReadFile(out).find(text) == std::string::npos) {
    // With WNOHANG this returns 0 while the child runs. Once it returns pid the child is reaped,
    // so the status must be handed back: a second wait would fail.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      ADD_FAILURE() << "the tool ended before writing \"" << text << "\"";
      return status;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      ADD_FAILURE() << "the tool did not write \"" << text << "\" within two minutes";
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGINT);
  return std::nullopt;
}

}  // namespace

std::vector<char*> SpawnArguments(const std::vector<std::string>& command,
                                  const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

TOOL_RUN RunTool(const std::vector<std::string>& command,
                 const std::vector<std::string>& arguments, const std::string& input,
                 const std::string& interruptAt) {
  const std::filesystem::path dir = VENDRIX_TEST_OUTPUT_DIR;
  std::filesystem::create_directories(dir);
  const std::string stem = (dir / ("tool-" + std::to_string(getpid()))).string();
  const std::string in = stem + ".in", out = stem + ".out", err = stem + ".err";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the child opens it.
  std::ofstream(in, std::ios::binary) << input;

  std::vector<char*> argv = SpawnArguments(command, arguments);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself. The check is not fatal: the caller then gets a
  // TOOL_RUN whose Status is still -1.
  EXPECT_EQ(spawned, 0) << "cannot start " << argv[0];

  TOOL_RUN run;
  if (spawned == 0) {
    std::optional<int> status;
    if (!interruptAt.empty()) status = InterruptAt(pid, out, interruptAt);
    // Waits only if InterruptAt has not already reaped the child; emplace creates the int that
    // waitpid fills, and a failed wait empties it again.
    if (!status && waitpid(pid, &status.emplace(), 0) != pid) status.reset();
    // A child ended by a signal has no exit code, so Status keeps its -1.
    if (status && WIFEXITED(*status)) run.Status = WEXITSTATUS(*status);
  }
  run.Out = ReadFile(out);
  run.Err = ReadFile(err);
  for (const std::string& path : {in, out, err}) std::filesystem::remove(path);
  return run;
}

