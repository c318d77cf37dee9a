/*
 * Keeps one edit as a position, an inserted length and the removed text. Note extends that step or
 * overwrites it, and Apply swaps the two texts, turning undo into redo. Positions are not checked
 * against the text, so edits that bypass Note need a Clear.
 */
#include <platform/controls/edit_undo.h>

namespace PLATFORM::CONTROLS {

void EDIT_UNDO::Clear() {
  Valid_ = false;
  Action_ = EDIT_ACTION::OTHER;
  Position_ = Inserted_ = 0;
  Deleted_.clear();
}

bool EDIT_UNDO::Continues(EDIT_ACTION action, int from, std::u16string_view removed,
                          int inserted) const {
  if (!Valid_ || action != Action_) return false;
  switch (action) {
    case EDIT_ACTION::TYPING: return removed.empty() && from == Position_ + Inserted_;
    case EDIT_ACTION::BACKSPACE:
      // The removed units must end where the step begins: after a Backspace at 4, the next removes
      // unit 3.
      return inserted == 0 && Inserted_ == 0 && from + int(removed.size()) == Position_;
    case EDIT_ACTION::DELETE_KEY: return inserted == 0 && Inserted_ == 0 && from == Position_;
    default: return false;
  }
}

void EDIT_UNDO::Note(EDIT_ACTION action, int from, std::u16string_view removed, int inserted) {
  if (Continues(action, from, removed, inserted)) {
    if (action == EDIT_ACTION::TYPING) {
      Inserted_ += inserted;
    } else if (action == EDIT_ACTION::BACKSPACE) {
      Position_ = from;
      // Backspace removes right to left, so earlier units go in front: "c", then "b", gives "bc".
      Deleted_.insert(0, removed);
    } else {
      Deleted_ += removed;
    }
    return;
  }
  Valid_ = true;
  Action_ = action;
  Position_ = from;
  Inserted_ = inserted;
  Deleted_.assign(removed);
}

std::pair<int, int> EDIT_UNDO::Apply(EDIT_TEXT& text) {
  if (!Valid_) return {0, 0};
  // Copied before Replace overwrites these units; they become the redo text.
  std::u16string now = text.Text().substr(std::size_t(Position_), std::size_t(Inserted_));
  text.Replace(Position_, Position_ + Inserted_, Deleted_);
  Inserted_ = int(Deleted_.size());
  Deleted_ = std::move(now);
  // OTHER never continues, so typing after an undo starts a new step.
  Action_ = EDIT_ACTION::OTHER;
  return {Position_, Position_ + Inserted_};
}

}  // namespace PLATFORM::CONTROLS
