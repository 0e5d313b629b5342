#include "expansion/TextExpansion.h"

#include "app/JsonWriter.h"

#include <nlohmann/json.hpp>

namespace TextExpansion {

std::optional<std::string> Snippet::encodeList(const std::vector<Snippet>& snippets) {
  JsonWriter writer;
  writer.beginArray();
  for (const auto& snippet : snippets) {
    writer.beginObject();
    writer.key("id").string(snippet.id.uuidString());
    writer.key("keyword").string(snippet.keyword);
    writer.key("text").string(snippet.text);
    writer.endObject();
  }
  writer.endArray();
  return writer.finish();
}

std::optional<std::vector<Snippet>> Snippet::decodeList(std::string_view text) {
  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_array()) return std::nullopt;
  std::vector<Snippet> out;
  out.reserve(parsed.size());
  for (const auto& object : parsed) {
    if (!object.is_object()) return std::nullopt;
    const auto id = object.find("id");
    const auto keyword = object.find("keyword");
    const auto body = object.find("text");
    if (id == object.end() || keyword == object.end() || body == object.end()) return std::nullopt;
    if (!id->is_string() || !keyword->is_string() || !body->is_string()) return std::nullopt;
    auto uuid = platform::Uuid::fromString(id->get<std::string>());
    if (!uuid) return std::nullopt;
    out.push_back(Snippet{*uuid, keyword->get<std::string>(), body->get<std::string>()});
  }
  return out;
}

}  // namespace TextExpansion
