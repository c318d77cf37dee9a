/*
 * Parses the text of an edit box and, when that fails, leads the user back to the place in the
 * box. ParseEditAndReport passes the whole text to ParseAndReport, which cuts out the wanted slice
 * and sends a failure to ReportInEdit. Positions are byte indexes counted from 1 on the way in,
 * byte offsets counted from 0 for the report, and UTF-16 offsets for the edit itself.
 */
#include <app/expression_input.h>

#include <app/calculation.h>
#include <winapi/forms.h>
#include <winapi/strings.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

namespace expression_input {

bool ParseAndReport(HWND edit, FUNC_LIST& list, const FUNC_DICTIONARY& dictionary,
                    std::string_view text, std::int32_t textFirst, std::int32_t first,
                    std::int32_t last) {
  // Both ends are inclusive. Five bytes from index 10 end at 14; asked for 12 .. 100, lo is 12, hi
  // is 14 and the slice is substr(2, 3). An empty text ends before it starts, which gives the
  // empty slice.
  const std::int32_t textLast = textFirst + std::int32_t(text.size()) - 1;
  const std::int32_t lo = std::max(first, textFirst);
  const std::int32_t hi = std::min(last, textLast);
  const std::string_view slice =
      hi >= lo ? text.substr(std::size_t(lo - textFirst), std::size_t(hi - lo + 1))
               : std::string_view();
  const std::optional<std::string> message = calculation::ParseText(list, slice, dictionary, lo);
  if (!message) return true;
  // Index lo counts from 1, so lo - 1 bytes stand before the slice; equal ends make a caret
  // instead of a selection.
  ReportInEdit(edit, *message, lo - 1, lo - 1);
  return false;
}

bool ParseEditAndReport(HWND edit, FUNC_LIST& list, const FUNC_DICTIONARY& dictionary) {
  return ParseAndReport(edit, list, dictionary, WINAPI::STRINGS::GetText(edit), 1,
                        std::numeric_limits<std::int32_t>::min(),
                        std::numeric_limits<std::int32_t>::max());
}

void ReportInEdit(HWND edit, std::string_view message, std::int32_t from, std::int32_t to) {
  WINAPI::FORMS::ShowError(message);
  SetFocus(edit);
  // The edit counts UTF-16 characters, the callers bytes of its UTF-8 text.
  const std::string text = WINAPI::STRINGS::GetText(edit);
  const auto characters = [&text](std::int32_t bytes) {
    // Clamped to the text, as the edit's content is read afresh and may be shorter than the
    // offset. Two bytes into "Я+1" come out as one character.
    const auto n = std::min(std::size_t(std::max(bytes, 0)), text.size());
    return WINAPI::STRINGS::ToWide(std::string_view(text).substr(0, n)).Length;
  };
  SendMessageW(edit, EM_SETSEL, WPARAM(characters(from)), LPARAM(characters(to)));
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

}  // namespace expression_input
