#pragma once

#include "notes/AppleNote.h"
#include "notes/NoteAppendResult.h"
#include "notes/NoteRichRun.h"
#include "notes/NoteUpdateResult.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The one way to Notes: runs the scripts of NotesScriptCompose, asks for the Automation
// permission on the first list read, and turns the answers into notes and results. It keeps no
// notes and shows nothing. Main thread, except `automation`.
class AppleNotesBridge final {
 public:
  struct Fetch {
    std::vector<AppleNote> notes{};
    // Notes refused the list for lack of the Automation permission.
    bool denied = false;

    bool operator==(const Fetch&) const = default;
  };

  struct NoteDetail {
    // The HTML body as Notes gives it.
    std::string body{};
    std::string plaintext{};
    int attachments = 0;

    bool operator==(const NoteDetail&) const = default;
  };

  enum class Automation { granted, denied, notAsked, notesNotRunning, unknown };
  // The case's name, as diagnostics lines print it.
  [[nodiscard]] static std::string_view caseName(Automation automation);

  // A script's text answer (none when it failed or gave no text), and whether it was refused
  // for lack of the Automation permission.
  struct RunResult {
    std::optional<std::string> answer{};
    bool refused = false;
  };

  using FetchCompletion = std::function<void(const Fetch&)>;

  AppleNotesBridge();
  ~AppleNotesBridge();
  AppleNotesBridge(const AppleNotesBridge&) = delete;
  AppleNotesBridge& operator=(const AppleNotesBridge&) = delete;

  // True from a list read that finds the user not yet asked until the answer was handled.
  bool askingAutomation() const { return askingAutomation_; }
  // The list reads waiting for that answer, in arrival order.
  const std::vector<FetchCompletion>& waitingForAnswer() const { return waitingForAnswer_; }
  // The error number of the latest script that ended in an error (0 when it carried none);
  // one value for the whole process, written on the main thread.
  static inline int lastErrorCode = 0;

  // Returns at once; `completion` comes exactly once on a later turn of the main queue.
  // `onAsking` comes first, and only for the read that makes the system ask the user.
  void fetchNotes(std::function<void()> onAsking, FetchCompletion completion);
  // An empty id completes with none before this returns; otherwise on a later turn.
  void fetchNoteDetail(const std::string& id, std::function<void(std::optional<NoteDetail>)> completion);
  // Whether the delete script ran without error; an empty id sends nothing.
  [[nodiscard]] bool deleteNote(const std::string& id);

  // Write-back, each guarded by a read-back of the note; synchronous.
  [[nodiscard]] NoteUpdateResult updateNote(const std::string& id, const std::string& plaintext,
                                            const std::string& originalPlaintext);
  [[nodiscard]] NoteUpdateResult updateRichNote(const std::string& id, const NoteRichLines& runs,
                                                const NoteRichLines& originalRuns, const std::string& originalPlaintext);
  [[nodiscard]] NoteAppendResult appendToNote(const std::string& id, const std::string& appendText);

  [[nodiscard]] static RunResult run(const std::string& source);
  // Whether the script compiled and ran without error; its answer is not read and
  // `lastErrorCode` stays as it was.
  [[nodiscard]] static bool runAction(const std::string& source);
  // The permission to automate the application with this bundle identifier. With `ask` the
  // system may ask the user and this blocks until the user answered: off the main thread only.
  [[nodiscard]] static Automation automation(const std::string& bundleID, bool ask);

 private:
  void fetchChecked(std::function<void()> onAsking, FetchCompletion completion, int launchTries);
  void handleAnswer(Automation answer);
  [[nodiscard]] static Fetch readList();
  [[nodiscard]] static std::optional<NoteDetail> readDetail(const std::string& id);

  bool askingAutomation_ = false;
  std::vector<FetchCompletion> waitingForAnswer_;
  // Posted work holds this weakly and does nothing once the bridge is gone.
  std::shared_ptr<int> alive_;
};
