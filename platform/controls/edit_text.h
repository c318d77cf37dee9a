// The text of an edit control and its line index: UTF-16 units, positions 0..Length().
// A line ends at CR LF, at a lone CR or at a lone LF (multi-line texts only); the text itself
// is kept exactly as given. Caret stops never split a surrogate pair or a CR LF pair.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace PLATFORM::CONTROLS {

// One line: units [Start, Start + Length) without its break; Break is 0, 1 or 2 units.
struct EDIT_LINE {
  int Start = 0;
  int Length = 0;
  int Break = 0;
};

class EDIT_TEXT {
 public:
  explicit EDIT_TEXT(bool multiLine) : MultiLine_(multiLine) { Index(); }

  const std::u16string& Text() const { return Text_; }
  int Length() const { return int(Text_.size()); }
  bool MultiLine() const { return MultiLine_; }

  void Assign(std::u16string_view text);
  // Replaces the units [from, to) (ordered, snapped by the caller) with `with`.
  void Replace(int from, int to, std::u16string_view with);

  int LineCount() const { return int(Lines_.size()); }
  const EDIT_LINE& Line(int index) const { return Lines_[index]; }
  // The line holding `position`; a position on a break belongs to the line it ends.
  int LineOf(int position) const;
  int LineEnd(int line) const { return Lines_[line].Start + Lines_[line].Length; }

  // Clamps to 0..Length() and moves back out of a surrogate pair or a CR LF pair.
  int Snap(int position) const;
  int Next(int position) const;
  int Previous(int position) const;
  int NextWord(int position) const;
  int PreviousWord(int position) const;
  // Words are runs of anything but blanks (space, tab) and line breaks.
  // The run of one kind (word, blanks) around `position`, as [first, second).
  std::pair<int, int> WordAt(int position) const;

 private:
  enum class KIND { WORD, SPACE, BREAK };
  KIND KindAt(int position) const;
  void Index();
  int BreakLengthAt(int i) const;

  bool MultiLine_;
  std::u16string Text_;
  std::vector<EDIT_LINE> Lines_;
};

bool IsHighSurrogate(char16_t unit);
bool IsLowSurrogate(char16_t unit);

}  // namespace PLATFORM::CONTROLS
