// The two message paths the curve drawing leans on: PeekMessageA on an empty queue (called after
// every segment) and one SendMessageW round trip. Both should cost well under a microsecond.
#include <platform/headless/headless.h>
#include <platform/win32.h>

#include <benchmark/benchmark.h>

namespace {

LRESULT Answer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) return LRESULT(wParam) + lParam;
  return DefWindowProcW(window, message, wParam, lParam);
}

HWND ShownWindow() {
  HEADLESS::Install();
  static bool registered = false;
  if (!registered) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = Answer;
    windowClass.lpszClassName = "BenchMessages";
    RegisterClassA(&windowClass);
    registered = true;
  }
  HWND window = CreateWindowExA(0, "BenchMessages", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480,
                                nullptr, nullptr, nullptr, nullptr);
  ShowWindow(window, SW_SHOW);
  HEADLESS::PumpMessages();
  return window;
}

void PeekOnEmptyQueue(benchmark::State& state) {
  ShownWindow();
  MSG message;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
  }
}
BENCHMARK(PeekOnEmptyQueue);

void SendRoundTrip(benchmark::State& state) {
  HWND window = ShownWindow();
  WPARAM i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SendMessageW(window, WM_USER, ++i, 1));
  }
}
BENCHMARK(SendRoundTrip);

}  // namespace
