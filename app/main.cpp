// Vendrix: the main procedure.
#include <app/main_window.h>
#include <engine/storage_pool.h>
#include <func_graph/axes.h>
#include <platform/sdl/sdl_driver.h>

#include <iostream>
#include <string>

int main() {
  // The checked storage pool watches every engine block from the first one on.
  storage_pool::Configure();

  std::string reason;
  if (!PLATFORM::SDL::Install(reason)) {
    std::cerr << "vendrix: " << reason << '\n';
    return 1;
  }
  FUNC_GRAPH::Start();

  main_window::RunMainWindow();

  // Unreleased engine blocks, each with the stack trace of its allocation; nothing after a
  // clean run.
  storage_pool::PrintReport();
  main_window::Finish();
  PLATFORM::SDL::Uninstall();
  return 0;
}
