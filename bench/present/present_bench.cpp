// Presenting a window's whole picture (600 x 300, the main window's opening size) into its
// native window at the desktop scales: as it is, in blocks of 2 x 2 and filtered at 1.5 and
// 2.5. SDL's offscreen video driver stands in for the desktop, so that only the copy is timed.
#include <platform/sdl/native_window.h>

#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int WIDTH = 600, HEIGHT = 300;

struct OFFSCREEN_VIDEO {
  OFFSCREEN_VIDEO() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Ready = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }
  ~OFFSCREEN_VIDEO() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
  bool Ready;
};

// A picture with detail everywhere: the copy may not skip runs of one colour.
std::vector<std::uint32_t> Picture() {
  std::vector<std::uint32_t> pixels(std::size_t(WIDTH) * HEIGHT);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint32_t(i * 2654435761u);
  return pixels;
}

void BM_PresentWholeWindow(benchmark::State& state) {
  static OFFSCREEN_VIDEO video;
  if (!video.Ready) return state.SkipWithError(SDL_GetError());
  const PLATFORM::SDL::SCALE scale{int(state.range(0))};
  auto record = PLATFORM::SDL::NATIVE_RECORD::Create(nullptr, "present", {0, 0, WIDTH, HEIGHT},
                                                      scale);
  if (!record) return state.SkipWithError(SDL_GetError());
  record->Show(true);
  const std::vector<std::uint32_t> pixels = Picture();
  for (auto _ : state) {
    record->PresentAllNext();
    if (!record->Present(pixels.data(), WIDTH, HEIGHT, WIDTH, {0, 0, WIDTH, HEIGHT})) {
      return state.SkipWithError("nothing was presented");
    }
  }
  state.SetLabel("scale " + scale.Text());
  state.SetItemsProcessed(state.iterations() * std::int64_t(scale.Native(WIDTH)) *
                          scale.Native(HEIGHT));
}
BENCHMARK(BM_PresentWholeWindow)->Arg(4)->Arg(8)->Arg(6)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
