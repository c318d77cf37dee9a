#include <platform/gdi/surface.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace PLATFORM::GDI {
namespace {

constexpr std::size_t HUGE_PAGE = std::size_t(2) << 20;

std::size_t RoundedUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

}  // namespace

PIXEL_MEMORY& PIXEL_MEMORY::operator=(PIXEL_MEMORY&& other) noexcept {
  if (this != &other) {
    Release();
    Pixels = std::exchange(other.Pixels, nullptr);
    Mapping = std::exchange(other.Mapping, nullptr);
    MappingBytes = std::exchange(other.MappingBytes, 0);
  }
  return *this;
}

void PIXEL_MEMORY::Release() {
  if (Mapping != nullptr) {
    munmap(Mapping, MappingBytes);
  } else {
    std::free(Pixels);
  }
  Pixels = nullptr;
  Mapping = nullptr;
  MappingBytes = 0;
}

bool PIXEL_MEMORY::Allocate(std::size_t count) {
  Release();
  if (count > SIZE_MAX / sizeof(std::uint32_t)) return false;
  const std::size_t bytes = count * sizeof(std::uint32_t);
  if (bytes < HUGE_PAGE) {
    Pixels = static_cast<std::uint32_t*>(std::calloc(count, sizeof(std::uint32_t)));
    return Pixels != nullptr;
  }
  // One huge page more than needed, so that the pixels can start on a huge-page boundary.
  const std::size_t used = RoundedUp(bytes, HUGE_PAGE);
  const std::size_t mapped = used + HUGE_PAGE;
  void* mapping = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) return false;
  auto* start = static_cast<char*>(mapping) +
                (HUGE_PAGE - reinterpret_cast<std::uintptr_t>(mapping) % HUGE_PAGE) % HUGE_PAGE;
  // Both are hints: without them the pages come one fault at a time, as from calloc.
  madvise(start, used, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
  madvise(start, used, MADV_POPULATE_WRITE);
#endif
  Mapping = mapping;
  MappingBytes = mapped;
  Pixels = reinterpret_cast<std::uint32_t*>(start);
  return true;
}

}  // namespace PLATFORM::GDI
