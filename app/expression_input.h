// Expressions typed into an edit box, as all three windows read them: the parse of the edit's
// text (or of a slice of it) and the report of a failure in the error box, with the caret or
// a selection put where the failure is.
#pragma once

#include <engine/parser.h>
#include <platform/win32.h>

#include <cstdint>
#include <string_view>

namespace expression_input {

using FUNC_LIB::F80_PARSER::FUNC_DICTIONARY;
using FUNC_LIB::F80_PARSER::FUNC_LIST;

// Parses the bytes first .. last of `text` (its first byte has the index textFirst) into `list`
// against `dictionary`. A parse error is shown in the error box, the caret goes to the start of
// the parsed slice in `edit`, and the result is false; the list then holds the expressions read
// before the failing one.
bool ParseAndReport(HWND edit, FUNC_LIST& list, const FUNC_DICTIONARY& dictionary,
                    std::string_view text, std::int32_t textFirst, std::int32_t first,
                    std::int32_t last);
// The same for all of the edit's text as it is now.
bool ParseEditAndReport(HWND edit, FUNC_LIST& list, const FUNC_DICTIONARY& dictionary);

// Shows the message in the error box, then focuses the edit and selects the bytes from .. to - 1
// of its UTF-8 text (from = to puts the caret there), scrolled into view.
void ReportInEdit(HWND edit, std::string_view message, std::int32_t from, std::int32_t to);

}  // namespace expression_input
