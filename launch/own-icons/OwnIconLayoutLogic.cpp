/*
 * Turns icons, screens and stored values into texts and lists that can be compared, stored or
 * logged. The learning code compares arrangementSignature results to notice a moved icon, and
 * takes from rightOfChevron the layout it may store. Nothing here reads the bar or the defaults;
 * the caller passes everything in.
 */
#include "launch/own-icons/OwnIconLayoutLogic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace OwnIconLayoutLogic {

namespace {

constexpr double kGapPt = 12;
// A foreign item this far left of the chevron still counts as right of it.
constexpr double kChevronSlackPt = 1;

// Plain digits (with a sign) need a fraction; exponents, "inf" and "nan" are left as they are.
bool needsFraction(std::string_view text) {
  // No character outside the set means a whole number: "2" gets a fraction, while "2.5" and
  // "1e+30" stay as they are.
  return text.find_first_not_of("-0123456789") == std::string_view::npos;
}

}  // namespace

std::vector<std::string> arrangementSignature(const std::vector<OwnIconRehomePlan::Icon>& icons) {
  std::vector<OwnIconRehomePlan::Icon> sorted = icons;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.minX < b.minX; });
  std::vector<std::string> signature;
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    // Icons a at 100 to 120, b at 130 to 150 and c at 170 to 190 give "a," and "b|", the gaps
    // being 10 and 20. A gap of exactly 12 still gives ",".
    const bool apart = sorted[i].minX - sorted[i - 1].maxX > kGapPt;
    signature.push_back(sorted[i - 1].id + (apart ? "|" : ","));
  }
  return signature;
}

std::string number(double value) {
  char buffer[64];
  // to_chars does not end the text with a zero byte, so the length has to come from result.ptr.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, result.ptr);
  if (needsFraction(text)) text += ".0";
  return text;
}

std::string screenSignature(const std::vector<ScreenFacts>& screens) {
  std::string signature;
  for (const ScreenFacts& screen : screens) {
    if (!signature.empty()) signature += '|';
    signature += std::to_string(screen.number.value_or(0)) + ':' + number(screen.x) + ',' + number(screen.y) + ',' +
                 number(screen.width) + ',' + number(screen.height) + '@' + number(screen.scale) + '^' +
                 number(screen.topInset);
  }
  return signature;
}

std::optional<std::vector<std::string>> rightOfChevron(const std::vector<OwnIconRehomePlan::Icon>& icons,
                                                       const std::vector<ForeignItem>& foreign) {
  const auto chevron =
      std::find_if(icons.begin(), icons.end(), [](const auto& icon) { return icon.id == kControlID; });
  if (chevron == icons.end()) return std::nullopt;
  const double from = chevron->minX - kChevronSlackPt;
  struct Named {
    std::string name;
    double x;
  };
  std::vector<Named> named;
  // All our icons go in, whichever side of the chevron they stand on, and they go in first so the
  // stable sort keeps them ahead at an equal x.
  for (const auto& icon : icons) named.push_back({icon.id, icon.minX});
  for (const auto& item : foreign) {
    // With the chevron at 500 a foreign item at 499 is taken and one at 498.5 is not.
    if (item.minX >= from) named.push_back({item.key, item.minX});
  }
  std::stable_sort(named.begin(), named.end(), [](const Named& a, const Named& b) { return a.x < b.x; });
  std::vector<std::string> layout;
  for (auto& entry : named) layout.push_back(std::move(entry.name));
  return layout;
}

std::optional<std::vector<std::string>> storedStringList(const std::optional<platform::Value>& stored) {
  const auto* array = stored ? stored->as<platform::ValueArray>() : nullptr;
  if (!array) return std::nullopt;
  std::vector<std::string> list;
  for (const auto& element : *array) {
    const auto* text = element.as<std::string>();
    // One wrong element rejects the whole list; a shortened list would pass for a real order.
    if (!text) return std::nullopt;
    list.push_back(*text);
  }
  return list;
}

std::vector<std::string> stringList(const std::optional<platform::Value>& stored) {
  return storedStringList(stored).value_or(std::vector<std::string>{});
}

std::string quotedList(const std::vector<std::string>& items) {
  std::string text = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ", ";
    text += '"';
    // Unsigned, so that bytes of UTF-8 text from 0x80 up do not turn negative and get escaped as
    // control characters; they are copied unchanged.
    for (const unsigned char c : items[i]) {
      switch (c) {
        case '"': text += "\\\""; break;
        case '\\': text += "\\\\"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        case '\t': text += "\\t"; break;
        default:
          if (c < 0x20 || c == 0x7f) {
            char escaped[16];
            std::snprintf(escaped, sizeof escaped, "\\u{%x}", c);
            text += escaped;
          } else {
            text += static_cast<char>(c);
          }
      }
    }
    text += '"';
  }
  return text + "]";
}

}  // namespace OwnIconLayoutLogic
