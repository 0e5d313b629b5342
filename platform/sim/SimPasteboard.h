#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// What the simulated general pasteboard holds: data by type, as other applications put it
// there. Tests write it; the platform's Pasteboard reads it.
class PasteboardWorld {
 public:
  static PasteboardWorld& shared();

  // Empty.
  void reset() { items_.clear(); }
  // Replaces the contents with one text of the type.
  void setString(std::string text, std::string type = "public.utf8-plain-text") {
    items_.clear();
    items_.emplace(std::move(type), std::move(text));
  }
  std::optional<std::string> string(std::string_view type) const {
    const auto found = items_.find(type);
    if (found == items_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::string, std::string, std::less<>> items_;
};

}  // namespace sim
