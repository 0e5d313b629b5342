#pragma once

#include "notes/NotesRowCell.h"

// One row of the notes popover's list: the note symbol at x 14 and the texts from x 38.
class NotesListRowCell : public NotesRowCell {
 public:
  static constexpr const char* kReuseIdentifier = "NotesListRowCell";

  NotesListRowCell() : NotesRowCell(Layout{kReuseIdentifier, true, 38, 0}) {}
};
