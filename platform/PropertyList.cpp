#include "platform/PropertyList.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <plist/plist.h>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
namespace {

using Bytes8 = std::span<const std::uint8_t>;

constexpr std::string_view kBinaryMagic = "bplist00";
constexpr std::size_t kTrailerBytes = 32;

std::uint64_t bigEndian(const std::uint8_t* at, std::size_t width) {
  std::uint64_t out = 0;
  for (std::size_t i = 0; i < width; ++i) out = (out << 8) | at[i];
  return out;
}

bool isBinary(Bytes8 bytes) {
  return bytes.size() >= kBinaryMagic.size() && std::memcmp(bytes.data(), kBinaryMagic.data(), kBinaryMagic.size()) == 0;
}

// The binary format's object table, read just far enough to follow container references.
class BinaryTable {
 public:
  static std::expected<BinaryTable, PropertyList::Error> open(Bytes8 bytes) {
    using E = PropertyList::Error;
    if (bytes.size() < kBinaryMagic.size() + kTrailerBytes) return std::unexpected(E::notAPropertyList);
    const std::uint8_t* trailer = bytes.data() + bytes.size() - kTrailerBytes;
    BinaryTable table(bytes);
    table.offsetWidth_ = trailer[6];
    table.refWidth_ = trailer[7];
    table.objectCount_ = bigEndian(trailer + 8, 8);
    table.top_ = bigEndian(trailer + 16, 8);
    table.tableStart_ = bigEndian(trailer + 24, 8);
    const std::uint64_t end = bytes.size() - kTrailerBytes;
    const bool widthsValid = table.offsetWidth_ >= 1 && table.offsetWidth_ <= 8 && table.refWidth_ >= 1 && table.refWidth_ <= 8;
    if (!widthsValid || table.objectCount_ == 0 || table.top_ >= table.objectCount_) return std::unexpected(E::notAPropertyList);
    if (table.tableStart_ < kBinaryMagic.size() || table.tableStart_ > end) return std::unexpected(E::notAPropertyList);
    if (table.objectCount_ > (end - table.tableStart_) / table.offsetWidth_) return std::unexpected(E::notAPropertyList);
    return table;
  }

  std::uint64_t objectCount() const { return objectCount_; }
  std::uint64_t top() const { return top_; }

  enum class Kind { broken, scalar, container };
  // A container's references (keys and values for a dictionary) go to `out`. Broken when the
  // object runs outside the file.
  Kind children(std::uint64_t object, std::vector<std::uint64_t>& out) const {
    out.clear();
    const std::uint64_t offset = bigEndian(bytes_.data() + tableStart_ + object * offsetWidth_, offsetWidth_);
    if (offset < kBinaryMagic.size() || offset >= tableStart_) return Kind::broken;
    const std::uint8_t marker = bytes_[offset];
    const int kind = marker >> 4;
    const bool isArrayOrSet = kind == 0xA || kind == 0xC;
    const bool isDictionary = kind == 0xD;
    if (!isArrayOrSet && !isDictionary) return Kind::scalar;
    std::uint64_t position = offset + 1;
    std::uint64_t count = marker & 0x0F;
    if (count == 0x0F) {
      if (position >= tableStart_) return Kind::broken;
      const std::uint8_t countMarker = bytes_[position];
      if ((countMarker >> 4) != 0x1 || (countMarker & 0x0F) > 3) return Kind::broken;
      const std::size_t width = std::size_t{1} << (countMarker & 0x0F);
      if (position + 1 + width > tableStart_) return Kind::broken;
      count = bigEndian(bytes_.data() + position + 1, width);
      position += 1 + width;
    }
    const std::uint64_t refs = isDictionary ? 2 * count : count;
    if (count > tableStart_ || refs > (tableStart_ - position) / refWidth_) return Kind::broken;
    out.reserve(refs);
    for (std::uint64_t i = 0; i < refs; ++i) {
      const std::uint64_t ref = bigEndian(bytes_.data() + position + i * refWidth_, refWidth_);
      if (ref >= objectCount_) return Kind::broken;
      out.push_back(ref);
    }
    return Kind::container;
  }

 private:
  explicit BinaryTable(Bytes8 bytes) : bytes_(bytes) {}
  Bytes8 bytes_;
  std::uint64_t offsetWidth_ = 0;
  std::uint64_t refWidth_ = 0;
  std::uint64_t objectCount_ = 0;
  std::uint64_t top_ = 0;
  std::uint64_t tableStart_ = 0;
};

// Depth first with an explicit stack, each object measured once; a reference back into the
// path being walked is a loop, which no parser should be asked to follow. The parser copies an
// object for every reference to it, so what it would build is counted too: a few hundred
// bytes of shared references can expand to billions of nodes.
std::expected<void, PropertyList::Error> binaryWithinLimits(Bytes8 bytes, int maxDepth, std::uint64_t maxNodes) {
  using E = PropertyList::Error;
  auto table = BinaryTable::open(bytes);
  if (!table) return std::unexpected(table.error());
  constexpr std::int16_t kUnseen = -1;
  constexpr std::int16_t kOnPath = -2;
  std::vector<std::int16_t> depth(table->objectCount(), kUnseen);  // containers' levels, 0 for scalars
  std::vector<std::uint32_t> nodes(table->objectCount(), 0);      // what the parser would build
  struct Frame {
    std::uint64_t object;
    std::vector<std::uint64_t> children;
    std::size_t next = 0;
    int deepest = 0;
    std::uint64_t nodes = 1;
  };
  std::vector<Frame> path;
  std::vector<std::uint64_t> scratch;
  auto enter = [&](std::uint64_t object) -> std::expected<void, E> {
    const auto kind = table->children(object, scratch);
    if (kind == BinaryTable::Kind::broken) return std::unexpected(E::notAPropertyList);
    if (kind == BinaryTable::Kind::scalar) {
      depth[object] = 0;
      nodes[object] = 1;
      return {};
    }
    if (static_cast<int>(path.size()) >= maxDepth) return std::unexpected(E::tooDeep);
    depth[object] = kOnPath;
    path.push_back(Frame{object, scratch});
    return {};
  };
  if (auto entered = enter(table->top()); !entered) return entered;
  while (!path.empty()) {
    Frame& frame = path.back();
    if (frame.next == frame.children.size()) {
      const int level = frame.deepest + 1;
      const std::uint64_t built = frame.nodes;
      depth[frame.object] = static_cast<std::int16_t>(level);
      nodes[frame.object] = static_cast<std::uint32_t>(built);
      path.pop_back();
      if (!path.empty()) {
        path.back().deepest = std::max(path.back().deepest, level);
        path.back().nodes += built;
        if (path.back().nodes > maxNodes) return std::unexpected(E::tooLarge);
      }
      continue;
    }
    const std::uint64_t child = frame.children[frame.next++];
    if (depth[child] == kOnPath) return std::unexpected(E::tooDeep);
    if (depth[child] == kUnseen) {
      if (auto entered = enter(child); !entered) return entered;
      if (depth[child] != 0) continue;  // a container: measured when its walk ends
    }
    frame.deepest = std::max(frame.deepest, static_cast<int>(depth[child]));
    frame.nodes += nodes[child];
    if (frame.nodes > maxNodes) return std::unexpected(E::tooLarge);
  }
  return {};
}

bool startsWith(std::string_view text, std::size_t at, std::string_view prefix) {
  return text.size() - at >= prefix.size() && text.compare(at, prefix.size(), prefix) == 0;
}

// Counts element nesting in XML text without building anything: comments, CDATA, processing
// instructions and the DOCTYPE are skipped; quoted attribute values may hold '>'.
std::expected<void, PropertyList::Error> xmlWithinDepth(std::string_view text, int maxElementDepth) {
  int depth = 0;
  std::size_t at = 0;
  auto skipPast = [&](std::string_view end, std::size_t from) {
    const std::size_t found = text.find(end, from);
    at = found == std::string_view::npos ? text.size() : found + end.size();
  };
  while ((at = text.find('<', at)) != std::string_view::npos) {
    if (startsWith(text, at, "<!--")) {
      skipPast("-->", at + 4);
    } else if (startsWith(text, at, "<![CDATA[")) {
      skipPast("]]>", at + 9);
    } else if (startsWith(text, at, "<?")) {
      skipPast("?>", at + 2);
    } else if (startsWith(text, at, "<!")) {
      int brackets = 0;  // an internal subset may hold '>'
      for (++at; at < text.size(); ++at) {
        if (text[at] == '[') ++brackets;
        if (text[at] == ']' && brackets > 0) --brackets;
        if (text[at] == '>' && brackets == 0) break;
      }
      ++at;
    } else if (startsWith(text, at, "</")) {
      if (depth > 0) --depth;
      skipPast(">", at + 2);
    } else {
      char quote = 0;
      std::size_t end = at + 1;
      for (; end < text.size(); ++end) {
        const char c = text[end];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      const bool selfClosing = end < text.size() && text[end - 1] == '/';
      if (!selfClosing && ++depth > maxElementDepth) return std::unexpected(PropertyList::Error::tooDeep);
      at = end + 1;
    }
    if (at >= text.size()) break;
  }
  return {};
}

struct NodeFree {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, NodeFree>;

std::expected<Value, PropertyList::Error> toValue(plist_t node);

std::expected<Value, PropertyList::Error> dictionaryToValue(plist_t node) {
  ValueDictionary out;
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(node, &iter);
  std::unique_ptr<void, decltype(&std::free)> iterOwner(iter, &std::free);
  for (;;) {
    char* key = nullptr;
    plist_t item = nullptr;
    plist_dict_next_item(node, iter, &key, &item);
    if (!key) break;
    std::string name(key);
    std::free(key);
    auto value = toValue(item);
    if (!value) return value;
    out.emplace(std::move(name), std::move(*value));
  }
  return Value(std::move(out));
}

std::expected<Value, PropertyList::Error> toValue(plist_t node) {
  using E = PropertyList::Error;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return Value(value != 0);
    }
    case PLIST_UINT: {
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      // Stored signed; the reader hands them over as their two's-complement bits.
      return Value(static_cast<std::int64_t>(value));
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return Value(value);
    }
    case PLIST_STRING: {
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      return Value(std::string(text ? text : "", text ? length : 0));
    }
    case PLIST_DATA: {
      uint64_t length = 0;
      const char* data = plist_get_data_ptr(node, &length);
      const auto* first = reinterpret_cast<const std::uint8_t*>(data);
      return Value(data ? Bytes(first, first + length) : Bytes{});
    }
    case PLIST_DATE: {
      int32_t seconds = 0;
      int32_t micros = 0;
      plist_get_date_val(node, &seconds, &micros);
      return Value(DateValue{static_cast<double>(seconds) + static_cast<double>(micros) / 1e6});
    }
    case PLIST_UID: {
      uint64_t value = 0;
      plist_get_uid_val(node, &value);
      return Value(ValueDictionary{{"CF$UID", Value(static_cast<std::int64_t>(value))}});
    }
    case PLIST_ARRAY: {
      ValueArray out;
      const uint32_t count = plist_array_get_size(node);
      out.reserve(count);
      for (uint32_t i = 0; i < count; ++i) {
        auto value = toValue(plist_array_get_item(node, i));
        if (!value) return value;
        out.push_back(std::move(*value));
      }
      return Value(std::move(out));
    }
    case PLIST_DICT:
      return dictionaryToValue(node);
    default:
      return std::unexpected(E::unsupported);
  }
}

bool hasNul(const std::string& text) { return text.find('\0') != std::string::npos; }

// Depth is checked by the caller, so the recursion is bounded.
std::expected<Node, PropertyList::Error> toNode(const Value& value) {
  using E = PropertyList::Error;
  return std::visit(
      [](const auto& v) -> std::expected<Node, E> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, bool>) {
          return Node(plist_new_bool(v ? 1 : 0));
        } else if constexpr (std::is_same_v<T, std::int64_t>) {
          return Node(plist_new_uint(static_cast<uint64_t>(v)));
        } else if constexpr (std::is_same_v<T, double>) {
          return Node(plist_new_real(v));
        } else if constexpr (std::is_same_v<T, std::string>) {
          if (hasNul(v)) return std::unexpected(E::unsupported);
          return Node(plist_new_string(v.c_str()));
        } else if constexpr (std::is_same_v<T, Bytes>) {
          return Node(plist_new_data(reinterpret_cast<const char*>(v.data()), v.size()));
        } else if constexpr (std::is_same_v<T, DateValue>) {
          const double whole = std::floor(v.seconds);
          const bool fits = std::isfinite(v.seconds) && whole >= std::numeric_limits<int32_t>::min() &&
                            whole <= std::numeric_limits<int32_t>::max();
          if (!fits) return std::unexpected(E::unsupported);
          const auto micros = static_cast<int32_t>(std::lround((v.seconds - whole) * 1e6));
          return Node(plist_new_date(static_cast<int32_t>(whole), std::min(micros, 999999)));
        } else if constexpr (std::is_same_v<T, ValueArray>) {
          Node out(plist_new_array());
          for (const auto& item : v) {
            auto child = toNode(item);
            if (!child) return child;
            plist_array_append_item(out.get(), child->release());
          }
          return out;
        } else {
          Node out(plist_new_dict());
          for (const auto& [key, item] : v) {
            if (hasNul(key)) return std::unexpected(E::unsupported);
            auto child = toNode(item);
            if (!child) return child;
            plist_dict_set_item(out.get(), key.c_str(), child->release());
          }
          return out;
        }
      },
      value.storage());
}

}  // namespace

std::string PropertyList::description(Error error) {
  switch (error) {
    case Error::tooLarge:
      return "the property list is too large";
    case Error::tooDeep:
      return "the property list nests too deeply";
    case Error::notAPropertyList:
      return "not a property list";
    case Error::unsupported:
      return "the property list holds a kind that cannot be kept";
  }
  return "not a property list";
}

std::expected<void, PropertyList::Error> PropertyList::isWithinLimits(std::span<const std::uint8_t> bytes) {
  if (bytes.size() > kMaxBytes) return std::unexpected(Error::tooLarge);
  if (isBinary(bytes)) return binaryWithinLimits(bytes, kMaxDepth, kMaxNodes);
  // The <plist> element and a leaf element such as <string> sit around the containers.
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return xmlWithinDepth(text, kMaxDepth + 2);
}

std::expected<Value, PropertyList::Error> PropertyList::parse(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::unexpected(Error::notAPropertyList);
  if (auto within = isWithinLimits(bytes); !within) return std::unexpected(within.error());
  plist_t root = nullptr;
  plist_from_memory(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()), &root);
  if (!root) return std::unexpected(Error::notAPropertyList);
  const Node owner(root);
  return toValue(root);
}

std::expected<Value, PropertyList::Error> PropertyList::parse(const std::string& bytes) {
  return parse(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::expected<std::string, PropertyList::Error> PropertyList::write(const Value& value, Format format) {
  if (!value.isWithinDepth(kMaxDepth)) return std::unexpected(Error::tooDeep);
  auto node = toNode(value);
  if (!node) return std::unexpected(node.error());
  char* buffer = nullptr;
  uint32_t length = 0;
  if (format == Format::binary) {
    plist_to_bin(node->get(), &buffer, &length);
  } else {
    plist_to_xml(node->get(), &buffer, &length);
  }
  if (!buffer) return std::unexpected(Error::notAPropertyList);
  std::string out(buffer, length);
  if (format == Format::binary) {
    plist_to_bin_free(buffer);
  } else {
    plist_to_xml_free(buffer);
  }
  return out;
}

}  // namespace platform
