// libFuzzer target: arbitrary bytes as the text of the points window, accepted as the user's
// Accept button does, in the real windows on the headless display. Refusals and evaluation
// errors come up in the error box, which is answered. A crash, a sanitizer report, an error box
// other than those, more points than lines, a window left in an unusable state, or engine
// blocks left beyond the point list's storage is a finding (abort).
#include "fuzz_support.h"

#include <app/main_window.h>
#include <app/points_window.h>
#include <func_graph/axes.h>
#include <platform/headless/headless.h>
#include <winapi/forms.h>
#include <winapi/strings.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr const char* TARGET = "fuzz_points";
constexpr auto BUDGET = std::chrono::milliseconds(50);

bool IsExpectedBox(std::string_view text) {
  constexpr std::string_view EXPECTED[] = {
      "Неверно составлено выражение",
      "Неверно расставлены скобки",
      "Не удаётся распознать символ!",
      "Каждая строка должна содержать ровно два выражения!",
      "Exception name: EARGUMENT",
      "Exception name: EPOLE",
      "Exception name: EVALUE",
  };
  return text.starts_with("Неверное число аргументов: ") ||
         std::find(std::begin(EXPECTED), std::end(EXPECTED), text) != std::end(EXPECTED);
}

// Runs whenever a modal loop waits: answers the open box and stays for the next one.
void AnswerBoxes() {
  const auto& boxes = HEADLESS::MessageBoxes();
  if (boxes.empty() || !boxes.back().Open) FUZZ::Finding(TARGET, "the program waits without a box");
  if (!IsExpectedBox(boxes.back().Text)) {
    std::fprintf(stderr, "box: %s\n", boxes.back().Text.c_str());
    FUZZ::Finding(TARGET, "an unexpected error box");
  }
  HEADLESS::PressKey(VK_RETURN);
  HEADLESS::AddStep(AnswerBoxes);
}

WORD ControlId(HWND control) {
  for (WORD i = 0; i < WINAPI::FORMS::State.NextIndex; ++i) {
    if (WINAPI::FORMS::State.Windows[i].Wnd == control) return i;
  }
  FUZZ::Finding(TARGET, "a button is not in the registry");
}

// The click of a framework button, as its parent form receives it.
void Click(HWND form, HWND button) {
  SendMessageW(form, WM_COMMAND, MAKEWPARAM(ControlId(button), BN_CLICKED), LPARAM(button));
}

struct PROGRAM {
  PROGRAM() {
    storage_pool::Configure();
    HEADLESS::Install();
    FUNC_GRAPH::Start();
    main_window::CreateMainWindow();
    HEADLESS::AddStep(AnswerBoxes);
    Click(main_window::State.MainForm, main_window::State.PointsButton);
    HEADLESS::PumpMessages();
    if (!IsWindowVisible(points_window::State.Form)) FUZZ::Finding(TARGET, "no points window");
    BaseBlocks = storage_pool::LiveBlocks();
  }
  std::size_t BaseBlocks = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static PROGRAM program;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  WINAPI::STRINGS::SetText(points_window::State.Edit, text);
  FUZZ::StartBudget(BUDGET);
  Click(points_window::State.Form, points_window::State.AcceptButton);
  HEADLESS::PumpMessages();
  const auto& boxes = HEADLESS::MessageBoxes();
  if (!boxes.empty() && boxes.back().Open) FUZZ::Finding(TARGET, "a box stayed open");
  if (!IsWindow(main_window::State.MainForm) || !IsWindowEnabled(points_window::State.Form)) {
    FUZZ::Finding(TARGET, "a window was lost or left disabled");
  }
  const std::string shown = WINAPI::STRINGS::GetText(points_window::State.Edit);
  const auto lines = std::count(shown.begin(), shown.end(), '\n') +
                     std::count(shown.begin(), shown.end(), '\r') + 1;
  if (main_window::PointList().Length() > lines) FUZZ::Finding(TARGET, "more points than lines");
  const std::size_t pointStorage = main_window::PointList().HasStorage() ? 1 : 0;
  if (storage_pool::LiveBlocks() != program.BaseBlocks + pointStorage) {
    FUZZ::Finding(TARGET, "blocks left in the pool");
  }
  return 0;
}
