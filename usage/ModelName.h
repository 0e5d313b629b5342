#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace usage {

// The model id of a usage entry, or none. Names are interned: every entry naming the same
// model points at one shared copy, so entries copy as plain bytes and compare by address.
// It reads like the std::optional<std::string> it stands for, and converts to one by
// reference, without a copy.
class ModelName {
 public:
  ModelName() = default;
  ModelName(std::nullopt_t) {}
  ModelName(std::string_view name);
  ModelName(const char* name) : ModelName(std::string_view(name)) {}
  ModelName(const std::string& name) : ModelName(std::string_view(name)) {}
  ModelName(const std::optional<std::string>& name);

  [[nodiscard]] bool has_value() const { return value_->has_value(); }
  explicit operator bool() const { return has_value(); }
  const std::string& operator*() const { return **value_; }
  const std::string* operator->() const { return &**value_; }
  [[nodiscard]] const std::string& value() const { return value_->value(); }
  [[nodiscard]] std::string value_or(std::string_view fallback) const {
    return has_value() ? **value_ : std::string(fallback);
  }
  operator const std::optional<std::string>&() const { return *value_; }

  // One copy per distinct name, so equal names share an address.
  friend bool operator==(ModelName a, ModelName b) { return a.value_ == b.value_; }
  friend std::strong_ordering operator<=>(ModelName a, ModelName b) { return *a.value_ <=> *b.value_; }
  friend bool operator==(ModelName a, std::nullopt_t) { return !a.has_value(); }
  friend bool operator==(ModelName a, std::string_view b) { return a.has_value() && **a.value_ == b; }
  friend bool operator==(ModelName a, const char* b) { return a == std::string_view(b); }
  friend bool operator==(ModelName a, const std::string& b) { return a == std::string_view(b); }
  friend bool operator==(ModelName a, const std::optional<std::string>& b) { return *a.value_ == b; }

 private:
  static const std::optional<std::string> kNone;
  const std::optional<std::string>* value_ = &kNone;
};

}  // namespace usage
