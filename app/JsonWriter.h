#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Compact JSON text as the system's standard encoder writes it: no white space between
// tokens, slashes escaped as "\/", whole reals without a fraction and other reals in their
// shortest round-trip form. A string that is not UTF-8 or a real that is not finite cannot be
// encoded, and then `finish` gives nothing.
class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  // The next member's name; only inside an object.
  JsonWriter& key(std::string_view name);
  JsonWriter& string(std::string_view value);
  JsonWriter& real(double value);
  JsonWriter& integer(std::int64_t value);
  JsonWriter& boolean(bool value);

  [[nodiscard]] std::optional<std::string> finish() const;
  // For large documents: room for the expected size up front, and the text moved out at the end.
  void reserve(std::size_t bytes) { out_.reserve(bytes); }
  [[nodiscard]] std::optional<std::string> finishByMoving();

 private:
  void beforeValue();
  void writeString(std::string_view value);

  std::string out_;
  // One entry per open container: whether it already holds a member.
  std::vector<bool> hasMember_;
  bool afterKey_ = false;
  bool failed_ = false;
};
