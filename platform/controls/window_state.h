// Per-window state of the system controls, keyed by window handle. A message handler holds
// its own reference while it runs, so a notification whose handler destroys the control
// (WM_NCDESTROY removes the entry) never frees the state under the running handler.
#pragma once

#include <platform/win32.h>

#include <memory>
#include <unordered_map>

namespace PLATFORM::CONTROLS {

template <typename STATE>
class STATE_TABLE {
 public:
  std::shared_ptr<STATE> Find(HWND window) const {
    auto found = States_.find(window);
    return found == States_.end() ? nullptr : found->second;
  }
  void Add(HWND window, std::shared_ptr<STATE> state) { States_[window] = std::move(state); }
  void Remove(HWND window) { States_.erase(window); }

 private:
  std::unordered_map<HWND, std::shared_ptr<STATE>> States_;
};

// The window procedures and the message box's class name, for RegisterControlClasses.
LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MessageBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
inline constexpr const char16_t* MESSAGE_BOX_CLASS = u"VendrixMessageBox";

}  // namespace PLATFORM::CONTROLS
