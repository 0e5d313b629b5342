#include "usage/UsageAlerts.h"

#include "app/JsonWriter.h"

#include <nlohmann/json.hpp>

namespace usage {

namespace UsageAlerts {

std::optional<std::string> encodeLatches(const std::map<std::string, Latch>& latches) {
  JsonWriter writer;
  writer.beginObject();
  for (const auto& [id, latch] : latches) {
    writer.key(id).beginObject();
    writer.key("firedWarn").boolean(latch.firedWarn);
    writer.key("firedCritical").boolean(latch.firedCritical);
    writer.endObject();
  }
  writer.endObject();
  return writer.finish();
}

std::optional<std::map<std::string, Latch>> decodeLatches(std::string_view text) {
  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  std::map<std::string, Latch> out;
  for (const auto& [id, object] : parsed.items()) {
    if (!object.is_object()) return std::nullopt;
    const auto warn = object.find("firedWarn");
    const auto critical = object.find("firedCritical");
    if (warn == object.end() || critical == object.end() || !warn->is_boolean() || !critical->is_boolean()) {
      return std::nullopt;
    }
    out[id] = Latch{warn->get<bool>(), critical->get<bool>()};
  }
  return out;
}

}  // namespace UsageAlerts

}  // namespace usage
