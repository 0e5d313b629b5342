#pragma once

#include <memory>
#include <string_view>

// Names ordered as the user's language orders them, case ignored; the launchers and quick
// search sort their lists of names with it, stably, so names that compare equal keep their order.
class LocalizedNameOrder {
 public:
  LocalizedNameOrder();
  ~LocalizedNameOrder();
  LocalizedNameOrder(const LocalizedNameOrder&) = delete;
  LocalizedNameOrder& operator=(const LocalizedNameOrder&) = delete;

  // Whether `a` orders strictly before `b`.
  bool less(std::string_view a, std::string_view b) const;

 private:
  struct Collation;
  std::unique_ptr<Collation> collation_;
};
