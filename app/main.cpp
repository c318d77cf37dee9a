// Vendrix: the main procedure.
#include <app/failure_report.h>
#include <app/leak_report.h>
#include <app/main_window.h>
#include <engine/storage_pool.h>
#include <func_graph/axes.h>
#include <winapi/forms.h>

#include <iostream>

#ifndef _WIN32
#include <platform/sdl/sdl_driver.h>

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <string>
#include <thread>
#endif

namespace {

constexpr int NO_DISPLAY = 1;
constexpr int NO_FONT = 2;
constexpr int INTERRUPTED = 130;

// The display: on Linux our platform layer shows the windows through SDL2; on Windows the
// system shows them.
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
  if (!PLATFORM::SDL::Install(reason, main_window::NeededClientSize())) {
    std::cerr << "vendrix: " << reason << '\n';
    return false;
  }
  return true;
}
void StopDisplay() { PLATFORM::SDL::Uninstall(); }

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
        PLATFORM::SDL::CloseFromAnyThread(window);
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

int main() {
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

  main_window::CreateMainWindow();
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
