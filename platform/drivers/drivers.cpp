/*
 * Chooses a display driver from a constant table, opens it and keeps the open one in a single
 * atomic pointer. Start sets that pointer through Open, StartedDriver and CloseFromAnyThread read
 * it, and Stop empties it before closing the driver. The table has static storage, so an entry
 * loaded on another thread can still be read after Stop.
 */
#include <platform/drivers/drivers.h>

#include <platform/driver.h>
#include <platform/headless/headless.h>
#include <platform/sdl/sdl_driver.h>

#include <atomic>
#include <cstdlib>

namespace PLATFORM {

namespace {

bool OpenHeadless(std::string&, SIZE) {
  HEADLESS::Install();
  return true;
}

void CloseHeadless() { SetDriver(nullptr); }

constexpr DRIVER_BOOTSTRAP BOOTSTRAPS[] = {
    {"sdl", false, SDL::Install, SDL::Uninstall, SDL::CloseFromAnyThread},
    {"headless", true, OpenHeadless, CloseHeadless, nullptr},
};

// Read by CloseFromAnyThread on other threads.
std::atomic<const DRIVER_BOOTSTRAP*> Started{nullptr};

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string NameList() {
  std::string names;
  for (const DRIVER_BOOTSTRAP& driver : BOOTSTRAPS) {
    if (!names.empty()) names += ", ";
    names += driver.Name;
  }
  return names;
}

bool Open(const DRIVER_BOOTSTRAP& driver, std::string& reason, SIZE fit) {
  if (!driver.Open(reason, fit)) return false;
  // Stored only after the driver has opened, so a failed attempt leaves Started null and Start can
  // be tried again.
  Started = &driver;
  return true;
}

}  // namespace

std::span<const DRIVER_BOOTSTRAP> Drivers() { return BOOTSTRAPS; }

bool Start(std::string& reason, SIZE fit) {
  if (Started.load()) return true;
  const char* asked = std::getenv(DRIVER_VARIABLE);
  if (asked && *asked) {
    for (const DRIVER_BOOTSTRAP& driver : BOOTSTRAPS) {
      // A driver asked for by name gets the only attempt: if it fails, no other is tried.
      if (SameName(driver.Name, asked)) return Open(driver, reason, fit);
    }
    reason = std::string(DRIVER_VARIABLE) + "=" + asked + " names no display driver (there are " +
             NameList() + ")";
    return false;
  }
  reason.clear();
  for (const DRIVER_BOOTSTRAP& driver : BOOTSTRAPS) {
    if (driver.OnRequestOnly) continue;
    std::string why;
    if (Open(driver, why, fit)) return true;
    if (reason.empty()) reason = why;
  }
  if (reason.empty()) reason = "no display driver could open";
  return false;
}

std::string_view StartedDriver() {
  const DRIVER_BOOTSTRAP* driver = Started.load();
  return driver ? driver->Name : std::string_view();
}

void CloseFromAnyThread(HWND window) {
  // Loaded once, so the null check and the call use the same entry even if Stop empties Started in
  // between.
  const DRIVER_BOOTSTRAP* driver = Started.load();
  if (driver && driver->CloseFromAnyThread) driver->CloseFromAnyThread(window);
}

void Stop() {
  // The exchange hands the entry to one caller, so a second Stop finds null and does not close
  // again.
  const DRIVER_BOOTSTRAP* driver = Started.exchange(nullptr);
  if (driver) driver->Close();
}

}  // namespace PLATFORM
