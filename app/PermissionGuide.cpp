/*
 * Builds the sentences that lead the user to a Privacy & Security page. Three names are joined
 * into a path, and the steps wrap that path in an instruction. Automation has its own wording
 * because its switch belongs to a target application, Notes or Finder. Only the accessibility
 * title depends on `macOS27`.
 */
#include "app/PermissionGuide.h"

#include <array>
#include <string_view>

namespace PermissionGuide {
namespace {

std::string_view title(Page page, bool macOS27) {
  switch (page) {
    case Page::accessibility: return macOS27 ? "Device Control and Data Access" : "Accessibility";
    case Page::inputMonitoring: return "Input Monitoring";
    case Page::automation: return "Automation";
    case Page::screenRecording: return "Screen & System Audio Recording";
  }
  return {};
}

// Each name stays on one line.
std::string unbroken(std::string_view name) {
  std::string out;
  for (const char c : name) {
    // The no-break space is two bytes in UTF-8, so it is appended as a string. Other characters
    // survive the byte-wise copy, since no multi-byte sequence contains a space byte.
    if (c == ' ') out += "\u00A0";
    else out += c;
  }
  return out;
}

}  // namespace

std::string path(Page page, bool macOS27) {
  const std::array<std::string_view, 3> names{"System Settings", "Privacy & Security", title(page, macOS27)};
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The spaces around the arrow are ordinary ones, so a long path can wrap between names.
    if (i > 0) out += " \u25B8 ";
    out += unbroken(names[i]);
  }
  return out;
}

namespace {

std::string automationSteps(bool macOS27, std::string_view target) {
  return "In " + path(Page::automation, macOS27) + ", click the arrow next to Quorvel and turn on " + std::string(target) +
         ".";
}

}  // namespace

std::string steps(Page page, bool macOS27) {
  if (page == Page::automation) return automationSteps(macOS27, "Notes");
  return "In " + path(page, macOS27) + ", turn on the switch next to Quorvel.";
}

std::string finderOffText(bool macOS27) {
  return "Quorvel opens Get Info windows through Finder.  " + automationSteps(macOS27, "Finder");
}

}  // namespace PermissionGuide
