// One calculation of the calculator: the Russian message of a parse failure and the result
// line of each expression. The calculator window and vendrix-calc both calculate through this
// unit; it knows no window.
#pragma once

#include <engine/float_80.h>
#include <engine/parser.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calculation {

using FUNC_LIB::F80_PARSER::FUNC_DICTIONARY;
using FUNC_LIB::F80_PARSER::FUNC_LIST;
using FUNC_LIB::F80_PARSER::PARSE_ERROR;
using FUNC_LIB::F80_PARSER::PARSED_FUNCTION;

// The message the error box shows for a parse failure, e.g. "Неверно расставлены скобки" or
// "Неверное число аргументов:  2. Надо ровно  1"; no message for PEALL_CORRECT.
std::optional<std::string> ParseErrorMessage(const PARSE_ERROR& error);

// Parses the text (its first byte at position `first`, a NUL appended) into the list. Returns the message
// of a parse failure, after which the list holds the expressions read before the failing one.
// An EPARSER without a failure result and every other error pass to the caller.
std::optional<std::string> ParseText(FUNC_LIST& list, std::string_view text,
                                     const FUNC_DICTIONARY& dictionary, std::int32_t first = 1);

// The expression's text without its leading blanks (byte 32 only; tabs stay).
std::string TrimmedText(const PARSED_FUNCTION& function);

// Writes NaN into xCell, evaluates the function and appends its line to result: the trimmed
// text, a tab, "=", a tab, FLOAT_TO_TEXT of the value and lineEnd ("\r\n" in the window, "\n"
// in the tool). Evaluation errors pass to the caller and leave result unchanged.
void AppendResult(std::string& result, const PARSED_FUNCTION& function, Float_80& xCell,
                  std::string_view lineEnd);

// The lines of every expression of the list, in order. When an evaluation fails the error
// passes to the caller and no line of this list is kept.
std::string ResultLines(FUNC_LIST& list, Float_80& xCell, std::string_view lineEnd);

}  // namespace calculation
