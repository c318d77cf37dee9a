/*
 * Holds a text as UTF-16 units with an index of its lines, and finds caret stops and word edges in
 * it. Assign and Replace change the text and then rebuild the whole index, so line lookups match
 * it after either call. The caret and word methods read the text itself and pass positions through
 * Snap first, so out-of-range ones are clamped.
 */
#include <platform/controls/edit_text.h>

#include <algorithm>

namespace PLATFORM::CONTROLS {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void EDIT_TEXT::Assign(std::u16string_view text) {
  Text_.assign(text);
  Index();
}

void EDIT_TEXT::Replace(int from, int to, std::u16string_view with) {
  Text_.replace(std::size_t(from), std::size_t(to - from), with);
  Index();
}

// A break is "\r\n", a soft break "\r\r\n" (where a long line wrapped), or a lone '\r' or
// '\n', as the edit control of Windows 10 reads line ends.
int EDIT_TEXT::BreakLengthAt(int i) const {
  const std::u16string_view rest = std::u16string_view(Text_).substr(std::size_t(i));
  // Longest break first: at "\r\r\n" the two-unit test fails, and the first '\r' would count as a
  // break of its own.
  if (rest.starts_with(u"\r\r\n")) return 3;
  return rest.starts_with(u"\r\n") ? 2 : 1;
}

void EDIT_TEXT::Index() {
  Lines_.clear();
  const int length = Length();
  int start = 0;
  for (int i = 0; MultiLine_ && i < length; ++i) {
    char16_t unit = Text_[i];
    if (unit != u'\r' && unit != u'\n') continue;
    int breakLength = BreakLengthAt(i);
    Lines_.push_back({start, i - start, breakLength});
    i += breakLength - 1;
    start = i + 1;
  }
  Lines_.push_back({start, length - start, 0});
}

int EDIT_TEXT::LineOf(int position) const {
  auto after = std::upper_bound(Lines_.begin(), Lines_.end(), position,
                                [](int p, const EDIT_LINE& line) { return p < line.Start; });
  return std::max(0, int(after - Lines_.begin()) - 1);
}

int EDIT_TEXT::Snap(int position) const {
  position = std::clamp(position, 0, Length());
  if (position > 0 && position < Length()) {
    char16_t before = Text_[position - 1], at = Text_[position];
    bool inPair = IsHighSurrogate(before) && IsLowSurrogate(at);
    bool inBreak = MultiLine_ && before == u'\r' && at == u'\n';
    if (inPair || inBreak) --position;
  }
  return position;
}

int EDIT_TEXT::Next(int position) const {
  position = Snap(position);
  if (position >= Length()) return Length();
  int next = position + 1;
  // If Snap moves the candidate back, it lies inside a pair, and the stop is one unit further.
  return Snap(next) < next ? next + 1 : next;
}

int EDIT_TEXT::Previous(int position) const {
  position = Snap(position);
  return position <= 0 ? 0 : Snap(position - 1);
}

// The system's default word break: words are separated by blanks and line breaks only, so
// "tg(x)sin(x)" is one word.
EDIT_TEXT::KIND EDIT_TEXT::KindAt(int position) const {
  char16_t unit = Text_[position];
  if (unit == u'\r' || unit == u'\n') return MultiLine_ ? KIND::BREAK : KIND::SPACE;
  return unit == u' ' || unit == u'\t' ? KIND::SPACE : KIND::WORD;
}

int EDIT_TEXT::NextWord(int position) const {
  position = Snap(position);
  const int length = Length();
  if (position >= length) return length;
  KIND kind = KindAt(position);
  if (kind == KIND::BREAK) return Next(position);
  if (kind != KIND::SPACE) {
    while (position < length && KindAt(position) == kind) ++position;
  }
  while (position < length && KindAt(position) == KIND::SPACE) ++position;
  return Snap(position);
}

int EDIT_TEXT::PreviousWord(int position) const {
  position = Snap(position);
  if (position <= 0) return 0;
  if (KindAt(position - 1) == KIND::BREAK) return Previous(position);
  while (position > 0 && KindAt(position - 1) == KIND::SPACE) --position;
  // Blanks may lead back to a line's start; the caret then stops there instead of entering the
  // line above.
  if (position > 0 && KindAt(position - 1) != KIND::BREAK) {
    KIND kind = KindAt(position - 1);
    while (position > 0 && KindAt(position - 1) == kind) --position;
  }
  return Snap(position);
}

std::pair<int, int> EDIT_TEXT::WordAt(int position) const {
  position = Snap(position);
  const int length = Length();
  bool atBreak = position >= length || KindAt(position) == KIND::BREAK;
  if (atBreak) {
    // At a line's end the run before it is taken: position 5 in "ab cd" gives {3, 5}. An empty
    // line gives an empty range.
    if (position == 0 || KindAt(position - 1) == KIND::BREAK) return {position, position};
    --position;
  }
  KIND kind = KindAt(position);
  int first = position, second = position;
  while (first > 0 && KindAt(first - 1) == kind) --first;
  while (second < length && KindAt(second) == kind) ++second;
  return {first, second};
}

}  // namespace PLATFORM::CONTROLS
