/*
 * Formats keys and rectangles as console text.
 */
#include "tools/quorvel/ConsoleText.h"

#include <fmt/format.h>

namespace ConsoleText {

std::string visibleKey(const std::string& key) {
  std::string out;
  for (const char c : key) {
    if (c == '\x01') {
      out += "\u2401";
    } else {
      out += c;
    }
  }
  return out;
}

// A 300 by 40.5 rectangle at 10, 20 reads "10.0,20.0 300.0x40.5".
std::string frame(const platform::Rect& frame) {
  return fmt::format("{:.1f},{:.1f} {:.1f}x{:.1f}", frame.minX(), frame.minY(), frame.width(), frame.height());
}

}  // namespace ConsoleText
