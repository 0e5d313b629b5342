#pragma once

#include "notes/NoteEditorContent.h"

#include <string_view>

// How a note read from Notes reaches the editor: the one form its body allows.
namespace NoteEditorContentPlan {

// The widest a picture in a read-only body is drawn.
inline constexpr double kReadOnlyImageWidth = 280;

// Attachments make it read-only; a styled body with some formatting is edited styled; a plain
// body plainly; anything else is read-only, taking appended lines when its body is safe for it.
[[nodiscard]] NoteEditorContent fromDetail(std::string_view body, std::string_view plaintext, int attachments);

}  // namespace NoteEditorContentPlan
