#include "clipboard/ClipboardHistoryFile.h"

#include "app/JsonNumbers.h"
#include "app/JsonWriter.h"
#include "app/UnicodeText.h"

#include <nlohmann/json.hpp>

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

// A member that is missing or null reads as absent; `false` means it is there with a wrong type.
const Json* member(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

bool readString(const Json& object, const char* name, std::optional<std::string>& out) {
  const Json* value = member(object, name);
  if (!value) return true;
  if (!value->is_string()) return false;
  out = value->get<std::string>();
  return true;
}

bool readDate(const Json& object, const char* name, std::optional<platform::Date>& out) {
  const Json* value = member(object, name);
  if (!value) return true;
  if (!value->is_number()) return false;
  out = value->get<double>();
  return true;
}

bool readBool(const Json& object, const char* name, bool& out) {
  const Json* value = member(object, name);
  if (!value) return true;
  if (!value->is_boolean()) return false;
  out = value->get<bool>();
  return true;
}

std::optional<ClipboardEntry> decodeEntry(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  ClipboardEntry entry;
  std::optional<std::string> id;
  std::optional<std::string> kind;
  std::optional<std::string> text;
  std::optional<platform::Date> copiedAt;
  std::optional<platform::Date> firstCopiedAt;
  if (!readString(object, "id", id) || !readString(object, "kind", kind) || !readString(object, "text", text) ||
      !readDate(object, "copiedAt", copiedAt) || !readDate(object, "firstCopiedAt", firstCopiedAt) ||
      !readBool(object, "pinned", entry.pinned) || !readBool(object, "isSnippet", entry.isSnippet) ||
      !readString(object, "imageFileName", entry.imageFileName) || !readString(object, "imageHash", entry.imageHash) ||
      !readString(object, "imagePixelSize", entry.imagePixelSize) || !readString(object, "keyword", entry.keyword) ||
      !readString(object, "sourceBundleID", entry.sourceBundleID)) {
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
  entry.text = text.value_or(std::string());
  entry.copiedAt = copiedAt.value_or(kUnixEpoch);
  entry.firstCopiedAt = firstCopiedAt.value_or(entry.copiedAt);
  if (const Json* copies = member(object, "numberOfCopies")) {
    const auto count = JsonNumbers::int64(*copies);
    if (!count) return std::nullopt;
    entry.numberOfCopies = *count;
  }
  if (const Json* paths = member(object, "paths")) {
    if (!paths->is_array()) return std::nullopt;
    for (const Json& path : *paths) {
      if (!path.is_string()) return std::nullopt;
      entry.paths.push_back(path.get<std::string>());
    }
  }
  return entry;
}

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
  const Json file = Json::parse(bytes, nullptr, false);
  if (file.is_discarded() || !file.is_object()) return std::nullopt;
  const Json* list = member(file, "entries");
  if (!list || !list->is_array()) return std::nullopt;
  std::vector<ClipboardEntry> entries;
  entries.reserve(list->size());
  for (const Json& object : *list) {
    auto entry = decodeEntry(object);
    if (!entry) return std::nullopt;
    entries.push_back(std::move(*entry));
  }
  return entries;
}

bool ClipboardFileNameLogic::isSingleComponent(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}
