#pragma once

#include "notes/NotesRowCell.h"

// One row of the notes keyboard panel: no symbol, the texts from x 14, kept 6 pt clear of the
// shortcut.
class NotesPanelRowCell : public NotesRowCell {
 public:
  static constexpr const char* kReuseIdentifier = "NotesPanelRowCell";

  NotesPanelRowCell() : NotesRowCell(Layout{kReuseIdentifier, false, 14, 6}) {}
};
