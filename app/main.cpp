// Vendrix: the main procedure.
#include <app/failure_report.h>
#include <app/leak_report.h>
#include <app/main_window.h>
#include <engine/storage_pool.h>
#include <func_graph/axes.h>

#ifndef _WIN32
#include <platform/sdl/sdl_driver.h>

#include <iostream>
#include <string>
#endif

namespace {

// The display: on Linux our platform layer shows the windows through SDL2; on Windows the
// system shows them.
#ifdef _WIN32
bool StartDisplay() { return true; }
void StopDisplay() {}
#else
bool StartDisplay() {
  std::string reason;
  if (!PLATFORM::SDL::Install(reason)) {
    std::cerr << "vendrix: " << reason << '\n';
    return false;
  }
  return true;
}
void StopDisplay() { PLATFORM::SDL::Uninstall(); }
#endif

}  // namespace

int main() {
  app::ReportFailures("vendrix");
  // The checked storage pool watches every engine block from the first one on.
  storage_pool::Configure();

  if (!StartDisplay()) return 1;
  FUNC_GRAPH::Start();

  main_window::RunMainWindow();

  // Unreleased engine blocks, each with the stack trace of its allocation; nothing after a
  // clean run.
  app::PrintLeakReport();
  main_window::Finish();
  StopDisplay();
  return 0;
}
