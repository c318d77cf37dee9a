// A shown top-level window that records the WM_COMMAND notifications of its controls, on a
// fresh headless desktop.
#pragma once

#include <gtest/gtest.h>
#include <platform/headless/headless.h>
#include <platform/win32.h>

#include <string>
#include <utility>
#include <vector>

namespace CONTROLS_TEST {

struct NOTIFICATION {
  int Id;
  WORD Code;
  HWND From;
  bool operator==(const NOTIFICATION&) const = default;
};

class FIXTURE : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  HWND AddControl(const char16_t* className, const char16_t* text, DWORD style, DWORD exStyle,
                  RECT bounds, int id);
  HWND AddEdit(const char16_t* text, DWORD style = WS_BORDER | ES_AUTOHSCROLL,
               RECT bounds = {10, 10, 210, 35}, int id = 1);
  // The codes `id` sent since the last call, in order.
  std::vector<WORD> CodesFrom(int id);
  void Pump() { HEADLESS::PumpMessages(); }

  static std::u16string Text(HWND window);
  static std::pair<DWORD, DWORD> Selection(HWND window);
  // The width of `text` in the font the fixture gives every control.
  int TextWidth(std::u16string_view text) const;

  HWND Form = nullptr;
  HFONT Font = nullptr;
};

// Every WM_COMMAND the fixture's window received, in order.
extern std::vector<NOTIFICATION> Notifications;

std::string Utf8(std::u16string_view text);

}  // namespace CONTROLS_TEST
