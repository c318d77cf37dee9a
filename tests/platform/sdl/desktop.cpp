/*
 * Runs programs with posix_spawnp, polls waitpid for their end and reads what they printed from
 * temporary files; on that base it provides an Xvfb display, a window manager and command-line
 * tools aimed at that display. The server has to be started first, because its display string is
 * handed to the tools and the window manager as DISPLAY. Pictures come back as PNG files which
 * libpng decodes into pixel arrays. Failure shows in the return value (false, an empty vector, a
 * status of -1), and a tool that overruns its time also fails the running test.
 */
#include <tests/platform/sdl/desktop.h>

#include <gtest/gtest.h>
#include <png.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace DESKTOP_TEST {
namespace {

// An inherited entry is left out when a change starts with its name and "=", so DISPLAY=:5
// replaces DISPLAY but leaves a longer name beginning the same way alone.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> merged;
  for (char** entry = environ; *entry; ++entry) {
    std::string item(*entry);
    std::string name = item.substr(0, item.find('='));
    bool replaced = false;
    for (const auto& change : changes) replaced = replaced || change.rfind(name + "=", 0) == 0;
    if (!replaced) merged.push_back(item);
  }
  merged.insert(merged.end(), changes.begin(), changes.end());
  return merged;
}

// The result points into the strings of `items`, which must outlive it unchanged. The null at the
// end is how the spawn call finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& items) {
  std::vector<char*> pointers;
  for (auto& item : items) pointers.push_back(item.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string TemporaryFile(const std::string& stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
  // mkstemp creates the file and writes the chosen name over the X's in place, so `pattern` is the
  // real path from here on. The child opens it by name, so the descriptor is not kept.
  int fd = mkstemp(pattern.data());
  if (fd >= 0) close(fd);
  return pattern;
}

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The display number Xvfb writes to its -displayfd pipe once it accepts connections.
std::optional<int> ReadDisplayNumber(int fd, std::chrono::milliseconds timeout) {
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (text.find('\n') == std::string::npos) {
    // The time left is worked out anew each round, so early wake-ups do not stretch the timeout.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, int(left.count())) <= 0) continue;
    char buffer[32];
    ssize_t got = read(fd, buffer, sizeof buffer);
    // Zero bytes means that the last write end is closed: the server ended without reporting a
    // number.
    if (got <= 0) return std::nullopt;
    text.append(buffer, std::size_t(got));
  }
  return std::atoi(text.c_str());
}

}  // namespace

// ---- CHILD_PROCESS

CHILD_PROCESS::~CHILD_PROCESS() {
  // The child has to be gone before its files are removed.
  Stop(1s);
  for (const auto& path : {outputPath_, errorsPath_}) {
    if (!path.empty()) std::filesystem::remove(path);
  }
}

bool CHILD_PROCESS::Start(const std::vector<std::string>& argv,
                          const std::vector<std::string>& environment, bool collectErrors) {
  outputPath_ = TemporaryFile("vendrix-child");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath_.c_str(),
                                   O_WRONLY | O_TRUNC, 0600);
  if (collectErrors) {
    errorsPath_ = TemporaryFile("vendrix-child-errors");
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsPath_.c_str(),
                                     O_WRONLY | O_TRUNC, 0600);
  }
  // Copies, because the spawn call wants pointers to writable characters and `argv` is const.
  std::vector<std::string> arguments = argv;
  std::vector<std::string> variables = MergedEnvironment(environment);
  auto argumentPointers = Pointers(arguments);
  auto variablePointers = Pointers(variables);
  int failed = posix_spawnp(&pid_, arguments[0].c_str(), &actions, nullptr,
                            argumentPointers.data(), variablePointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // With -1 here Running, Wait and Stop all treat the object as having no child.
  if (failed) pid_ = -1;
  return !failed;
}

void CHILD_PROCESS::Adopt(pid_t pid) {
  Stop();
  pid_ = pid;
  // A status left from an earlier child would make Wait answer at once for the new one.
  status_.reset();
}

bool CHILD_PROCESS::Running() { return pid_ > 0 && !Wait(0ms).has_value(); }

std::optional<int> CHILD_PROCESS::Wait(std::chrono::milliseconds timeout) {
  // A child can be reaped only once, so its status is kept and later calls return it without
  // touching the process id again.
  if (status_ || pid_ <= 0) return status_;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // Exit code 3 gives 3; a child ended by SIGTERM (15) gives 143, by SIGKILL (9) 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return status_;
    }
    // Tested after waitpid, so a timeout of zero still looks once, which is what Running relies
    // on.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(5ms);
  }
}

void CHILD_PROCESS::Stop(std::chrono::milliseconds grace) {
  if (pid_ <= 0 || status_) return;
  kill(pid_, SIGTERM);
  if (Wait(grace)) return;
  kill(pid_, SIGKILL);
  // SIGKILL cannot be ignored; this wait collects the child so that it does not stay a zombie.
  Wait(5s);
}

namespace {

std::string FileText(const std::string& path) {
  if (path.empty()) return {};
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

std::string CHILD_PROCESS::Output() const { return FileText(outputPath_); }

std::string CHILD_PROCESS::Errors() const { return FileText(errorsPath_); }

// ---- XVFB_SERVER

bool XVFB_SERVER::Installed() { return OnPath("Xvfb"); }

bool XVFB_SERVER::Start(int width, int height, int dpi) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return error_ = "no pipe", false;
  // The write end goes to the server as descriptor 3, as -displayfd 3 says.
  std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The order matters: the read end is often descriptor 3 itself, and closing it after the dup2
  // would close the server's new descriptor 3.
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
  // When the write end already is 3, closing it would take away the descriptor the server reports
  // on.
  if (pipeEnds[1] != 3) posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
  std::vector<std::string> arguments{"Xvfb", "-displayfd", "3", "-screen", "0", size,
                                     "-nolisten", "tcp", "-noreset", "-br"};
  if (dpi > 0) arguments.insert(arguments.end(), {"-dpi", std::to_string(dpi)});
  auto argumentPointers = Pointers(arguments);
  pid_t pid = -1;
  int failed = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argumentPointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy has to go, or ReadDisplayNumber would not see the end of the pipe when the
  // server dies early.
  close(pipeEnds[1]);
  if (failed) {
    close(pipeEnds[0]);
    return error_ = "cannot start Xvfb", false;
  }
  // Adopted before the wait, so that a server which never reports is still stopped.
  server_.Adopt(pid);
  std::optional<int> number = ReadDisplayNumber(pipeEnds[0], 20s);
  close(pipeEnds[0]);
  if (!number) return error_ = "Xvfb did not report a display", Stop(), false;
  display_ = ":" + std::to_string(*number);
  return true;
}

void XVFB_SERVER::Stop() { server_.Stop(); }

// ---- Tools and screenshots

TOOL_RESULT RunTool(const XVFB_SERVER& server, const std::vector<std::string>& argv,
                    std::chrono::milliseconds timeout) {
  CHILD_PROCESS tool;
  // A tool that cannot be started gives the default result, status -1 and no output. The UTF-8
  // locale is for titles beyond ASCII.
  if (!tool.Start(argv, {"DISPLAY=" + server.Display(), "LC_ALL=C.UTF-8"})) return {};
  std::optional<int> status = tool.Wait(timeout);
  if (!status) {
    ADD_FAILURE() << argv[0] << " did not finish";
    return {};
  }
  return {*status, tool.Output()};
}

bool WINDOW_MANAGER::Installed() { return std::system("command -v openbox >/dev/null 2>&1") == 0; }

bool WINDOW_MANAGER::Start(const XVFB_SERVER& server) {
  if (!process_.Start({"openbox", "--sm-disable"}, {"DISPLAY=" + server.Display()}, true)) {
    return false;
  }
  auto deadline = std::chrono::steady_clock::now() + 10s;
  // Running ends the wait early when openbox has exited, rather than using up the ten seconds.
  while (std::chrono::steady_clock::now() < deadline && process_.Running()) {
    TOOL_RESULT root = RunTool(server, {"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
    if (root.Output.find("window id") != std::string::npos) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

std::vector<std::uint32_t> ReadPngArgb(const std::string& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<std::uint32_t> pixels;
  // `width` and `height` are written only on success; on each failure the caller's values stay as
  // they were.
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
  image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB
  pixels.resize(std::size_t(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  width = int(image.width);
  height = int(image.height);
  return pixels;
}

// Names are compared here rather than by xdotool's pattern, which misses non-ASCII titles.
unsigned long FindWindowByTitle(const XVFB_SERVER& server, const std::string& title,
                                bool visibleOnly) {
  std::vector<std::string> search{"xdotool", "search"};
  if (visibleOnly) search.push_back("--onlyvisible");
  // The pattern "." matches a name with at least one character, so the search lists the named
  // windows and the exact comparison follows below.
  search.insert(search.end(), {"--name", "."});
  std::istringstream windows(RunTool(server, search).Output);
  std::string id;
  while (windows >> id) {
    TOOL_RESULT name = RunTool(server, {"xdotool", "getwindowname", id});
    // The tool ends the name with a newline; comparing the whole output rules out titles that
    // merely begin with `title`. A window that vanished since the search has a non-zero status and
    // is passed over.
    if (name.Status == 0 && name.Output == title + "\n") {
      return std::strtoul(id.c_str(), nullptr, 10);
    }
  }
  return 0;
}

std::uint32_t SCREENSHOT::At(int x, int y) const {
  // A colour has a zero top byte, so the answer for outside cannot be mistaken for one. A failed
  // screenshot has size 0 x 0 and gives it everywhere.
  if (x < 0 || y < 0 || x >= Width || y >= Height) return 0xFFFFFFFFu;
  const std::uint8_t* p = &Rgb[(std::size_t(y) * std::size_t(Width) + std::size_t(x)) * 3];
  return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

SCREENSHOT TakeScreenshot(const XVFB_SERVER& server, const std::string& folder,
                          const std::string& name) {
  SCREENSHOT shot;
  shot.Path = folder + "/" + name + ".png";
  if (RunTool(server, {"import", "-window", "root", shot.Path}).Status != 0) return shot;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, shot.Path.c_str())) return shot;
  image.format = PNG_FORMAT_RGB;
  shot.Rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, shot.Rgb.data(), 0, nullptr)) {
    shot.Rgb.clear();
    return shot;
  }
  // The size is set last, so a picture that could not be read keeps 0 x 0.
  shot.Width = int(image.width);
  shot.Height = int(image.height);
  return shot;
}

SCREENSHOT_FOLDER::SCREENSHOT_FOLDER(std::string path) : path_(std::move(path)) {
  // Whatever an earlier run left under this path is deleted, so the path must be the test's own.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

SCREENSHOT_FOLDER::~SCREENSHOT_FOLDER() {
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(path_);
}

}  // namespace DESKTOP_TEST
