/*
 * Tries the editor's forms from the most to the least capable and returns at the first that fits,
 * so the order of the checks decides the result.
 */
#include "notes/NoteEditorContentPlan.h"

#include "notes/NotesAttributedBody.h"
#include "notes/NotesEditSafety.h"
#include "notes/NotesRichText.h"
#include "notes/NotesText.h"

namespace NoteEditorContentPlan {

NoteEditorContent fromDetail(std::string_view body, std::string_view plaintext, int attachments) {
  NoteEditorContent content;
  content.originalText = NotesText::normalizedLineEnds(plaintext);
  if (attachments != 0) {
    content.rich = notesAttributedBody(body, kReadOnlyImageWidth);
    return content;
  }
  // A body that fits the styled shape but has no formatting falls through to the plain check, so
  // it is not edited as styled text.
  if (auto runs = NotesEditSafety::richEditableShape(body, plaintext);
      runs && NotesEditSafety::richRunsHaveFormatting(*runs)) {
    content.richEditable = NotesRichText::attributedString(*runs);
    content.richRuns = std::move(runs);
    return content;
  }
  if (NotesEditSafety::editableShape(body, plaintext)) {
    content.editableText = content.originalText;
    return content;
  }
  // Only this last form can set `appendable`; a note with attachments returned earlier with it
  // false.
  content.appendable = NotesEditSafety::appendSafe(body);
  content.rich = notesAttributedBody(body, kReadOnlyImageWidth);
  return content;
}

}  // namespace NoteEditorContentPlan
