#include "usage/CopilotUsageItem.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace usage {

namespace {

using Json = nlohmann::json;

// A JSON null counts as a missing key.
const Json* present(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

bool readText(const Json& object, const char* key, std::string& out) {
  const Json* value = present(object, key);
  if (!value) return true;
  if (!value->is_string()) return false;
  out = value->get<std::string>();
  return true;
}

bool readNumber(const Json& object, const char* key, double& out) {
  const Json* value = present(object, key);
  if (!value) return true;
  if (!value->is_number()) return false;
  out = value->get<double>();
  return std::isfinite(out);
}

std::optional<CopilotUsageItem> readItem(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  CopilotUsageItem item;
  const bool ok = readText(object, "product", item.product) && readText(object, "sku", item.sku) &&
                  readText(object, "model", item.model) && readText(object, "unitType", item.unitType) &&
                  readNumber(object, "pricePerUnit", item.pricePerUnit) &&
                  readNumber(object, "grossQuantity", item.grossQuantity) &&
                  readNumber(object, "grossAmount", item.grossAmount) &&
                  readNumber(object, "discountQuantity", item.discountQuantity) &&
                  readNumber(object, "discountAmount", item.discountAmount) &&
                  readNumber(object, "netQuantity", item.netQuantity) && readNumber(object, "netAmount", item.netAmount);
  if (!ok) return std::nullopt;
  return item;
}

}  // namespace

std::optional<CopilotUsageResponse> CopilotUsageResponse::fromJSON(std::string_view text) {
  // Amounts beyond a double's range fail the parse itself, so they make the report unreadable.
  const Json root = Json::parse(text, nullptr, false);
  if (!root.is_object()) return std::nullopt;
  CopilotUsageResponse response;
  const Json* items = present(root, "usageItems");
  if (!items) return response;
  if (!items->is_array()) return std::nullopt;
  for (const Json& entry : *items) {
    auto item = readItem(entry);
    if (!item) return std::nullopt;
    response.usageItems.push_back(std::move(*item));
  }
  return response;
}

std::string CopilotUsageResponse::toJSON() const {
  Json items = Json::array();
  for (const CopilotUsageItem& item : usageItems) {
    items.push_back(Json{{"product", item.product},
                         {"sku", item.sku},
                         {"model", item.model},
                         {"unitType", item.unitType},
                         {"pricePerUnit", item.pricePerUnit},
                         {"grossQuantity", item.grossQuantity},
                         {"grossAmount", item.grossAmount},
                         {"discountQuantity", item.discountQuantity},
                         {"discountAmount", item.discountAmount},
                         {"netQuantity", item.netQuantity},
                         {"netAmount", item.netAmount}});
  }
  // Text that is not UTF-8 is replaced rather than failing the whole report.
  return Json{{"usageItems", std::move(items)}}.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace usage
