// Writing the main window's graph of "sin(x) x^2 1/x" as a PNG file (more than 256 colours:
// R, G, B rows) at 600 x 300 and 1920 x 1080, and a picture of flat colours (a palette) at
// 1920 x 1080. The runs repeat in one process, so the threads' stacks and memory are warm;
// vendrix-render pays their first start once (bench/vs-gnuplot measures whole processes).
// The writer takes as many threads as the process may use cores: under taskset -c 0 this
// measures the one thread that vendrix-render has on one core.
#include <app/main_window.h>
#include <bench/support/graph_window.h>
#include <tools/png_picture.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using bench_support::GRAPH_SIZE;

std::string OutputPath() {
  return (std::filesystem::temp_directory_path() / "vendrix_bench_png.png").string();
}

// The graph drawn at that size, its pixels copied top-down.
std::vector<std::uint32_t> GraphPixels(const GRAPH_SIZE& size) {
  if (!bench_support::DrawAt(size, "sin(x) x^2 1/x")) return {};
  const WINAPI::BITMAPS::TBITMAP& bitmap = main_window::State.GraphBitmap;
  if (!bitmap.Bits) return {};
  // The bitmap's rows are bottom-up.
  const auto* bits = static_cast<const std::uint32_t*>(bitmap.Bits);
  std::vector<std::uint32_t> pixels;
  for (int y = bitmap.Height - 1; y >= 0; --y) {
    pixels.insert(pixels.end(), bits + std::size_t(y) * bitmap.Width,
                  bits + std::size_t(y + 1) * bitmap.Width);
  }
  return pixels;
}

void Run(benchmark::State& state, const std::vector<std::uint32_t>& pixels, int width,
         int height) {
  const std::string path = OutputPath();
  for (auto _ : state) {
    if (!png_picture::Write(path, pixels.data(), width, height, width)) {
      state.SkipWithError("the picture could not be written");
      break;
    }
  }
  std::filesystem::remove(path);
}

void BM_WriteGraph(benchmark::State& state, GRAPH_SIZE size) {
  const std::vector<std::uint32_t> pixels = GraphPixels(size);
  if (pixels.empty()) {
    state.SkipWithError("the graph did not take the size");
    return;
  }
  Run(state, pixels, size.Width, size.Height);
}

// Bands of eight flat colours, lines of another crossing them.
void BM_WriteFlatColours(benchmark::State& state) {
  const int width = 1920, height = 1080;
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels.push_back(x % 100 == 0 || y % 100 == 0 ? 0x404040u : 0x203040u * (y / 135 % 8));
    }
  }
  Run(state, pixels, width, height);
}

void RegisterAll() {
  for (const GRAPH_SIZE& size : bench_support::GRAPH_SIZES) {
    benchmark::RegisterBenchmark((std::string("BM_WriteGraph/") + size.Name).c_str(),
                                 BM_WriteGraph, size)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("BM_WriteFlatColours/1920x1080", BM_WriteFlatColours)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
