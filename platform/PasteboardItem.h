#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// What one dragged or written pasteboard item carries: data by type, in the order offered.
struct PasteboardItem {
  std::vector<std::pair<std::string, std::string>> data;

  void set(std::string type, std::string bytes) { data.emplace_back(std::move(type), std::move(bytes)); }
  // The bytes of a type, or null when the item does not offer it.
  const std::string* find(const std::string& type) const {
    for (const auto& [offered, bytes] : data) {
      if (offered == type) return &bytes;
    }
    return nullptr;
  }
  friend bool operator==(const PasteboardItem&, const PasteboardItem&) = default;
};

// The absolute file URL of a path, with every byte outside the path-safe set percent-encoded.
std::string fileURLString(std::string_view path);

}  // namespace platform
