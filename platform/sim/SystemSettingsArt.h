#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"

#include <optional>
#include <string>
#include <vector>

// System Settings' window as the system draws it: the title bar's three buttons, the sidebar,
// and one page on the right. The privacy pages list the applications that asked, each with its
// switch. Parts are placed in the window's own space (top-left, y down).
namespace sim::SystemSettingsArt {

inline constexpr platform::Size kSize{715, 640};

enum class Page {
  privacyAndSecurity,  // the list of the privacy pages
  accessibility,
  screenRecording,
  inputMonitoring,
  automation,
  fullDiskAccess,
  loginItems,
  notifications,
};

// The page a System Settings address opens; Privacy & Security for one it does not name.
Page pageForURL(const std::string& url);
std::string title(Page page);

// One application listed on a page, with its switch on or off. `detail` is the application
// it may control, on the Automation page.
struct Row {
  std::string application;
  std::string detail;
  bool on = false;
  friend bool operator==(const Row&, const Row&) = default;
};

struct Content {
  Page page = Page::privacyAndSecurity;
  std::vector<Row> rows;  // unused on the Privacy & Security list, which lists its pages
};

// The privacy pages in the order the Privacy & Security page lists them.
const std::vector<Page>& privacyPages();

// What a click at `inWindow` lands on.
struct Hit {
  enum class Kind { closeButton, sidebarEntry, pageEntry, rowSwitch };
  Kind kind = Kind::closeButton;
  Page page = Page::privacyAndSecurity;  // a sidebar or page entry: the page it opens
  std::size_t row = 0;                   // a switch: its row
  friend bool operator==(const Hit&, const Hit&) = default;
};
std::optional<Hit> hitAt(const Content& content, platform::Point inWindow, platform::Size window = kSize);

// Frames in the window's space, for clicks and tests.
platform::Rect closeButtonFrame();
platform::Rect switchFrame(const Content& content, std::size_t row, platform::Size window = kSize);
// The sidebar's entry for a page (the privacy pages share Privacy & Security's, Login Items is
// under General); none for one it does not show.
std::optional<platform::Rect> sidebarFrame(Page page);
// The Privacy & Security page's entry for a privacy page.
std::optional<platform::Rect> pageEntryFrame(Page page, platform::Size window = kSize);

platform::ImageRef draw(const Content& content, platform::Size window, double scale, bool active);

}  // namespace sim::SystemSettingsArt
