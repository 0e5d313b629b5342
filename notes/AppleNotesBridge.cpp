#include "notes/AppleNotesBridge.h"

#include "app/DodiRerDiag.h"
#include "notes/AppleNotesParser.h"
#include "notes/NotesEditSafety.h"
#include "notes/NotesScriptCompose.h"
#include "notes/NotesText.h"
#include "platform/BackgroundQueue.h"
#include "platform/MainQueue.h"
#include "platform/ScriptRunner.h"
#include "platform/Workspace.h"

#include <charconv>
#include <variant>
#include <utility>

namespace {

constexpr const char* kNotesBundleID = "com.apple.Notes";
constexpr std::string_view kUnitSeparator = "\x1F";
// Re-tests of a Notes that is not running yet, 0.2 s apart, before the list is read anyway.
constexpr int kLastLaunchTry = 14;
constexpr double kLaunchRetestDelay = 0.2;

// A decimal integer, as a whole text: an optional sign, then digits.
std::optional<int> decimal(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.starts_with('+')) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> attachmentCount(std::string_view piece) {
  return decimal(NotesText::trimWhitespaceAndNewlines(piece));
}

// The pieces from `first` on, joined again: a body may hold the separator itself.
std::string joinedFrom(const std::vector<std::string_view>& pieces, std::size_t first) {
  std::string out;
  for (std::size_t i = first; i < pieces.size(); ++i) {
    if (i > first) out.append(kUnitSeparator);
    out.append(pieces[i]);
  }
  return out;
}

// The edited text's lines in line-end normal form.
std::vector<std::string> editedLines(std::string_view text) {
  const std::string normal = NotesText::normalizedLineEnds(text);
  std::vector<std::string> lines;
  for (const std::string_view line : NotesText::split(normal, "\n")) lines.emplace_back(line);
  return lines;
}

// The update read-back: the current plain text and body of a note free to rewrite, or the
// result that stops the write.
struct UpdateReadBack {
  std::string plaintext;
  std::string body;
};

std::variant<UpdateReadBack, NoteUpdateResult> readBackForUpdate(const std::string& id) {
  if (id.empty()) return NoteUpdateResult::failed;
  const auto [answer, refused] = AppleNotesBridge::run(NotesScriptCompose::updateReadBackScript(id));
  if (!answer) return NoteUpdateResult::failed;
  if (*answer == "L") return NoteUpdateResult::locked;
  const std::vector<std::string_view> pieces = NotesText::split(*answer, kUnitSeparator);
  if (pieces.size() < 3) return NoteUpdateResult::failed;
  // Only a count that reads as 0 means none: an unreadable one may hide attachments.
  if (attachmentCount(pieces[0]) != 0) return NoteUpdateResult::becameRich;
  return UpdateReadBack{std::string(pieces[1]), joinedFrom(pieces, 2)};
}

void openNotesHidden() {
  const auto url = platform::Workspace::urlForApplication(kNotesBundleID);
  if (!url) return;
  platform::OpenConfiguration configuration;
  configuration.activates = false;
  configuration.hides = true;
  configuration.addsToRecentItems = false;
  platform::Workspace::openApplication(*url, configuration, [](auto&&, auto&&) {});
}

}  // namespace

AppleNotesBridge::AppleNotesBridge() : alive_(std::make_shared<int>(0)) {}

AppleNotesBridge::~AppleNotesBridge() = default;

std::string_view AppleNotesBridge::caseName(Automation automation) {
  switch (automation) {
    case Automation::granted: return "granted";
    case Automation::denied: return "denied";
    case Automation::notAsked: return "notAsked";
    case Automation::notesNotRunning: return "notesNotRunning";
    case Automation::unknown: return "unknown";
  }
  return "unknown";
}

AppleNotesBridge::RunResult AppleNotesBridge::run(const std::string& source) {
  const platform::ScriptAnswer answer = platform::ScriptRunner::run(source);
  if (!answer) {
    const int number = answer.error().number.value_or(0);
    lastErrorCode = number;
    return RunResult{std::nullopt, number == platform::ScriptRunner::kAutomationDenied};
  }
  return RunResult{*answer, false};
}

bool AppleNotesBridge::runAction(const std::string& source) { return platform::ScriptRunner::run(source).has_value(); }

AppleNotesBridge::Automation AppleNotesBridge::automation(const std::string& bundleID, bool ask) {
  const std::optional<int> status = platform::ScriptRunner::automationStatus(bundleID, ask);
  if (!status) return Automation::unknown;
  switch (*status) {
    case platform::ScriptRunner::kAutomationGranted: return Automation::granted;
    case platform::ScriptRunner::kAutomationDenied: return Automation::denied;
    case platform::ScriptRunner::kAutomationWouldAsk: return Automation::notAsked;
    case platform::ScriptRunner::kTargetNotRunning: return Automation::notesNotRunning;
    default: return Automation::unknown;
  }
}

void AppleNotesBridge::fetchNotes(std::function<void()> onAsking, FetchCompletion completion) {
  if (askingAutomation_) {
    waitingForAnswer_.push_back(std::move(completion));
    return;
  }
  platform::MainQueue::async([this, alive = std::weak_ptr(alive_), onAsking = std::move(onAsking),
                              completion = std::move(completion)]() mutable {
    if (alive.expired()) return;
    fetchChecked(std::move(onAsking), std::move(completion), 0);
  });
}

void AppleNotesBridge::fetchChecked(std::function<void()> onAsking, FetchCompletion completion, int launchTries) {
  const Automation status = automation(kNotesBundleID, false);
  if (status == Automation::granted) return completion(readList());
  DodiRerDiag::line("NOTES automation " + std::string(caseName(status)) + " (try " + std::to_string(launchTries) + ")");
  switch (status) {
    case Automation::granted:
    case Automation::unknown:
      return completion(readList());
    case Automation::denied:
      return completion(Fetch{{}, true});
    case Automation::notAsked:
      askingAutomation_ = true;
      waitingForAnswer_.push_back(std::move(completion));
      if (onAsking) onAsking();
      DodiRerDiag::line("NOTES asking macOS for Notes automation (first read)");
      // The system's question may stay up a long time: it blocks a worker, never the main thread.
      platform::BackgroundQueue::async(platform::QualityOfService::userInitiated, [this, alive = std::weak_ptr(alive_)] {
        const Automation answer = automation(kNotesBundleID, true);
        platform::MainQueue::async([this, alive, answer] {
          if (alive.expired()) return;
          handleAnswer(answer);
        });
      });
      return;
    case Automation::notesNotRunning:
      if (launchTries > kLastLaunchTry) return completion(readList());
      if (launchTries == 0) openNotesHidden();
      platform::MainQueue::asyncAfter(kLaunchRetestDelay, [this, alive = std::weak_ptr(alive_), onAsking = std::move(onAsking),
                                                           completion = std::move(completion), launchTries]() mutable {
        if (alive.expired()) return;
        fetchChecked(std::move(onAsking), std::move(completion), launchTries + 1);
      });
      return;
  }
}

void AppleNotesBridge::handleAnswer(Automation answer) {
  DodiRerDiag::line("NOTES Notes automation answer " + std::string(caseName(answer)));
  askingAutomation_ = false;
  const std::vector<FetchCompletion> waiting = std::exchange(waitingForAnswer_, {});
  const Fetch fetch = answer == Automation::denied ? Fetch{{}, true} : readList();
  for (const FetchCompletion& completion : waiting) completion(fetch);
}

AppleNotesBridge::Fetch AppleNotesBridge::readList() {
  const RunResult result = run(NotesScriptCompose::listScript());
  if (!result.answer) {
    DodiRerDiag::line(std::string("NOTES list read failed (denied ") + (result.refused ? "true" : "false") + ", error " +
                      std::to_string(lastErrorCode) + ")");
  }
  return Fetch{AppleNotesParser::parse(result.answer.value_or("")), result.refused};
}

void AppleNotesBridge::fetchNoteDetail(const std::string& id, std::function<void(std::optional<NoteDetail>)> completion) {
  if (id.empty()) return completion(std::nullopt);
  platform::MainQueue::async([alive = std::weak_ptr(alive_), id, completion = std::move(completion)] {
    if (alive.expired()) return;
    completion(readDetail(id));
  });
}

std::optional<AppleNotesBridge::NoteDetail> AppleNotesBridge::readDetail(const std::string& id) {
  const RunResult result = run(NotesScriptCompose::detailScript(id));
  // A locked note answers with the empty text.
  if (!result.answer || result.answer->empty()) return std::nullopt;
  const std::vector<std::string_view> pieces = NotesText::split(*result.answer, kUnitSeparator);
  if (pieces.size() < 3) return std::nullopt;
  return NoteDetail{joinedFrom(pieces, 2), std::string(pieces[1]), attachmentCount(pieces[0]).value_or(1)};
}

bool AppleNotesBridge::deleteNote(const std::string& id) {
  if (id.empty()) return false;
  return runAction(NotesScriptCompose::deleteScript(id));
}

NoteUpdateResult AppleNotesBridge::updateNote(const std::string& id, const std::string& plaintext,
                                              const std::string& originalPlaintext) {
  auto readBack = readBackForUpdate(id);
  if (const auto* stop = std::get_if<NoteUpdateResult>(&readBack)) return *stop;
  const auto& current = std::get<UpdateReadBack>(readBack);
  const auto shape = NotesEditSafety::editableShape(current.body, current.plaintext);
  if (!shape) return NoteUpdateResult::becameRich;
  if (NotesEditSafety::contentSignature(current.plaintext) != NotesEditSafety::contentSignature(originalPlaintext)) {
    return NoteUpdateResult::changedElsewhere;
  }
  const auto templates = NotesEditSafety::alignedTemplates(editedLines(plaintext), *shape);
  // The encoder does its own line-break handling, so it gets the text as the caller gave it.
  const std::string html = NotesEditSafety::encodeBody(plaintext, templates);
  return runAction(NotesScriptCompose::updateWriteScript(id, html)) ? NoteUpdateResult::ok : NoteUpdateResult::failed;
}

NoteUpdateResult AppleNotesBridge::updateRichNote(const std::string& id, const NoteRichLines& runs,
                                                  const NoteRichLines& originalRuns, const std::string& originalPlaintext) {
  auto readBack = readBackForUpdate(id);
  if (const auto* stop = std::get_if<NoteUpdateResult>(&readBack)) return *stop;
  const auto& current = std::get<UpdateReadBack>(readBack);
  const auto loaded = NotesEditSafety::richEditableShape(current.body, current.plaintext);
  if (!loaded) return NoteUpdateResult::becameRich;
  if (*loaded != originalRuns) return NoteUpdateResult::changedElsewhere;
  if (NotesEditSafety::contentSignature(current.plaintext) != NotesEditSafety::contentSignature(originalPlaintext)) {
    return NoteUpdateResult::changedElsewhere;
  }
  const std::string html = NotesEditSafety::encodeRichBody(runs);
  return runAction(NotesScriptCompose::updateWriteScript(id, html)) ? NoteUpdateResult::ok : NoteUpdateResult::failed;
}

NoteAppendResult AppleNotesBridge::appendToNote(const std::string& id, const std::string& appendText) {
  if (id.empty()) return NoteAppendResult::failed;
  const bool nothingToAdd = NotesText::normalizedLineEnds(appendText).empty();
  const std::string html = nothingToAdd ? std::string() : NotesEditSafety::encodeBody(appendText, {});
  if (html.empty()) return NoteAppendResult::failed;
  const auto [answer, refused] = run(NotesScriptCompose::appendReadBackScript(id));
  if (!answer) return NoteAppendResult::failed;
  if (*answer == "L") return NoteAppendResult::locked;
  const std::vector<std::string_view> pieces = NotesText::split(*answer, kUnitSeparator);
  if (pieces.size() < 2) return NoteAppendResult::failed;
  if (attachmentCount(pieces[0]) != 0) return NoteAppendResult::becameRich;
  if (!NotesEditSafety::appendSafe(joinedFrom(pieces, 1))) return NoteAppendResult::becameRich;
  return runAction(NotesScriptCompose::appendWriteScript(id, html)) ? NoteAppendResult::ok : NoteAppendResult::failed;
}
