// A real X display for tests: an Xvfb server on a free display number, the desktop tools
// (xdotool, xprop, ImageMagick's import) run against it, and screenshots read back as pixels.
//
//   XVFB_SERVER server;
//   if (!XVFB_SERVER::Installed()) GTEST_SKIP() << "Xvfb is not installed";
//   ASSERT_TRUE(server.Start()) << server.Error();
//   RunTool(server, {"xdotool", "mousemove", "100", "100"});
//   SCREENSHOT shot = TakeScreenshot(server, "after_move");
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace DESKTOP_TEST {

using namespace std::chrono_literals;

// A child process with its standard output in a file (so it never blocks on a full pipe) and
// its standard error passed through. Killed when it goes out of scope still running.
class CHILD_PROCESS {
 public:
  CHILD_PROCESS() = default;
  CHILD_PROCESS(const CHILD_PROCESS&) = delete;
  CHILD_PROCESS& operator=(const CHILD_PROCESS&) = delete;
  ~CHILD_PROCESS();

  // `environment` entries NAME=VALUE replace or extend this process's environment. With
  // `collectErrors` standard error goes to a file too (see Errors).
  bool Start(const std::vector<std::string>& argv,
             const std::vector<std::string>& environment = {}, bool collectErrors = false);
  // Takes charge of a process started some other way (its output is not collected).
  void Adopt(pid_t pid);
  pid_t Pid() const { return pid_; }
  bool Running();
  // The exit status (or 128 + signal), or nothing when it is still running after `timeout`.
  std::optional<int> Wait(std::chrono::milliseconds timeout);
  // Asks it to end (SIGTERM), then forces it after `grace`.
  void Stop(std::chrono::milliseconds grace = 3s);
  std::string Output() const;  // what it has written to standard output so far
  std::string Errors() const;  // and to standard error, when collected

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string outputPath_;
  std::string errorsPath_;
};

class XVFB_SERVER {
 public:
  static bool Installed();

  XVFB_SERVER() = default;
  XVFB_SERVER(const XVFB_SERVER&) = delete;
  XVFB_SERVER& operator=(const XVFB_SERVER&) = delete;
  ~XVFB_SERVER() { Stop(); }

  // Starts a server on a display number no other server uses (Xvfb picks it), 24-bit colour;
  // a `dpi` above 0 sets the screen's size in millimetres to match it.
  bool Start(int width = 1280, int height = 1024, int dpi = 0);
  void Stop();
  const std::string& Display() const { return display_; }  // ":N"
  const std::string& Error() const { return error_; }

 private:
  CHILD_PROCESS server_;
  std::string display_;
  std::string error_;
};

// A window manager (openbox) on a server, stopped with it.
class WINDOW_MANAGER {
 public:
  static bool Installed();
  // Starts it and waits until it manages the screen (it names itself on the root window).
  bool Start(const XVFB_SERVER& server);
  void Stop() { process_.Stop(); }

 private:
  CHILD_PROCESS process_;
};

struct TOOL_RESULT {
  int Status = -1;
  std::string Output;
};

// Runs a desktop tool against the server and waits for it (at most `timeout`).
TOOL_RESULT RunTool(const XVFB_SERVER& server, const std::vector<std::string>& argv,
                    std::chrono::milliseconds timeout = 20s);

// The X window id of a top-level native window whose title is exactly `title` (UTF-8), 0 if
// there is none.
unsigned long FindWindowByTitle(const XVFB_SERVER& server, const std::string& title,
                                bool visibleOnly = false);

// The pointer's current image as "WxH@hotX,hotY#hash": equal strings for the same image,
// different ones for different shapes; empty when it cannot be read.
std::string PointerShape(const XVFB_SERVER& server);

// One picture of a window's _NET_WM_ICON: 0xAARRGGBB pixels, top-down rows.
struct ICON_PICTURE_READ {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;
};
std::vector<ICON_PICTURE_READ> WindowIcons(const XVFB_SERVER& server, unsigned long window);

// A PNG file's pixels as 0xAARRGGBB, top-down rows; empty when it cannot be read.
std::vector<std::uint32_t> ReadPngArgb(const std::string& path, int& width, int& height);

struct SCREENSHOT {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint8_t> Rgb;  // 3 bytes a pixel, top-down
  std::string Path;               // the PNG it was read from
  // 0xRRGGBB, or 0xFFFFFFFF outside.
  std::uint32_t At(int x, int y) const;
};

// The whole screen through `import -window root`, kept as `<folder>/<name>.png`.
SCREENSHOT TakeScreenshot(const XVFB_SERVER& server, const std::string& folder,
                          const std::string& name);

// A folder for one test's screenshots, made empty at the start; removed when the test passed,
// kept for inspection when it failed.
class SCREENSHOT_FOLDER {
 public:
  explicit SCREENSHOT_FOLDER(std::string path);
  SCREENSHOT_FOLDER(const SCREENSHOT_FOLDER&) = delete;
  SCREENSHOT_FOLDER& operator=(const SCREENSHOT_FOLDER&) = delete;
  ~SCREENSHOT_FOLDER();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace DESKTOP_TEST
