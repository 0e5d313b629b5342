#include "menu-bar/sweep/DodiRerSweepText.h"

#include <fmt/format.h>

namespace DodiRerSweepText {

std::string number(double value) { return fmt::format("{:.1f}", value); }

std::string frame(const std::optional<platform::Rect>& frame) {
  if (!frame) return "NONE";
  return number(frame->minX()) + ".." + number(frame->maxX());
}

std::string quotedList(const std::vector<double>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", \"" : "\"") + number(values[i]) + "\"";
  return out + "]";
}

std::string plainList(const std::vector<double>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + number(values[i]);
  return out + "]";
}

}  // namespace DodiRerSweepText
