#include "platform/sim/SystemSettingsArt.h"

#include "platform/Appearance.h"
#include "platform/Canvas.h"
#include "platform/TextLayout.h"

#include <array>
#include <cmath>
#include <string_view>

namespace sim::SystemSettingsArt {
namespace {

using platform::Color;
using platform::Rect;

constexpr double kSidebarWidth = 215;
constexpr double kSidebarFirstEntry = 84;
constexpr double kSidebarEntryHeight = 28;
constexpr double kContentInset = 20;
constexpr double kDescriptionTop = 66;
constexpr double kListGap = 14;
constexpr double kRowHeight = 40;
constexpr double kEntryHeight = 36;
constexpr platform::Size kSwitchSize{32, 18};
const platform::Font kTitleFont{15, platform::FontWeight::bold};
const platform::Font kTextFont{13, platform::FontWeight::regular};
const platform::Font kSmallFont{11, platform::FontWeight::regular};
const platform::Font kHeaderFont{13, platform::FontWeight::semibold};

constexpr Color kWindowGround = Color::rgb(246, 246, 246);
constexpr Color kSidebarGround = Color::rgb(232, 232, 234);
constexpr Color kGroupGround = Color::rgb(255, 255, 255);
constexpr Color kInk = Color::black(0.85);
constexpr Color kSecondaryInk = Color::black(0.5);

struct SidebarEntry {
  std::string_view name;
  Color tile;
  std::optional<Page> page;  // the page a click opens; none: a pane this world does not show
};

const std::array<SidebarEntry, 17>& sidebar() {
  static const std::array<SidebarEntry, 17> entries{{
      {"Wi-Fi", Color::rgb(0, 122, 255), std::nullopt},
      {"Bluetooth", Color::rgb(0, 122, 255), std::nullopt},
      {"Network", Color::rgb(0, 122, 255), std::nullopt},
      {"Notifications", Color::rgb(255, 59, 48), Page::notifications},
      {"Sound", Color::rgb(255, 45, 85), std::nullopt},
      {"Focus", Color::rgb(88, 86, 214), std::nullopt},
      {"Screen Time", Color::rgb(88, 86, 214), std::nullopt},
      {"General", Color::rgb(142, 142, 147), Page::loginItems},
      {"Appearance", Color::rgb(28, 28, 30), std::nullopt},
      {"Accessibility", Color::rgb(0, 122, 255), std::nullopt},
      {"Control Center", Color::rgb(142, 142, 147), std::nullopt},
      {"Desktop & Dock", Color::rgb(28, 28, 30), std::nullopt},
      {"Displays", Color::rgb(0, 122, 255), std::nullopt},
      {"Wallpaper", Color::rgb(50, 173, 230), std::nullopt},
      {"Privacy & Security", Color::rgb(0, 122, 255), Page::privacyAndSecurity},
      {"Touch ID & Password", Color::rgb(255, 59, 48), std::nullopt},
      {"Users & Groups", Color::rgb(0, 122, 255), std::nullopt},
  }};
  return entries;
}

// The sidebar entry a page sits under.
Page sidebarPageOf(Page page) {
  switch (page) {
    case Page::notifications: return Page::notifications;
    case Page::loginItems: return Page::loginItems;
    default: return Page::privacyAndSecurity;
  }
}

Rect sidebarEntryFrame(std::size_t index) {
  return Rect::make(10, kSidebarFirstEntry + static_cast<double>(index) * kSidebarEntryHeight, kSidebarWidth - 20,
                    kSidebarEntryHeight - 4);
}

double contentLeft() { return kSidebarWidth + kContentInset; }
double contentWidth(platform::Size window) { return window.width - contentLeft() - kContentInset; }

std::string description(Page page) {
  switch (page) {
    case Page::privacyAndSecurity: return "Privacy";
    case Page::accessibility: return "Allow the applications below to control your computer.";
    case Page::screenRecording:
      return "Allow the applications below to record the content of your screen and audio, even while using other "
             "applications.";
    case Page::inputMonitoring:
      return "Allow the applications below to monitor input from your keyboard even while using other applications.";
    case Page::automation:
      return "Allow the applications below to control other applications. This will provide access to documents and "
             "other data in those applications, and to perform actions within them.";
    case Page::fullDiskAccess:
      return "Allow the applications below to access data like Mail, Messages, Safari, Home, Time Machine backups, and "
             "certain administrative settings for all users on this Mac.";
    case Page::loginItems: return "Allow in the Background";
    case Page::notifications: return "Application Notifications";
  }
  return {};
}

// A section header in bold, or a paragraph in the secondary ink.
bool describesAsHeader(Page page) {
  return page == Page::privacyAndSecurity || page == Page::loginItems || page == Page::notifications;
}

std::vector<std::string> descriptionLines(Page page, platform::Size window) {
  const platform::Font& font = describesAsHeader(page) ? kHeaderFont : kTextFont;
  return platform::TextLayout::wrap(description(page), font, contentWidth(window));
}

double listTop(Page page, platform::Size window) {
  const platform::Font& font = describesAsHeader(page) ? kHeaderFont : kTextFont;
  const double lines = static_cast<double>(descriptionLines(page, window).size());
  return kDescriptionTop + lines * platform::TextLayout::lineHeight(font) + kListGap;
}

void drawTile(platform::Canvas& canvas, const Rect& tile, Color color, std::string_view letter) {
  canvas.fillRoundedRect(tile, tile.width() * 0.25, color);
  if (letter.empty()) return;
  const platform::Font font{tile.height() * 0.55, platform::FontWeight::semibold};
  const auto metrics = platform::Canvas::measureText(letter, font);
  canvas.drawText(letter,
                  platform::Point{tile.midX() - metrics.width / 2,
                                  std::round(tile.midY() + (metrics.ascent - metrics.descent) / 2)},
                  font, Color::white());
}

double baselineIn(const Rect& frame, const platform::Font& font) {
  const auto metrics = platform::Canvas::measureText("Ag", font);
  return std::round(frame.midY() + (metrics.ascent - metrics.descent) / 2);
}

void drawSwitch(platform::Canvas& canvas, const Rect& frame, bool on) {
  const Color track = on ? platform::Appearance::accentColor() : Color::rgb(216, 216, 220);
  canvas.fillRoundedRect(frame, frame.height() / 2, track);
  const double knob = frame.height() - 2;
  const double x = on ? frame.maxX() - 1 - knob : frame.minX() + 1;
  canvas.fillOval(Rect::make(x, frame.minY() + 1, knob, knob), Color::white());
  canvas.strokeRoundedRect(Rect::make(x, frame.minY() + 1, knob, knob).insetBy(0.25, 0.25), knob / 2, Color::black(0.12),
                           0.5);
}

void drawTitleBarButtons(platform::Canvas& canvas, bool active) {
  const std::array<Color, 3> lit{Color::rgb(255, 95, 87), Color::rgb(254, 188, 46), Color::rgb(40, 200, 64)};
  for (std::size_t i = 0; i < lit.size(); ++i) {
    const Rect light = closeButtonFrame().offsetBy(static_cast<double>(i) * 20, 0);
    canvas.fillOval(light, active ? lit[i] : Color::rgb(221, 221, 221));
    canvas.strokeRoundedRect(light.insetBy(0.25, 0.25), light.width() / 2, Color::black(0.12), 0.5);
  }
}

void drawSidebar(platform::Canvas& canvas, Page page, platform::Size window) {
  canvas.fillRect(Rect::make(0, 0, kSidebarWidth, window.height), kSidebarGround);
  canvas.fillRect(Rect::make(kSidebarWidth - 0.5, 0, 0.5, window.height), Color::black(0.1));
  const Rect search = Rect::make(10, 44, kSidebarWidth - 20, 26);
  canvas.fillRoundedRect(search, 6, Color::black(0.06));
  canvas.drawText("\u2315  Search", platform::Point{search.minX() + 8, baselineIn(search, kTextFont)}, kTextFont,
                  kSecondaryInk);
  const Page selected = sidebarPageOf(page);
  const auto& entries = sidebar();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Rect frame = sidebarEntryFrame(i);
    const bool isSelected = entries[i].page == selected;
    if (isSelected) canvas.fillRoundedRect(frame, 6, platform::Appearance::accentColor());
    drawTile(canvas, Rect::make(frame.minX() + 6, frame.midY() - 10, 20, 20), entries[i].tile, entries[i].name.substr(0, 1));
    canvas.drawText(entries[i].name, platform::Point{frame.minX() + 34, baselineIn(frame, kTextFont)}, kTextFont,
                    isSelected ? Color::white() : kInk);
  }
}

// The group box holding a page's list, `count` rows of `height` (one empty row for none).
Rect groupFrame(Page page, std::size_t count, double height, platform::Size window) {
  const double rows = static_cast<double>(std::max<std::size_t>(count, 1));
  return Rect::make(contentLeft(), listTop(page, window), contentWidth(window), rows * height);
}

void drawGroup(platform::Canvas& canvas, const Rect& group) {
  canvas.fillRoundedRect(group, 8, kGroupGround);
  canvas.strokeRoundedRect(group.insetBy(0.25, 0.25), 8, Color::black(0.08), 0.5);
}

void drawPrivacyList(platform::Canvas& canvas, platform::Size window) {
  const auto& pages = privacyPages();
  const Rect group = groupFrame(Page::privacyAndSecurity, pages.size(), kEntryHeight, window);
  drawGroup(canvas, group);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const Rect entry = *pageEntryFrame(pages[i], window);
    if (i > 0) canvas.fillRect(Rect::make(entry.minX() + 44, entry.minY(), entry.width() - 44, 0.5), Color::black(0.08));
    drawTile(canvas, Rect::make(entry.minX() + 12, entry.midY() - 10, 20, 20), Color::rgb(0, 122, 255),
             title(pages[i]).substr(0, 1));
    canvas.drawText(title(pages[i]), platform::Point{entry.minX() + 44, baselineIn(entry, kTextFont)}, kTextFont, kInk);
    canvas.drawText("\u203A", platform::Point{entry.maxX() - 20, baselineIn(entry, kTitleFont)}, kTitleFont,
                    kSecondaryInk);
  }
}

void drawApplicationList(platform::Canvas& canvas, const Content& content, platform::Size window) {
  const Rect group = groupFrame(content.page, content.rows.size(), kRowHeight, window);
  drawGroup(canvas, group);
  if (content.rows.empty()) {
    const std::string none = "No Items";
    const double width = platform::TextLayout::width(none, kTextFont);
    canvas.drawText(none, platform::Point{group.midX() - width / 2, baselineIn(group, kTextFont)}, kTextFont,
                    kSecondaryInk);
  }
  for (std::size_t i = 0; i < content.rows.size(); ++i) {
    const Row& row = content.rows[i];
    const Rect frame = Rect::make(group.minX(), group.minY() + static_cast<double>(i) * kRowHeight, group.width(), kRowHeight);
    if (i > 0) canvas.fillRect(Rect::make(frame.minX() + 48, frame.minY(), frame.width() - 48, 0.5), Color::black(0.08));
    drawTile(canvas, Rect::make(frame.minX() + 12, frame.midY() - 12, 24, 24), Color::rgb(90, 110, 140),
             std::string_view(row.application).substr(0, 1));
    const std::string name = row.detail.empty() ? row.application : row.application + "  \u203A  " + row.detail;
    canvas.drawText(name, platform::Point{frame.minX() + 48, baselineIn(frame, kTextFont)}, kTextFont, kInk);
    drawSwitch(canvas, switchFrame(content, i, window), row.on);
  }
  // The add and remove buttons under the lists the user may add to.
  if (content.page == Page::loginItems || content.page == Page::notifications || content.page == Page::automation) return;
  canvas.drawText("+    \u2212", platform::Point{group.minX() + 8, group.maxY() + 20}, kTextFont, kSecondaryInk);
}

}  // namespace

Page pageForURL(const std::string& url) {
  struct Named {
    std::string_view anchor;
    Page page;
  };
  static constexpr std::array<Named, 8> named{{
      {"Privacy_Accessibility", Page::accessibility},
      {"Privacy_ScreenCapture", Page::screenRecording},
      {"Privacy_ListenEvent", Page::inputMonitoring},
      {"Privacy_Automation", Page::automation},
      {"Privacy_AllFiles", Page::fullDiskAccess},
      {"com.apple.LoginItems-Settings.extension", Page::loginItems},
      {"com.apple.Notifications-Settings.extension", Page::notifications},
      {"com.apple.preference.notifications", Page::notifications},
  }};
  for (const Named& entry : named) {
    const auto at = url.find(entry.anchor);
    if (at == std::string::npos) continue;
    // The whole anchor: "Privacy_Automation" is not "Privacy_AutomationX".
    const std::size_t end = at + entry.anchor.size();
    if (end == url.size() || url[end] == '&' || url[end] == '?') return entry.page;
  }
  return Page::privacyAndSecurity;
}

std::string title(Page page) {
  switch (page) {
    case Page::privacyAndSecurity: return "Privacy & Security";
    case Page::accessibility: return "Accessibility";
    case Page::screenRecording: return "Screen & System Audio Recording";
    case Page::inputMonitoring: return "Input Monitoring";
    case Page::automation: return "Automation";
    case Page::fullDiskAccess: return "Full Disk Access";
    case Page::loginItems: return "Login Items & Extensions";
    case Page::notifications: return "Notifications";
  }
  return {};
}

const std::vector<Page>& privacyPages() {
  static const std::vector<Page> pages{Page::accessibility, Page::screenRecording, Page::inputMonitoring,
                                       Page::automation, Page::fullDiskAccess};
  return pages;
}

Rect closeButtonFrame() { return Rect::make(14, 14, 12, 12); }

Rect switchFrame(const Content& content, std::size_t row, platform::Size window) {
  const Rect group = groupFrame(content.page, content.rows.size(), kRowHeight, window);
  const double top = group.minY() + static_cast<double>(row) * kRowHeight + (kRowHeight - kSwitchSize.height) / 2;
  return Rect::make(group.maxX() - 12 - kSwitchSize.width, top, kSwitchSize.width, kSwitchSize.height);
}

std::optional<Rect> sidebarFrame(Page page) {
  const auto& entries = sidebar();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].page == page) return sidebarEntryFrame(i);
  }
  return std::nullopt;
}

std::optional<Rect> pageEntryFrame(Page page, platform::Size window) {
  const auto& pages = privacyPages();
  const Rect group = groupFrame(Page::privacyAndSecurity, pages.size(), kEntryHeight, window);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (pages[i] == page) {
      return Rect::make(group.minX(), group.minY() + static_cast<double>(i) * kEntryHeight, group.width(), kEntryHeight);
    }
  }
  return std::nullopt;
}

std::optional<Hit> hitAt(const Content& content, platform::Point inWindow, platform::Size window) {
  // The round button takes a click a little outside its ring, as the system's does.
  if (closeButtonFrame().insetBy(-2, -2).contains(inWindow)) return Hit{Hit::Kind::closeButton};
  const auto& entries = sidebar();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].page && sidebarEntryFrame(i).contains(inWindow)) return Hit{Hit::Kind::sidebarEntry, *entries[i].page};
  }
  if (content.page == Page::privacyAndSecurity) {
    for (const Page page : privacyPages()) {
      if (pageEntryFrame(page, window)->contains(inWindow)) return Hit{Hit::Kind::pageEntry, page};
    }
    return std::nullopt;
  }
  for (std::size_t row = 0; row < content.rows.size(); ++row) {
    if (switchFrame(content, row, window).insetBy(-4, -4).contains(inWindow)) {
      return Hit{Hit::Kind::rowSwitch, content.page, row};
    }
  }
  return std::nullopt;
}

platform::ImageRef draw(const Content& content, platform::Size window, double scale, bool active) {
  if (!(scale > 0) || !std::isfinite(scale) || !(window.width >= 1) || !(window.height >= 1)) return nullptr;
  platform::Canvas canvas(static_cast<int>(std::ceil(window.width * scale)),
                          static_cast<int>(std::ceil(window.height * scale)), scale);
  const Rect whole = Rect::make(0, 0, window.width, window.height);
  {
    const auto guard = canvas.save();
    canvas.clipRoundedRect(whole, 10);
    canvas.fillRect(whole, kWindowGround);
    drawSidebar(canvas, content.page, window);
    drawTitleBarButtons(canvas, active);
    // The toolbar: back and forward, then the page's title.
    canvas.drawText("\u2039  \u203A", platform::Point{contentLeft() - 6, 34}, kTitleFont, kSecondaryInk);
    canvas.drawText(title(content.page), platform::Point{contentLeft() + 40, 34}, kTitleFont, kInk);
    canvas.fillRect(Rect::make(kSidebarWidth, 51.5, window.width - kSidebarWidth, 0.5), Color::black(0.08));
    const bool header = describesAsHeader(content.page);
    const platform::Font& font = header ? kHeaderFont : kTextFont;
    double baseline = kDescriptionTop + platform::TextLayout::ascent(font);
    for (const std::string& line : descriptionLines(content.page, window)) {
      canvas.drawText(line, platform::Point{contentLeft(), baseline}, font, header ? kInk : kSecondaryInk);
      baseline += platform::TextLayout::lineHeight(font);
    }
    if (content.page == Page::privacyAndSecurity) {
      drawPrivacyList(canvas, window);
    } else {
      drawApplicationList(canvas, content, window);
    }
  }
  canvas.strokeRoundedRect(whole.insetBy(0.5, 0.5), 10, Color::black(0.22));
  return canvas.finish();
}

}  // namespace sim::SystemSettingsArt
