#include "launchers/AppLaunchStat.h"

#include "app/JsonNumbers.h"
#include "app/JsonWriter.h"

#include <cmath>
#include <nlohmann/json.hpp>

std::optional<std::string> AppLaunchStat::encodeTable(const std::map<std::string, AppLaunchStat>& table) {
  JsonWriter writer;
  writer.beginObject();
  for (const auto& [name, stat] : table) {
    writer.key(name).beginObject();
    writer.key("count").integer(stat.count);
    writer.key("lastLaunched").real(stat.lastLaunched);
    writer.endObject();
  }
  writer.endObject();
  return writer.finish();
}

std::optional<std::map<std::string, AppLaunchStat>> AppLaunchStat::decodeTable(std::string_view text) {
  const auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_object()) return std::nullopt;
  std::map<std::string, AppLaunchStat> out;
  for (const auto& [name, object] : parsed.items()) {
    if (!object.is_object()) return std::nullopt;
    const auto count = object.find("count");
    const auto last = object.find("lastLaunched");
    if (count == object.end() || last == object.end() || !last->is_number()) return std::nullopt;
    auto countValue = JsonNumbers::int64(*count);
    if (!countValue) return std::nullopt;
    out[name] = AppLaunchStat{*countValue, last->get<double>()};
  }
  return out;
}
