/*
 * Turns expression text into printable result lines, and parse failures into Russian messages.
 * ParseText fills a list and, when the parser throws, has ParseErrorMessage word the failure
 * recorded in that list. ResultLines walks a parsed list and lets AppendResult evaluate one
 * expression at a time. Parse failures thus come back as a value, while evaluation errors travel
 * on as exceptions.
 */
#include <app/calculation.h>

#include <func_graph/numbers.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace calculation {

using namespace FUNC_LIB::F80_PARSER;

namespace {

constexpr std::pair<PARSE_RESULT, const char*> FIXED_MESSAGES[] = {
    {PETOKEN, "Неверно составлено выражение"},
    {PEBRACKETS, "Неверно расставлены скобки"},
    {PEUNDEFINED, "Не удаётся распознать символ!"},
};

// A number as the messages write it: a blank before a non-negative one, '-' before a negative.
std::string SignedNumber(std::int32_t n) {
  return (n < 0 ? "" : " ") + std::to_string(n);
}

std::string ArgumentCountMessage(const PARSE_ERROR& error) {
  std::string message = "Неверное число аргументов: " + SignedNumber(error.Count);
  if (error.Min == error.Max) return message + ". Надо ровно " + SignedNumber(error.Min);
  // SignedNumber brings the blank before a non-negative number, so " до" ends without one: limits
  // 1 and 2 end the message in "до 2".
  return message + ". Надо от " + SignedNumber(error.Min) + " до" + SignedNumber(error.Max);
}

}  // namespace

std::optional<std::string> ParseErrorMessage(const PARSE_ERROR& error) {
  if (error.Result == PEARG_COUNT) return ArgumentCountMessage(error);
  for (const auto& [result, message] : FIXED_MESSAGES) {
    if (error.Result == result) return message;
  }
  return std::nullopt;
}

std::optional<std::string> ParseText(FUNC_LIST& list, std::string_view text,
                                     const FUNC_DICTIONARY& dictionary, std::int32_t first) {
  try {
    list.Parse(text, dictionary, first);
    return std::nullopt;
  } catch (const EPARSER&) {
    std::optional<std::string> message = ParseErrorMessage(list.ErrorInfo());
    // Returning nullopt here would tell the caller that the parse succeeded.
    if (!message) throw;
    return message;
  }
}

std::string TrimmedText(const PARSED_FUNCTION& function) {
  std::string text = function.Text();
  // For a text of blanks alone find_first_not_of gives npos; the minimum turns that into the size,
  // and the whole text is erased.
  text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
  return text;
}

void AppendResult(std::string& result, const PARSED_FUNCTION& function, Float_80& xCell,
                  std::string_view lineEnd) {
  // Reset before each evaluation, so that a value left in the cell by earlier work cannot enter
  // this result.
  xCell = std::numeric_limits<Float_80>::quiet_NaN();
  const std::string text = TrimmedText(function);
  const Float_80 value = function.Evaluate();
  result += text;
  result += "\t=\t";
  result += FUNC_GRAPH::FLOAT_TO_TEXT(value);
  result += lineEnd;
}

std::string ResultLines(FUNC_LIST& list, Float_80& xCell, std::string_view lineEnd) {
  std::string lines;
  list.ForEach([&](PARSED_FUNCTION& function, std::int32_t) {
    AppendResult(lines, function, xCell, lineEnd);
    return true;
  });
  return lines;
}

}  // namespace calculation
