// Start-up: the time from starting the program to its first frame on the screen, beside the
// same for a bare SDL2 window that presents once (bare_sdl_window, started with the same
// hints), on an Xvfb server of the benchmark's own. Both write "present <monotonic
// microseconds>" to standard error; the runs alternate, each program's median and its ratio to
// the bare window's are printed with the machine's load, the goal beside it. Several programs
// (builds to compare) may be named: they take their turns in the same rounds.
//
//   bench_startup [runs [program...]]   (by default the vendrix beside it; the bare window is
//                                       bare_sdl_window beside it)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double GOAL = 1.5;
constexpr int WAIT_MS = 30'000;

std::int64_t NowMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Reads what the pipe has into `text`; false at its end or after `ms` without anything.
bool ReadSome(int fd, std::string& text, int ms) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return false;
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got <= 0) return false;
  text.append(buffer, std::size_t(got));
  return true;
}

// Ends a child: SIGTERM, and SIGKILL when it has not ended within five seconds.
void End(pid_t pid) {
  kill(pid, SIGTERM);
  for (int waited = 0; waited < 500; ++waited) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    usleep(10'000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// The environment of a run: this one's, without whatever names a desktop, with `display`.
std::vector<std::string> Environment(const std::string& display) {
  constexpr const char* DROPPED[] = {"DISPLAY=",         "WAYLAND_DISPLAY=", "WAYLAND_SOCKET=",
                                     "XDG_RUNTIME_DIR=", "SDL_VIDEODRIVER=", "VENDRIX_FRAME_LOG="};
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (std::none_of(std::begin(DROPPED), std::end(DROPPED),
                     [&](const char* name) { return text.rfind(name, 0) == 0; })) {
      environment.push_back(text);
    }
  }
  environment.push_back("DISPLAY=" + display);
  environment.push_back("VENDRIX_FRAME_LOG=1");
  return environment;
}

// Starts argv[0] with its standard error (or, given extraFd, that descriptor) on a pipe whose
// reading end is returned in errorPipe, everything else it writes discarded.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            int& errorPipe, int extraFd = -1) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], extraFd >= 0 ? extraFd : STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    if (extraFd >= 0) dup2(null, STDERR_FILENO);
    std::vector<char*> args, env;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    env.push_back(nullptr);
    execve(args[0], args.data(), env.data());
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return -1;
  }
  errorPipe = fds[0];
  return pid;
}

// An Xvfb server that picks its own display number.
struct XVFB {
  pid_t Pid = -1;
  std::string Display;
  bool Start() {
    const std::vector<std::string> argv{"/usr/bin/Xvfb", "-displayfd", "3",  "-screen",
                                        "0",             "1280x1024x24", "-nolisten", "tcp"};
    int out = -1;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.push_back(*entry);
    Pid = Spawn(argv, environment, out, 3);
    if (Pid < 0) return false;
    std::string text;
    while (text.find('\n') == std::string::npos && ReadSome(out, text, WAIT_MS)) {
    }
    close(out);
    if (text.find('\n') == std::string::npos) return false;
    Display = ":" + text.substr(0, text.find('\n'));
    return true;
  }
  ~XVFB() {
    if (Pid > 0) End(Pid);
  }
};

// Microseconds from starting `program` to its first "present" line, or none.
std::optional<double> FirstFrame(const std::string& program, const std::string& display) {
  int errors = -1;
  const std::int64_t start = NowMicroseconds();
  const pid_t pid = Spawn({program}, Environment(display), errors);
  if (pid < 0) return std::nullopt;
  std::string text;
  std::optional<double> result;
  while (!result && ReadSome(errors, text, WAIT_MS)) {
    const std::size_t at = text.find("present ");
    const std::size_t end = at == std::string::npos ? at : text.find('\n', at);
    if (end != std::string::npos) {
      result = double(std::strtoll(text.c_str() + at + 8, nullptr, 10) - start);
    }
  }
  End(pid);
  close(errors);
  if (!result) std::fprintf(stderr, "bench_startup: no frame from %s:\n%s\n", program.c_str(),
                            text.c_str());
  return result;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Load() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const std::filesystem::path here =
      std::filesystem::read_symlink("/proc/self/exe").parent_path();
  std::vector<std::string> programs{(here / "bare_sdl_window").string()};
  for (int n = 2; n < argc; ++n) programs.push_back(argv[n]);
  if (programs.size() == 1) programs.push_back((here / "vendrix").string());
  XVFB server;
  if (!server.Start()) {
    std::fprintf(stderr, "bench_startup: Xvfb did not start (scripts/install-deps installs it)\n");
    return 1;
  }
  std::printf("load before: %s\n", Load().c_str());
  std::vector<std::vector<double>> times(programs.size());
  // One start of each, not measured: the files they read are then in the page cache.
  for (const std::string& program : programs) {
    if (!FirstFrame(program, server.Display)) return 1;
  }
  // Each round starts with the next program in turn.
  for (int run = 0; run < runs; ++run) {
    for (std::size_t k = 0; k < programs.size(); ++k) {
      const std::size_t which = (std::size_t(run) + k) % programs.size();
      const std::optional<double> time = FirstFrame(programs[which], server.Display);
      if (!time) return 1;
      times[which].push_back(*time);
    }
  }
  std::printf("load after:  %s\n", Load().c_str());
  std::printf("start to first frame (ms), %d runs   median  fastest  ratio\n", runs);
  const double bare = Median(times[0]);
  for (std::size_t k = 0; k < programs.size(); ++k) {
    const double median = Median(times[k]);
    const double fastest = *std::min_element(times[k].begin(), times[k].end());
    const std::string name = k == 0 ? "bare SDL2 window, same hints" : programs[k];
    std::printf("  %-36s %7.2f %8.2f", name.c_str(), median / 1000, fastest / 1000);
    if (k > 0) {
      std::printf(" %6.2fx   (goal <= %g: %s)", median / bare, GOAL,
                  median / bare <= GOAL ? "met" : "MISSED");
    }
    std::printf("\n");
  }
  return 0;
}
