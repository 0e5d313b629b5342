#pragma once

#include <string>

namespace opening {

// Another application's item on the main display's bar.
struct ForeignOnMain {
  std::string key;  // "app:" + bundle, or "app:" + item key when the owner has several
  double minX = 0;
  double maxX = 0;
  friend bool operator==(const ForeignOnMain&, const ForeignOnMain&) = default;
};

}  // namespace opening
