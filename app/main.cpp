// Vendrix: the main procedure.
//
// vendrix [--size WxH] [--center X,Y] [--scale SX,SY] [--] [EXPRESSION]
// vendrix --help | -h | --version
//
// The main window opens with the graph of EXPRESSION instead of x, at the graph size and view
// the options give, read as vendrix-render reads them; without arguments it opens as always.
#include <app/command_line.h>
#include <app/failure_report.h>
#include <app/leak_report.h>
#include <app/main_window.h>
#include <engine/storage_pool.h>
#include <func_graph/axes.h>
#include <winapi/forms.h>
#include <winapi/strings.h>

#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <platform/drivers/drivers.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <string>
#include <thread>
#endif

namespace {

constexpr int NO_DISPLAY = 1;
constexpr int NO_FONT = 2;
constexpr int BAD_OPTIONS = 3;
constexpr int INTERRUPTED = 130;

constexpr const char* USAGE_SYNOPSIS =
    "usage: vendrix [--size WxH] [--center X,Y] [--scale SX,SY] [--] [EXPRESSION]\n"
    "       vendrix --help | -h | --version\n";
constexpr const char* USAGE_REST =
    "The window opens with EXPRESSION drawn instead of x; \"help\" lists the names over it.\n"
    "Numbers are decimal. Every other argument is the EXPRESSION, -x as well; after -- every\n"
    "one is. Exit status: 0; 1 without a display; 2 without a font; 3 for bad options; 130\n"
    "after Ctrl+C.\n";

std::string Usage() {
  return std::string(USAGE_SYNOPSIS) + command_line::VIEW_USAGE + USAGE_REST;
}

// The draw command lists the names for this text without drawing: the program opens with its
// own picture and the help is typed over it.
constexpr std::string_view HELP_TEXT = "help";

// What the command line asks for: the window with its options, the help, the version, or a
// usage error (`Error` says what is wrong).
struct COMMAND_LINE {
  bool Given = false;  // any argument at all
  command_line::VIEW_OPTIONS View;
  std::optional<std::string> Expression;
  bool Help = false;
  bool Version = false;
  std::string Error;
};

COMMAND_LINE ReadCommandLine(int argc, char** argv) {
  COMMAND_LINE line;
  line.Given = argc > 1;
  const auto readView = [&line](std::string_view name, const std::string& value,
                                std::string& error) {
    return command_line::ReadViewOption(name, value, line.View, error);
  };
  const auto takeExpression = [&line](std::string_view argument, std::string& error) {
    if (!line.Expression) {
      line.Expression = std::string(argument);
      return true;
    }
    error = "one EXPRESSION only; \"" + std::string(argument) + "\" is a second one";
    // A misspelt option reads as an expression; expressions with blanks are one argument.
    if (argument.starts_with('-') || line.Expression->starts_with('-')) {
      error += " (the options are --size, --center and --scale)";
    } else {
      error += " (quote expressions separated by blanks as one argument)";
    }
    return false;
  };
  const command_line::ASKED asked = command_line::Read(
      argc, argv, command_line::IsViewOption, readView, takeExpression, line.Error);
  line.Help = asked == command_line::ASKED::HELP;
  line.Version = asked == command_line::ASKED::VERSION;
  return line;
}

main_window::START_OPTIONS StartOptions(const COMMAND_LINE& line) {
  main_window::START_OPTIONS start;
  start.GraphWidth = line.View.Width;
  start.GraphHeight = line.View.Height;
  start.CenterX = line.View.CenterX;
  start.CenterY = line.View.CenterY;
  start.ScaleX = line.View.ScaleX;
  start.ScaleY = line.View.ScaleY;
  if (line.Expression && *line.Expression != HELP_TEXT) start.Text = *line.Expression;
  return start;
}

// The display: on Linux our platform layer shows the windows through the driver it chooses
// (SDL2 unless VENDRIX_DRIVER names another); on Windows the system shows them.
#ifdef _WIN32
bool StartDisplay() { return true; }
void StopDisplay() {}

struct END_SIGNALS {
  void Watch(HWND) {}
  void Stop() {}
  int Status() const { return 0; }
};
#else
bool StartDisplay() {
  std::string reason;
  if (!PLATFORM::Start(reason, main_window::NeededClientSize())) {
    std::cerr << "vendrix: " << reason << '\n';
    return false;
  }
  return true;
}
void StopDisplay() { PLATFORM::Stop(); }

// SIGTERM and SIGHUP (the end of a session) and SIGINT (Ctrl+C) press the main window's close
// box, so that the program ends through its normal path, leak report included. No handler
// runs: the signals are blocked in every thread from the start, and one thread waits for them
// and hands the close to the message loop through the desktop's queue.
class END_SIGNALS {
 public:
  END_SIGNALS() {
    sigemptyset(&Set);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&Set, signal);
    pthread_sigmask(SIG_BLOCK, &Set, nullptr);
  }
  END_SIGNALS(const END_SIGNALS&) = delete;
  END_SIGNALS& operator=(const END_SIGNALS&) = delete;
  ~END_SIGNALS() { Stop(); }

  void Watch(HWND window) {
    Waiter = std::thread([this, window] {
      for (int signal = 0; sigwait(&Set, &signal) == 0 && !Stopping;) {
        Received = signal;
        PLATFORM::CloseFromAnyThread(window);
      }
    });
  }
  // Before the desktop goes: the waiting thread is woken by a signal of its own and ends.
  void Stop() {
    if (!Waiter.joinable()) return;
    Stopping = true;
    pthread_kill(Waiter.native_handle(), SIGHUP);
    Waiter.join();
  }
  // Ctrl+C ends with the shell's status for it; the end of a session is a normal end.
  int Status() const { return Received == SIGINT ? INTERRUPTED : 0; }

 private:
  sigset_t Set;
  std::thread Waiter;
  std::atomic<bool> Stopping{false};
  std::atomic<int> Received{0};
};
#endif

}  // namespace

int main(int argc, char** argv) {
  const COMMAND_LINE line = ReadCommandLine(argc, argv);
  if (line.Help || line.Version) {
    std::cout << (line.Help ? Usage() : "vendrix " VENDRIX_VERSION "\n") << std::flush;
    return 0;
  }
  if (!line.Error.empty()) {
    std::cerr << "vendrix: " << line.Error << '\n' << Usage();
    return BAD_OPTIONS;
  }
  app::ReportFailures("vendrix");
  END_SIGNALS signals;
  // The checked storage pool watches every engine block from the first one on.
  storage_pool::Configure();

  if (!StartDisplay()) return NO_DISPLAY;
  FUNC_GRAPH::Start();
  if (!FUNC_GRAPH::LabelFontsFound()) {
    std::cerr << "vendrix: no font to show its texts: \"" << FUNC_GRAPH::LABEL_FACE
              << "\" was asked for, and neither it nor a substitute was found\n";
    StopDisplay();
    return NO_FONT;
  }

  if (line.Given) {
    main_window::CreateMainWindow(StartOptions(line));
    if (line.Expression == HELP_TEXT && IsWindow(main_window::State.MainForm)) {
      WINAPI::STRINGS::SetText(main_window::State.ExpressionEdit, std::string(HELP_TEXT));
      main_window::DrawCommand();
    }
  } else {
    main_window::CreateMainWindow();
  }
  signals.Watch(main_window::State.MainForm);
  WINAPI::FORMS::MessageLoop();
  main_window::DestroyEngineObjects();

  // Unreleased engine blocks, each with the stack trace of its allocation; nothing after a
  // clean run.
  app::PrintLeakReport();
  main_window::Finish();
  signals.Stop();
  StopDisplay();
  return signals.Status();
}
