#include "menu-bar/cover/WallpaperStoreSignature.h"

#include "app/UnicodeText.h"
#include "platform/Base64.h"
#include "platform/PropertyList.h"
#include "platform/posix/Sha256.h"

#include <plist/plist.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <vector>

namespace WallpaperStoreSignature {

namespace {

// Deeper nesting than any real store is taken as not a property list, so the recursion stays bounded.
constexpr int kMaxDepth = 256;

std::string sortKey(const std::string& key) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return key;
  const icu::UnicodeString normal = nfc->normalize(icu::UnicodeString::fromUTF8(key), status);
  if (U_FAILURE(status)) return key;
  std::string out;
  normal.toUTF8String(out);
  return out;
}

std::string numberText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

bool write(plist_t node, std::string& out, int depth) {
  if (depth > kMaxDepth) return false;
  switch (plist_get_node_type(node)) {
    case PLIST_DATE:
      out += 'D';
      return true;
    case PLIST_DICT: {
      std::vector<std::pair<std::string, plist_t>> entries;
      plist_dict_iter iter = nullptr;
      plist_dict_new_iter(node, &iter);
      for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, iter, &key, &value);
        if (!key) break;
        entries.emplace_back(key, value);
        std::free(key);
      }
      std::free(iter);
      std::vector<std::pair<std::string, std::size_t>> order;
      order.reserve(entries.size());
      for (std::size_t i = 0; i < entries.size(); ++i) order.emplace_back(sortKey(entries[i].first), i);
      std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      out += '{';
      for (const auto& [_, index] : order) {
        const auto& [key, value] = entries[index];
        out += std::to_string(UnicodeText::characterCount(key));
        out += ':';
        out += key;
        out += '=';
        if (!write(value, out, depth + 1)) return false;
        out += ';';
      }
      out += '}';
      return true;
    }
    case PLIST_ARRAY: {
      out += '[';
      const uint32_t n = plist_array_get_size(node);
      for (uint32_t i = 0; i < n; ++i) {
        if (!write(plist_array_get_item(node, i), out, depth + 1)) return false;
        out += ',';
      }
      out += ']';
      return true;
    }
    case PLIST_DATA: {
      char* data = nullptr;
      uint64_t length = 0;
      plist_get_data_val(node, &data, &length);
      const std::string_view bytes(data ? data : "", data ? length : 0);
      out += 'B';
      out += std::to_string(bytes.size());
      out += ':';
      out += platform::base64Encode(bytes);
      std::free(data);
      return true;
    }
    case PLIST_STRING: {
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      const std::string_view view(text ? text : "", text ? length : 0);
      out += 'S';
      out += std::to_string(UnicodeText::characterCount(view));
      out += ':';
      out += view;
      return true;
    }
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      out += value ? "N1" : "N0";
      return true;
    }
    case PLIST_UINT: {
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      // The store keeps integers signed; the reader hands them over as their two's-complement bits.
      out += 'N';
      out += std::to_string(static_cast<int64_t>(value));
      return true;
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      out += 'N';
      out += numberText(value);
      return true;
    }
    default:
      out += '?';
      return true;
  }
}

}  // namespace

std::optional<std::string> canonicalText(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::nullopt;
  // The parser and its free recurse per level: deep or oversized input never reaches them.
  if (!platform::PropertyList::isWithinLimits(bytes)) return std::nullopt;
  plist_t root = nullptr;
  plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
  if (!root) return std::nullopt;
  std::unique_ptr<void, void (*)(plist_t)> owner(root, plist_free);
  std::string text;
  if (!write(root, text, 0)) return std::nullopt;
  return text;
}

std::optional<std::string> signature(std::span<const std::uint8_t> bytes) {
  const auto text = canonicalText(bytes);
  if (!text) return std::nullopt;
  return posix::sha256Hex(*text);
}

}  // namespace WallpaperStoreSignature
