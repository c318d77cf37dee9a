// Fails as asked, after the main procedure's failure report is installed.
// Usage: failure_probe overflow|access|uncaught
#include <app/failure_report.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

// Without end on purpose.
#pragma GCC diagnostic ignored "-Winfinite-recursion"
int Deeper(int depth) {
  volatile char frame[1024];
  frame[0] = char(depth);
  return Deeper(depth + 1) + frame[0];
}

}  // namespace

int main(int argc, char** argv) {
  app::ReportFailures("failure_probe");
  const char* mode = argc > 1 ? argv[1] : "";
  if (std::strcmp(mode, "overflow") == 0) return Deeper(0);
  if (std::strcmp(mode, "access") == 0) {
    volatile std::uintptr_t address = 8;
    *reinterpret_cast<volatile int*>(address) = 1;
  }
  if (std::strcmp(mode, "uncaught") == 0) throw std::runtime_error("probe");
  return 0;
}
