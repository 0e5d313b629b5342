#pragma once

#include "platform/Time.h"
#include "platform/sim/ScriptWorld.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace sim {

struct SimNote {
  std::string id;
  // The first line of the plain text, as Notes names a note.
  std::string name;
  std::string bodyHtml;
  // Derived from the body whenever the body is set.
  std::string plaintext;
  platform::Date modified = 0;
  std::string folder;
  bool passwordProtected = false;
  int attachments = 0;
  // How Notes words the count of attachments (none: the number itself).
  std::optional<std::string> countText;
  // Reading the note for the list raises an error.
  bool readRaises = false;
};

struct SimNotesFolder {
  std::string name;
  // Reading the folder for the list raises an error.
  bool readRaises = false;
};

// The simulated Notes application. It takes only the exact scripts the program sends, each
// with an escaped string literal in every slot, and answers them from its own store.
class NotesWorld {
 public:
  static constexpr const char* kBundleIdentifier = "com.apple.Notes";
  static constexpr const char* kBundlePath = "/System/Applications/Notes.app";
  static constexpr const char* kRecentlyDeleted = "Recently Deleted";

  static NotesWorld& shared();

  // Closed, with the folders "Notes" and "Recently Deleted" and no notes.
  void reset();
  // How the scripting system reaches it.
  ScriptableApplication scriptable();

  std::vector<SimNotesFolder>& folders() { return folders_; }
  // In the order they were made; a folder lists its notes in this order.
  std::vector<SimNote>& notes() { return notes_; }
  SimNote* note(std::string_view id);

  // A new note in `folder` (made when missing) with this body; answers its id.
  std::string addNote(const std::string& folder, std::string bodyHtml, platform::Date modified);
  // Sets the body and what Notes derives from it: the plain text and the name.
  void setBody(SimNote& note, std::string bodyHtml);

  // Notes' plain text of a body: blocks and list items are lines, "<br>" breaks a line,
  // entities are decoded. A no-break space comes back as U+00A0, or as a space with `nbspAsSpace`.
  static std::string plainText(std::string_view bodyHtml, bool nbspAsSpace);
  bool nbspAsSpace = false;

  // Seconds an open by the workspace takes before Notes runs (none: it never comes up).
  std::optional<double> launchDelay = 0.0;
  bool running() const;
  std::optional<pid_t> pid() const;
  // Starts or quits Notes at once.
  void start();
  void stop();

  // Every script fails with this error number, as when Notes stops answering (-1712).
  std::optional<int> scriptFailure;
  // Every script that reads something answers this text instead, as a Notes of another
  // version might.
  std::optional<std::string> oddAnswer;

  // The id of the note the last show-note script showed.
  std::optional<std::string> shownNoteID;

 private:
  NotesWorld() { reset(); }
  std::optional<CompiledScript> compile(const std::string& source);
  void openByWorkspace(std::function<void(pid_t)> launched);

  std::vector<SimNotesFolder> folders_;
  std::vector<SimNote> notes_;
  int nextNoteNumber_ = 1;
};

}  // namespace sim
