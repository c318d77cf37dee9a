/*
 * Reads program arguments in two layers. Read walks argv once and hands options and plain
 * arguments to the caller's callbacks, knowing by itself only the help, version and end-of-options
 * spellings. ReadViewOption can serve such a callback for the graph's size, centre and scale: it
 * splits the value into two halves, checks both strictly and only then stores them. Failures
 * travel back as false plus a text in `error`, which should be empty at the start, since a text
 * already there is kept.
 */
#include <app/command_line.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace command_line {

namespace {

constexpr long MIN_SIDE = 100;
constexpr long MAX_SIDE = 16384;
// This is 67108864 pixels: 8192x8192 just fits, while 16384x16384 passes the side limits and fails
// here.
constexpr long MAX_AREA = 1L << 26;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits from `at` on, skipped; how many there were.
std::size_t SkipDigits(std::string_view text, std::size_t& at) {
  const std::size_t from = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at - from;
}

// A decimal number as written by hand, which strtold alone would not insist on.
bool IsDecimal(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  // Digits before and after the point are counted together, so "5." and ".5" pass and a lone "."
  // does not.
  std::size_t digits = SkipDigits(text, at);
  if (at < text.size() && text[at] == '.') digits += SkipDigits(text, ++at);
  if (digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    // An exponent mark needs at least one digit after its optional sign: "1e" and "1e+" are
    // refused.
    if (SkipDigits(text, at) == 0) return false;
  }
  // Anything left over, such as a trailing blank or a second point, makes the text no number.
  return at == text.size();
}

std::optional<long long> ParseInteger(const std::string& text) {
  // all_of is true for an empty text, hence the separate test. A sign is no digit, so "+300" is
  // refused too.
  if (text.empty() || !std::all_of(text.begin(), text.end(), IsDigit)) return std::nullopt;
  errno = 0;
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (errno != 0) return std::nullopt;
  return value;
}

std::optional<Float_80> ParseReal(const std::string& text) {
  if (!IsDecimal(text)) return std::nullopt;
  errno = 0;
  const Float_80 value = std::strtold(text.c_str(), nullptr);
  // A number too large for the type sets errno or comes back infinite; either way it is refused
  // instead of being rounded to a limit.
  if (errno != 0 || !std::isfinite(value)) return std::nullopt;
  return value;
}

// "A<separator>B" split into its two halves.
std::optional<std::pair<std::string, std::string>> SplitPair(const std::string& text,
                                                             char separator) {
  // Only the first separator splits. In "1,2,3" the second half is "2,3", which ParseReal then
  // refuses.
  const std::size_t at = text.find(separator);
  if (at == std::string::npos) return std::nullopt;
  return std::pair{text.substr(0, at), text.substr(at + 1)};
}

bool ReadSize(const std::string& text, VIEW_OPTIONS& view, std::string& error) {
  const auto halves = SplitPair(text, 'x');
  if (!halves) return false;
  const auto w = ParseInteger(halves->first), h = ParseInteger(halves->second);
  // The side limits come before the multiplication below, which therefore stays at or below 2^28
  // and cannot overflow.
  if (!w || !h || *w < MIN_SIDE || *h < MIN_SIDE || *w > MAX_SIDE || *h > MAX_SIDE) return false;
  if (*w * *h > MAX_AREA) {
    error = "a " + text + " graph does not fit the display, which holds at most " +
            std::to_string(MAX_AREA) + " pixels";
    return false;
  }
  view.Width = std::int32_t(*w);
  view.Height = std::int32_t(*h);
  return true;
}

bool ReadRealPair(const std::string& text, Float_80& a, Float_80& b, bool positive) {
  const auto halves = SplitPair(text, ',');
  if (!halves) return false;
  const auto x = ParseReal(halves->first), y = ParseReal(halves->second);
  if (!x || !y || (positive && (*x <= 0 || *y <= 0))) return false;
  // Stored only once both halves have passed, so a bad second number does not leave the view half
  // changed.
  a = *x;
  b = *y;
  return true;
}

}  // namespace

const char* const VIEW_USAGE =
    "  --size WxH     graph size in pixels, each side 100 .. 16384 and at most 67108864\n"
    "                 pixels in all, such as 8192x8192 (default 300x300)\n"
    "  --center X,Y   plane point at the centre of the graph (default 0,0)\n"
    "  --scale SX,SY  pixels per unit, positive (default 100,100)\n";

bool IsViewOption(std::string_view name) {
  return name == "--size" || name == "--center" || name == "--scale";
}

bool ReadViewOption(std::string_view name, const std::string& value, VIEW_OPTIONS& view,
                    std::string& error) {
  bool read = false;
  if (name == "--size") read = ReadSize(value, view, error);
  if (name == "--center") read = ReadRealPair(value, view.CenterX, view.CenterY, false);
  if (name == "--scale") read = ReadRealPair(value, view.ScaleX, view.ScaleY, true);
  // A size over the pixel limit has already put its own sentence into `error`; the general wording
  // fills in only when there is none.
  if (!read && error.empty()) error = "bad value for " + std::string(name) + ": \"" + value + "\"";
  return read;
}

ASKED Read(int argc, char** argv, const TAKES_VALUE& takesValue, const READ_OPTION& readOption,
           const TAKE_ARGUMENT& takeArgument, std::string& error) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // Tested first, so that after "--" even "--help" or a second "--" is a plain argument.
    if (optionsEnded) {
      if (!takeArgument(argument, error)) return ASKED::USAGE_ERROR;
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      // Ends the reading at once: later arguments are not checked, though earlier ones have
      // already reached the callbacks.
      return ASKED::HELP;
    } else if (argument == "--version") {
      return ASKED::VERSION;
    } else if (takesValue(argument)) {
      if (i + 1 >= argc) {
        error = "option " + std::string(argument) + " needs a value";
        return ASKED::USAGE_ERROR;
      }
      // The next argument is the value whatever it looks like, so "--center -1,2" works and
      // "--size --help" is a bad size, not a request for help. The increment keeps the loop from
      // reading it again.
      const std::string value = argv[++i];
      if (!readOption(argument, value, error)) {
        if (error.empty()) error = "bad value for " + std::string(argument) + ": \"" + value + "\"";
        return ASKED::USAGE_ERROR;
      }
    } else if (!takeArgument(argument, error)) {
      return ASKED::USAGE_ERROR;
    }
  }
  return ASKED::RUN;
}

}  // namespace command_line
