// The one level of undo of an edit control, as the system's edit keeps it: the last edit as
// "the units [Position, Position + Inserted) replaced Deleted". A run of typed characters, of
// Backspace presses or of Delete presses grows one step; any other edit starts a new one.
// Undoing swaps the two texts, so undoing again redoes.
#pragma once

#include <platform/controls/edit_text.h>

#include <string>
#include <string_view>
#include <utility>

namespace PLATFORM::CONTROLS {

enum class EDIT_ACTION { OTHER, TYPING, BACKSPACE, DELETE_KEY };

class EDIT_UNDO {
 public:
  bool CanUndo() const { return Valid_; }
  void Clear();
  // The units [from, from + removed.size()) were replaced by `inserted` units through `action`.
  void Note(EDIT_ACTION action, int from, std::u16string_view removed, int inserted);
  // Undoes the step on `text` and keeps its inverse; returns the restored units as
  // [first, second). Nothing happens without a step.
  std::pair<int, int> Apply(EDIT_TEXT& text);

 private:
  bool Continues(EDIT_ACTION action, int from, std::u16string_view removed, int inserted) const;

  bool Valid_ = false;
  EDIT_ACTION Action_ = EDIT_ACTION::OTHER;
  int Position_ = 0;
  int Inserted_ = 0;
  std::u16string Deleted_;
};

}  // namespace PLATFORM::CONTROLS
