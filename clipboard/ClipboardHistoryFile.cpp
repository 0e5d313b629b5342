#include "clipboard/ClipboardHistoryFile.h"

#include "app/JsonNumbers.h"

#include <nlohmann/json.hpp>

using Json = nlohmann::json;

namespace {

constexpr platform::Date kUnixEpoch = -978307200;

Json encodeEntry(const ClipboardEntry& entry) {
  Json object = Json::object();
  object["id"] = entry.id.uuidString();
  object["kind"] = std::string(rawValue(entry.kind));
  object["text"] = entry.text;
  object["copiedAt"] = entry.copiedAt;
  object["firstCopiedAt"] = entry.firstCopiedAt;
  object["pinned"] = entry.pinned;
  object["isSnippet"] = entry.isSnippet;
  object["numberOfCopies"] = entry.numberOfCopies;
  if (entry.imageFileName) object["imageFileName"] = *entry.imageFileName;
  if (entry.imageHash) object["imageHash"] = *entry.imageHash;
  if (entry.imagePixelSize) object["imagePixelSize"] = *entry.imagePixelSize;
  object["paths"] = entry.paths;
  if (entry.keyword) object["keyword"] = *entry.keyword;
  if (entry.sourceBundleID) object["sourceBundleID"] = *entry.sourceBundleID;
  return object;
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

std::string ClipboardHistoryFile::encode(const std::vector<ClipboardEntry>& entries) {
  Json list = Json::array();
  for (const ClipboardEntry& entry : entries) list.push_back(encodeEntry(entry));
  Json file = Json::object();
  file["entries"] = std::move(list);
  // Copied bytes that are not UTF-8 must not cost the whole history its save.
  return file.dump(-1, ' ', false, Json::error_handler_t::replace);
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
