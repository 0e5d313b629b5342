#include "clipboard/ClipboardHistoryFile.h"

#include "app/JsonNumbers.h"
#include "app/JsonWriter.h"
#include "app/UnicodeText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

using Json = nlohmann::json;

namespace {

constexpr platform::Date kUnixEpoch = -978307200;

// Copied bytes that are not UTF-8 must not cost the whole history its save; they are written
// with U+FFFD in place of each broken sequence, as the platform's text would hold them.
void writeText(JsonWriter& writer, std::string_view text) {
  if (UnicodeText::isValidUtf8(text)) {
    writer.string(text);
  } else {
    writer.string(UnicodeText::repaired(text));
  }
}

void writeOptional(JsonWriter& writer, const char* name, const std::optional<std::string>& value) {
  if (!value) return;
  writer.key(name);
  writeText(writer, *value);
}

void encodeEntry(JsonWriter& writer, const ClipboardEntry& entry) {
  writer.beginObject();
  writer.key("id").string(entry.id.uuidString());
  writer.key("kind").string(rawValue(entry.kind));
  writer.key("text");
  writeText(writer, entry.text);
  writer.key("copiedAt").real(entry.copiedAt);
  writer.key("firstCopiedAt").real(entry.firstCopiedAt);
  writer.key("pinned").boolean(entry.pinned);
  writer.key("isSnippet").boolean(entry.isSnippet);
  writer.key("numberOfCopies").integer(entry.numberOfCopies);
  writeOptional(writer, "imageFileName", entry.imageFileName);
  writeOptional(writer, "imageHash", entry.imageHash);
  writeOptional(writer, "imagePixelSize", entry.imagePixelSize);
  writer.key("paths").beginArray();
  for (const auto& path : entry.paths) writeText(writer, path);
  writer.endArray();
  writeOptional(writer, "keyword", entry.keyword);
  writeOptional(writer, "sourceBundleID", entry.sourceBundleID);
  writer.endObject();
}

// One member of an entry as the file gave it; a repeated member counts as its last
// occurrence, as a parsed document keeps it.
struct Member {
  enum class Kind { absent, null, boolean, number, string, strings, other };
  Kind kind = Kind::absent;
  bool boolean = false;
  Json number;                     // for a number
  std::string text;                // for a string
  std::vector<std::string> texts;  // for a list of strings only
};

// The members an entry reads; any other is read past.
enum Field : std::size_t {
  kId, kKind, kText, kCopiedAt, kFirstCopiedAt, kPinned, kIsSnippet, kNumberOfCopies, kImageFileName,
  kImageHash, kImagePixelSize, kPaths, kKeyword, kSourceBundleID, kFieldCount, kUnknown = kFieldCount
};

Field fieldNamed(std::string_view name) {
  static constexpr std::array<std::string_view, kFieldCount> kNames = {
      "id",        "kind",          "text",           "copiedAt", "firstCopiedAt", "pinned",  "isSnippet",
      "numberOfCopies", "imageFileName", "imageHash", "imagePixelSize", "paths", "keyword", "sourceBundleID"};
  const auto found = std::ranges::find(kNames, name);
  return found == kNames.end() ? kUnknown : static_cast<Field>(found - kNames.begin());
}

using Members = std::array<Member, kFieldCount>;

// Missing and null read as absent; false means the member is there with a wrong type.
bool readString(Member& member, std::optional<std::string>& out) {
  if (member.kind == Member::Kind::absent || member.kind == Member::Kind::null) return true;
  if (member.kind != Member::Kind::string) return false;
  out = std::move(member.text);
  return true;
}

bool readDate(const Member& member, std::optional<platform::Date>& out) {
  if (member.kind == Member::Kind::absent || member.kind == Member::Kind::null) return true;
  if (member.kind != Member::Kind::number) return false;
  out = member.number.get<double>();
  return true;
}

bool readBool(const Member& member, bool& out) {
  if (member.kind == Member::Kind::absent || member.kind == Member::Kind::null) return true;
  if (member.kind != Member::Kind::boolean) return false;
  out = member.boolean;
  return true;
}

std::optional<ClipboardEntry> decodeEntry(Members& members) {
  ClipboardEntry entry;
  std::optional<std::string> id;
  std::optional<std::string> kind;
  std::optional<std::string> text;
  std::optional<platform::Date> copiedAt;
  std::optional<platform::Date> firstCopiedAt;
  if (!readString(members[kId], id) || !readString(members[kKind], kind) || !readString(members[kText], text) ||
      !readDate(members[kCopiedAt], copiedAt) || !readDate(members[kFirstCopiedAt], firstCopiedAt) ||
      !readBool(members[kPinned], entry.pinned) || !readBool(members[kIsSnippet], entry.isSnippet) ||
      !readString(members[kImageFileName], entry.imageFileName) || !readString(members[kImageHash], entry.imageHash) ||
      !readString(members[kImagePixelSize], entry.imagePixelSize) || !readString(members[kKeyword], entry.keyword) ||
      !readString(members[kSourceBundleID], entry.sourceBundleID)) {
    return std::nullopt;
  }
  if (id) {
    auto parsed = platform::Uuid::fromString(*id);
    if (!parsed) return std::nullopt;
    entry.id = *parsed;
  } else {
    entry.id = platform::Uuid::random();
  }
  if (kind) {
    auto parsed = fromRawValue<ClipboardKind>(*kind);
    if (!parsed) return std::nullopt;
    entry.kind = *parsed;
  }
  entry.text = std::move(text).value_or(std::string());
  entry.copiedAt = copiedAt.value_or(kUnixEpoch);
  entry.firstCopiedAt = firstCopiedAt.value_or(entry.copiedAt);
  const Member& copies = members[kNumberOfCopies];
  if (copies.kind != Member::Kind::absent && copies.kind != Member::Kind::null) {
    const auto count = copies.kind == Member::Kind::number ? JsonNumbers::int64(copies.number) : std::nullopt;
    if (!count) return std::nullopt;
    entry.numberOfCopies = *count;
  }
  Member& paths = members[kPaths];
  if (paths.kind != Member::Kind::absent && paths.kind != Member::Kind::null) {
    if (paths.kind != Member::Kind::strings) return std::nullopt;
    entry.paths = std::move(paths.texts);
  }
  return entry;
}

// Reads the history straight into entries, without a document tree: the tree of a long
// history is many small allocations per entry, and building and freeing them grew faster than
// the file. The rules are those of reading the parsed document: the file is an object whose
// "entries" (its last occurrence) is an array of objects; anything else fails the whole file.
class HistoryReader : public nlohmann::json_sax<Json> {
 public:
  std::optional<std::vector<ClipboardEntry>> result() {
    if (!finished_ || !entriesValid_) return std::nullopt;
    return std::move(entries_);
  }

  bool null() override { return scalar(Member::Kind::null); }
  bool boolean(bool value) override {
    if (!scalar(Member::Kind::boolean)) return false;
    if (Member* member = target()) member->boolean = value;
    return true;
  }
  bool number_integer(number_integer_t value) override { return number(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return number(Json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return number(Json(value)); }
  bool string(string_t& value) override {
    if (frames_.size() == 4 && frames_.back() == Frame::paths) {
      members_[kPaths].texts.push_back(std::move(value));
      return true;
    }
    if (!scalar(Member::Kind::string)) return false;
    if (Member* member = target()) member->text = std::move(value);
    return true;
  }
  bool binary(binary_t&) override { return scalar(Member::Kind::other); }

  bool start_object(std::size_t) override { return open(true); }
  bool start_array(std::size_t) override { return open(false); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    if (frames_.size() == 1) topKeyIsEntries_ = name == "entries";
    if (frames_.size() == 3 && frames_.back() == Frame::entry) field_ = fieldNamed(name);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  enum class Frame { top, entries, entry, paths, skipped };

  // The member a scalar at this depth fills, if any.
  Member* target() {
    if (frames_.size() == 3 && frames_.back() == Frame::entry && field_ != kUnknown) return &members_[field_];
    return nullptr;
  }

  bool scalar(Member::Kind kind) {
    if (frames_.empty()) return false;  // the file is not an object
    if (frames_.size() == 1 && topKeyIsEntries_) {
      // "entries" given as a plain value: absent when null, a wrong type otherwise.
      sawEntries_ = kind != Member::Kind::null;
      entriesValid_ = false;
    } else if (frames_.size() == 2 && frames_.back() == Frame::entries) {
      entriesValid_ = false;  // an entry that is not an object
    } else if (frames_.size() == 4 && frames_.back() == Frame::paths) {
      members_[kPaths].kind = Member::Kind::other;  // a path that is not text
      pathsBroken_ = true;
    } else if (Member* member = target()) {
      *member = Member{};
      member->kind = kind;
    }
    return true;
  }

  bool number(Json value) {
    if (!scalar(Member::Kind::number)) return false;
    if (Member* member = target()) member->number = std::move(value);
    return true;
  }

  bool open(bool object) {
    Frame frame = Frame::skipped;
    if (frames_.empty()) {
      if (!object) return false;
      frame = Frame::top;
    } else if (frames_.size() == 1 && frames_.back() == Frame::top && topKeyIsEntries_) {
      // A later "entries" replaces an earlier one, as in a parsed document.
      sawEntries_ = true;
      entriesValid_ = !object;
      entries_.clear();
      if (!object) frame = Frame::entries;
    } else if (frames_.size() == 2 && frames_.back() == Frame::entries) {
      if (object) {
        frame = Frame::entry;
        members_ = Members{};
        field_ = kUnknown;
      } else {
        entriesValid_ = false;
      }
    } else if (frames_.size() == 3 && frames_.back() == Frame::entry && field_ != kUnknown) {
      Member& member = members_[field_];
      member = Member{};
      if (!object && field_ == kPaths) {
        member.kind = Member::Kind::strings;
        pathsBroken_ = false;
        frame = Frame::paths;
      } else {
        member.kind = Member::Kind::other;
      }
    } else if (frames_.size() == 4 && frames_.back() == Frame::paths) {
      pathsBroken_ = true;  // a path that is a list or an object
    }
    frames_.push_back(frame);
    return true;
  }

  bool close() {
    if (frames_.empty()) return false;
    const Frame frame = frames_.back();
    frames_.pop_back();
    if (frame == Frame::paths && pathsBroken_) members_[kPaths].kind = Member::Kind::other;
    if (frame == Frame::entry && entriesValid_) {
      auto entry = decodeEntry(members_);
      if (entry) entries_.push_back(std::move(*entry));
      else entriesValid_ = false;
    }
    if (frame == Frame::top) {
      finished_ = true;
      entriesValid_ = entriesValid_ && sawEntries_;
    }
    return true;
  }

  std::vector<Frame> frames_;
  bool topKeyIsEntries_ = false;
  bool sawEntries_ = false;
  bool entriesValid_ = false;
  bool finished_ = false;
  bool pathsBroken_ = false;
  Field field_ = kUnknown;
  Members members_;
  std::vector<ClipboardEntry> entries_;
};

}  // namespace

std::optional<std::string> ClipboardHistoryFile::encode(const std::vector<ClipboardEntry>& entries) {
  // Written straight out, without a document tree: a history can hold megabytes of text, and
  // every change writes it all again.
  std::size_t expected = 16;
  for (const ClipboardEntry& entry : entries) {
    expected += entry.text.size() + 256;
    for (const auto& path : entry.paths) expected += path.size() + 3;
  }
  JsonWriter writer;
  writer.reserve(expected + expected / 8);
  writer.beginObject().key("entries").beginArray();
  for (const ClipboardEntry& entry : entries) encodeEntry(writer, entry);
  writer.endArray().endObject();
  return writer.finishByMoving();
}

std::optional<std::vector<ClipboardEntry>> ClipboardHistoryFile::decode(std::string_view bytes) {
  HistoryReader reader;
  if (!Json::sax_parse(bytes.begin(), bytes.end(), &reader, nlohmann::json::input_format_t::json, true, false)) {
    return std::nullopt;
  }
  return reader.result();
}

bool ClipboardFileNameLogic::isSingleComponent(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}
