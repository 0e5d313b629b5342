/*
 * Answers AppleScript sources for a simulated Notes by recognising them, not by interpreting them.
 * A source is compared with fixed templates, the string literals in its slots become values, and
 * the closure handed back works on the stored folders and notes when it is run. Bodies are kept as
 * HTML; the plain text and the name are derived from them through a Gumbo parse, so a body has to
 * be changed through setBody to keep the three in step. Whether Notes runs is not kept here but
 * read from the desktop's process table, which start and stop edit under the desktop's lock.
 */
#include "platform/sim/NotesWorld.h"

#include "platform/Calendar.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/SimActivation.h"
#include "platform/sim/SimWorkspace.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace sim {
namespace {

// Where a template takes a string literal.
constexpr std::string_view kSlot = "@SLOT@";

// `detail` and `updateReadBack` read the same three fields and differ in the answer for a locked
// note: empty text for the first, "L" for the second. `appendReadBack` leaves the plain text out.
enum class ScriptKind {
  list,
  detail,
  remove,
  newNote,
  show,
  updateReadBack,
  updateWrite,
  appendReadBack,
  appendWrite,
};

struct Template {
  ScriptKind kind;
  std::string_view text;
};

// The scripts Notes takes, byte for byte; nothing else compiles.
constexpr std::array kTemplates{
    Template{ScriptKind::list, R"NOTES(tell application "Notes"
set us to (character id 31)
set rs to (character id 30)
set out to ""
repeat with f in folders
try
set fn to (name of f)
if fn is not "Recently Deleted" then
repeat with n in (notes of f)
try
if (password protected of n) then
set pt to ""
set lk to "1"
else
set pt to (plaintext of n)
set lk to "0"
end if
set md to (modification date of n)
set ds to ((year of md) as text) & "-" & (((month of md) as integer) as text) & "-" & ((day of md) as text) & "-" & ((hours of md) as text) & "-" & ((minutes of md) as text) & "-" & ((seconds of md) as text)
set out to out & (id of n) & us & (name of n) & us & pt & us & ds & us & fn & us & lk & rs
end try
end repeat
end if
end try
end repeat
return out
end tell)NOTES"},
    Template{ScriptKind::detail, R"NOTES(tell application "Notes"
set n to note id "@SLOT@"
if (password protected of n) then
return ""
end if
return ((count of attachments of n) as text) & (character id 31) & (plaintext of n) & (character id 31) & (body of n)
end tell)NOTES"},
    Template{ScriptKind::remove, R"NOTES(tell application "Notes"
set n to note id "@SLOT@"
if (password protected of n) then error "locked"
delete n
end tell)NOTES"},
    Template{ScriptKind::newNote, R"NOTES(tell application "Notes"
set n to make new note with properties {body:"<div><br></div>"}
return (id of n)
end tell)NOTES"},
    Template{ScriptKind::show, R"NOTES(tell application "Notes"
activate
show note id "@SLOT@"
end tell)NOTES"},
    Template{ScriptKind::updateReadBack, R"NOTES(tell application "Notes"
set n to note id "@SLOT@"
if (password protected of n) then
return "L"
end if
return ((count of attachments of n) as text) & (character id 31) & (plaintext of n) & (character id 31) & (body of n)
end tell)NOTES"},
    Template{ScriptKind::updateWrite, R"NOTES(tell application "Notes"
set n to note id "@SLOT@"
if (password protected of n) then error "locked"
if (count of attachments of n) > 0 then error "rich"
set body of n to "@SLOT@"
end tell)NOTES"},
    Template{ScriptKind::appendReadBack, R"NOTES(tell application "Notes"
set n to note id "@SLOT@"
if (password protected of n) then
return "L"
end if
return ((count of attachments of n) as text) & (character id 31) & (body of n)
end tell)NOTES"},
    Template{ScriptKind::appendWrite, R"NOTES(tell application "Notes"
set n to note id "@SLOT@"
if (password protected of n) then error "locked"
if (count of attachments of n) > 0 then error "rich"
set body of n to ((body of n) & "@SLOT@")
end tell)NOTES"},
};

// The values in the slots when `source` is `text` with a string literal in each slot. Inside a
// literal only \\ and \" are escapes; any other backslash, or a quote that ends the literal
// where the template goes on otherwise, is a syntax error.
std::optional<std::vector<std::string>> match(std::string_view text, std::string_view source) {
  // `text` is cut down past each slot while `at` walks the source. A literal written "a\"b" yields
  // the value a"b, and the quote that stopped the inner loop is left for the next piece of
  // template to match.
  std::vector<std::string> values;
  std::size_t at = 0;
  for (;;) {
    const std::size_t slot = text.find(kSlot);
    const std::string_view literal = text.substr(0, slot);
    // A source that ends early gives a shorter piece here, which compares unequal. `at` stays
    // within the source, as substr requires.
    if (source.substr(at, literal.size()) != literal) return std::nullopt;
    at += literal.size();
    if (slot == std::string_view::npos) break;
    text.remove_prefix(slot + kSlot.size());
    std::string value;
    while (at < source.size() && source[at] != '"') {
      if (source[at] == '\\') {
        if (at + 1 >= source.size() || (source[at + 1] != '\\' && source[at + 1] != '"')) return std::nullopt;
        ++at;
      }
      value.push_back(source[at]);
      ++at;
    }
    values.push_back(std::move(value));
  }
  // Text left over after the last piece, even one trailing newline, refuses the source.
  if (at != source.size()) return std::nullopt;
  return values;
}

platform::ScriptError raised(std::string message) {
  // A script's own `error "…"` carries AppleScript's general error number.
  return platform::ScriptError{-2700, std::move(message)};
}

platform::ScriptError noSuchNote() { return platform::ScriptError{-1728, "Can't get note id."}; }

platform::ScriptAnswer text(std::string answer) { return std::optional<std::string>(std::move(answer)); }

// "year-month-day-hours-minutes-seconds" in the current time zone, as the list script builds it.
std::string dateFields(platform::Date date) {
  // Fields are not padded: 9:07:00 on 5 March 2024 gives "2024-3-5-9-7-0". A date without
  // components still gives six fields.
  const auto fields = platform::Calendar::gregorian().components(date);
  if (!fields) return "0-0-0-0-0-0";
  std::string out;
  for (const auto& field : {fields->year, fields->month, fields->day, fields->hour, fields->minute, fields->second}) {
    if (!out.empty()) out += "-";
    out += std::to_string(*field);
  }
  return out;
}

// The wording reaches the answers of the read scripts; the write scripts test `attachments`
// itself.
std::string countText(const SimNote& note) { return note.countText.value_or(std::to_string(note.attachments)); }

// Table cells are not listed, so the cells of one row run together on a line. A line break is left
// out because the walk handles it by itself.
bool isBlock(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_P:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_HR:
      return true;
    default:
      return false;
  }
}

// `atLineStart` keeps nested blocks from adding empty lines: with a paragraph inside a div, the
// paragraph's end closes the line and the div's end finds it already closed.
struct PlainTextWriter {
  std::string out;
  bool atLineStart = true;

  void endLine() {
    out.push_back('\n');
    atLineStart = true;
  }

  void walk(const GumboNode& node) {
    switch (node.type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_CDATA:
        out += node.v.text.text;
        atLineStart = false;
        return;
      case GUMBO_NODE_WHITESPACE:
        // Space between blocks is markup, not text.
        if (atLineStart) return;
        out += node.v.text.text;
        return;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE:
        break;
      default:
        return;
    }
    const GumboElement& element = node.v.element;
    // A break ends the line even at its start, so empty lines survive: three divs holding a, a
    // lone break and b become "a\n\nb" once plainText drops the last line end.
    if (element.tag == GUMBO_TAG_BR) return endLine();
    if (element.tag == GUMBO_TAG_HEAD || element.tag == GUMBO_TAG_SCRIPT || element.tag == GUMBO_TAG_STYLE) return;
    const bool block = isBlock(element.tag);
    if (block && !atLineStart) endLine();
    for (unsigned i = 0; i < element.children.length; ++i) {
      walk(*static_cast<const GumboNode*>(element.children.data[i]));
    }
    if (block && !atLineStart) endLine();
  }
};

}  // namespace

NotesWorld& NotesWorld::shared() {
  static NotesWorld world;
  return world;
}

// Numbering starts again at p1, so an id handed out before a reset may name a different note
// afterwards.
void NotesWorld::reset() {
  folders_ = {SimNotesFolder{"Notes"}, SimNotesFolder{kRecentlyDeleted}};
  notes_.clear();
  nextNoteNumber_ = 1;
  nbspAsSpace = false;
  launchDelay = 0.0;
  scriptFailure.reset();
  oddAnswer.reset();
  shownNoteID.reset();
}

std::string NotesWorld::plainText(std::string_view bodyHtml, bool nbspAsSpace) {
  // The tree must be destroyed with the options it was parsed with, since they carry the allocator
  // functions. The writer copies the node text, which belongs to the tree.
  std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> parsed(
      gumbo_parse_with_options(&kGumboDefaultOptions, bodyHtml.data(), bodyHtml.size()),
      [](GumboOutput* output) { gumbo_destroy_output(&kGumboDefaultOptions, output); });
  PlainTextWriter writer;
  if (parsed) writer.walk(*parsed->root);
  std::string text = std::move(writer.out);
  // The last line's end is not part of the text.
  if (text.ends_with('\n')) text.pop_back();
  if (!nbspAsSpace) return text;
  std::string spaced;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // U+00A0 is the two bytes C2 A0 in UTF-8; the extra step of `i` skips the second. At the last
    // byte of the text compare sees one byte and cannot match.
    if (text.compare(i, 2, "\xC2\xA0") == 0) {
      spaced.push_back(' ');
      ++i;
      continue;
    }
    spaced.push_back(text[i]);
  }
  return spaced;
}

// Null when the id is unknown. The pointer leads into `notes_`, so it must not be kept across
// adding or erasing a note.
SimNote* NotesWorld::note(std::string_view id) {
  const auto found = std::ranges::find(notes_, id, &SimNote::id);
  return found == notes_.end() ? nullptr : &*found;
}

std::string NotesWorld::addNote(const std::string& folder, std::string bodyHtml, platform::Date modified) {
  if (std::ranges::find(folders_, folder, &SimNotesFolder::name) == folders_.end()) {
    folders_.push_back(SimNotesFolder{folder});
  }
  SimNote note;
  // Erasing a note does not lower the number, so an id is not given out twice between resets.
  note.id = "x-coredata://5E1C0A7D-51A1-4D0C-9B1E-000000000000/ICNote/p" + std::to_string(nextNoteNumber_++);
  note.folder = folder;
  note.modified = modified;
  setBody(note, std::move(bodyHtml));
  notes_.push_back(std::move(note));
  return notes_.back().id;
}

// Leaves `modified` alone; the write scripts stamp it themselves. The name is the text up to the
// first line end, or all of it without one: "Milk\neggs" is named "Milk", and a new note's body
// gives an empty name.
void NotesWorld::setBody(SimNote& note, std::string bodyHtml) {
  note.bodyHtml = std::move(bodyHtml);
  note.plaintext = plainText(note.bodyHtml, nbspAsSpace);
  note.name = note.plaintext.substr(0, note.plaintext.find('\n'));
}

bool NotesWorld::running() const { return pid().has_value(); }

std::optional<pid_t> NotesWorld::pid() const {
  Desktop& desktop = Desktop::shared();
  const auto held = desktop.lock();
  for (const auto& process : desktop.processes()) {
    if (process.bundleIdentifier == kBundleIdentifier) return process.pid;
  }
  return std::nullopt;
}

// Does nothing when Notes already runs, so callers need not check first. The process is in the
// table before the launch is announced, so code reached from the announcement can find it.
void NotesWorld::start() {
  if (running()) return;
  Desktop& desktop = Desktop::shared();
  const pid_t started = desktop.nextPid();
  {
    const auto held = desktop.lock();
    desktop.processes().push_back(SimProcess{started, kBundleIdentifier, "Notes", kBundlePath});
  }
  desktop.record("launch " + std::to_string(started) + " " + kBundleIdentifier);
  announceLaunch(started);
}

void NotesWorld::stop() {
  Desktop& desktop = Desktop::shared();
  std::optional<SimProcess> ended;
  {
    const auto held = desktop.lock();
    auto& processes = desktop.processes();
    const auto found = std::ranges::find(processes, std::string(kBundleIdentifier), &SimProcess::bundleIdentifier);
    if (found == processes.end()) return;
    // Copied before the erase, because the record and the announcement below still need the
    // process.
    ended = *found;
    processes.erase(found);
    // Cleared under the same lock as the erase, so the next holder does not find a frontmost pid
    // whose process is gone.
    if (desktop.frontmostPid() == ended->pid) desktop.setFrontmostPid(std::nullopt);
  }
  desktop.record("quit " + std::to_string(ended->pid));
  announceTermination(*ended);
}

// Calls back at once when Notes runs. Otherwise the launch goes through the main queue, even for a
// delay of 0, and without a delay the callback is dropped.
void NotesWorld::openByWorkspace(std::function<void(pid_t)> launched) {
  if (running()) {
    if (launched) launched(*pid());
    return;
  }
  if (!launchDelay) return;
  platform::MainQueue::asyncAfter(*launchDelay, [this, launched = std::move(launched)] {
    // A script may have started Notes during the delay; start then adds no second process, and the
    // pid passed on is the running one's.
    start();
    if (launched) launched(*pid());
  });
}

ScriptableApplication NotesWorld::scriptable() {
  return ScriptableApplication{
      .bundleIdentifier = kBundleIdentifier,
      .name = "Notes",
      .bundlePath = kBundlePath,
      .isRunning = [this] { return running(); },
      .startForScript = [this] { start(); },
      .openByWorkspace = [this](std::function<void(pid_t)> launched) { openByWorkspace(std::move(launched)); },
      .compile = [this](const std::string& source) { return compile(source); },
  };
}

// Matching happens here, once, while the closure touches the store when it is called. A note
// erased in between is therefore reported by the run and not by the compile.
std::optional<CompiledScript> NotesWorld::compile(const std::string& source) {
  for (const Template& candidate : kTemplates) {
    auto values = match(candidate.text, source);
    if (!values) continue;
    const ScriptKind kind = candidate.kind;
    return CompiledScript([this, kind, values = std::move(*values)]() -> platform::ScriptAnswer {
      // Tested before anything else, so a script that fails this way leaves the store unchanged.
      if (scriptFailure) return std::unexpected(platform::ScriptError{*scriptFailure, "Notes got an error."});
      // Making a note answers an id but does not count as a read, so the note is still made while
      // `oddAnswer` is set.
      const bool reads = kind == ScriptKind::list || kind == ScriptKind::detail || kind == ScriptKind::updateReadBack ||
                         kind == ScriptKind::appendReadBack;
      if (reads && oddAnswer) return text(*oddAnswer);
      if (kind == ScriptKind::list) {
        std::string out;
        for (const SimNotesFolder& folder : folders_) {
          // What raises is passed over, as the script's `try` blocks do, and the rest of the list
          // still comes.
          if (folder.readRaises || folder.name == kRecentlyDeleted) continue;
          for (const SimNote& n : notes_) {
            if (n.folder != folder.name || n.readRaises) continue;
            // Six fields parted by character 31 and closed by character 30, such as id, "Milk",
            // "Milk\neggs", "2024-3-5-9-7-0", "Notes", "0". A locked note keeps its name but has
            // empty text and "1".
            out += n.id + "\x1F" + n.name + "\x1F" + (n.passwordProtected ? "" : n.plaintext) + "\x1F" +
                   dateFields(n.modified) + "\x1F" + folder.name + "\x1F" + (n.passwordProtected ? "1" : "0") + "\x1E";
          }
        }
        return text(std::move(out));
      }
      if (kind == ScriptKind::newNote) {
        // When Recently Deleted is the sole folder left, addNote makes "Notes" again.
        const auto first = std::ranges::find_if(folders_, [](const SimNotesFolder& f) { return f.name != kRecentlyDeleted; });
        const std::string folder = first == folders_.end() ? "Notes" : first->name;
        return text(addNote(folder, "<div><br></div>", platform::Clock::now()));
      }
      if (kind == ScriptKind::show) {
        // "activate" comes before the note is looked for.
        start();
        // An unknown id thus still brings Notes to the front before the error, and `shownNoteID`
        // keeps its earlier value.
        bringToFront(*pid());
      }
      // The list and new-note scripts have returned by now; the kinds left have the note's id in
      // their first slot, so `values` is not empty.
      SimNote* target = note(values.front());
      if (target == nullptr) return std::unexpected(noSuchNote());
      SimNote& n = *target;
      switch (kind) {
        case ScriptKind::detail:
          if (n.passwordProtected) return text("");
          return text(countText(n) + "\x1F" + n.plaintext + "\x1F" + n.bodyHtml);
        case ScriptKind::updateReadBack:
          if (n.passwordProtected) return text("L");
          return text(countText(n) + "\x1F" + n.plaintext + "\x1F" + n.bodyHtml);
        case ScriptKind::appendReadBack:
          if (n.passwordProtected) return text("L");
          return text(countText(n) + "\x1F" + n.bodyHtml);
        case ScriptKind::remove: {
          if (n.passwordProtected) return std::unexpected(raised("locked"));
          if (n.folder == kRecentlyDeleted) {
            // Deleting twice first moves a note and then erases it. `n` no longer refers to that
            // note after the erase, hence the return right behind it.
            notes_.erase(notes_.begin() + (&n - notes_.data()));
            return std::optional<std::string>();
          }
          if (std::ranges::find(folders_, std::string(kRecentlyDeleted), &SimNotesFolder::name) == folders_.end()) {
            folders_.push_back(SimNotesFolder{kRecentlyDeleted});
          }
          // The note keeps its id, so scripts naming it still find it although the list leaves it
          // out.
          n.folder = kRecentlyDeleted;
          return std::optional<std::string>();
        }
        case ScriptKind::show:
          shownNoteID = n.id;
          return std::optional<std::string>();
        case ScriptKind::updateWrite:
        case ScriptKind::appendWrite:
          // Same order as in the script: a locked note with attachments raises "locked", not
          // "rich".
          if (n.passwordProtected) return std::unexpected(raised("locked"));
          if (n.attachments > 0) return std::unexpected(raised("rich"));
          // `values[1]` is the second slot, which both write templates have. An append derives the
          // text and name from the joined body.
          setBody(n, kind == ScriptKind::updateWrite ? values[1] : n.bodyHtml + values[1]);
          n.modified = platform::Clock::now();
          return std::optional<std::string>();
        case ScriptKind::list:
        case ScriptKind::newNote:
          break;
      }
      return std::optional<std::string>();
    });
  }
  return std::nullopt;
}

}  // namespace sim
