// The program's main window on the headless display, for benchmarks that draw its graph.
#pragma once

namespace bench_support {

struct GRAPH_SIZE {
  const char* Name;
  int Width;
  int Height;
};
inline constexpr GRAPH_SIZE GRAPH_SIZES[] = {{"600x300", 600, 300}, {"1920x1080", 1920, 1080}};

// Makes the windows on the first call: the storage pool configured, the headless display,
// the label fonts and the main window with its start-up drawing. The framework keeps them
// until the process ends.
void EnsureProgramWindows();

// The graph at `size`, the view back at its start and `text` drawn, every message handled;
// false when the graph did not take the size.
bool DrawAt(const GRAPH_SIZE& size, const char* text);

}  // namespace bench_support
