/*
 * Sets up the program once, then drives its main window through resizing, view, expression and
 * draw command, and checks the resulting bitmap's size.
 */
#include <bench/support/graph_window.h>

#include <app/main_window.h>
#include <engine/storage_pool.h>
#include <func_graph/axes.h>
#include <platform/headless/headless.h>
#include <winapi/forms.h>
#include <winapi/strings.h>

namespace bench_support {

void EnsureProgramWindows() {
  // The static's initializer runs once; if a step throws, the next call starts over.
  static const bool made = [] {
    storage_pool::Configure();
    HEADLESS::Install();
    FUNC_GRAPH::Start();
    main_window::CreateMainWindow();
    return true;
  }();
  (void)made;
}

bool DrawAt(const GRAPH_SIZE& size, const char* text) {
  using main_window::State;
  EnsureProgramWindows();
  // The panel's width comes on top: 600x300 needs a client area 600 + PanelWidth wide.
  WINAPI::FORMS::SetClientSize(State.MainForm, size.Width + State.PanelWidth, size.Height);
  main_window::SetView(0, 0, 100, 100);
  WINAPI::STRINGS::SetText(State.ExpressionEdit, text);
  main_window::DrawCommand();
  HEADLESS::PumpMessages();
  return State.GraphBitmap.Width == size.Width && State.GraphBitmap.Height == size.Height;
}

}  // namespace bench_support
