#pragma once

#include "platform/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Panel;
class QuickLookPreviewView;
struct Screen;
}  // namespace platform

namespace mail {

// One reusable floating preview panel for an attachment opened from the message list, shown
// left of the pointer and clear of the drop-down. Closing keeps it for the next showing.
class AttachmentPeekPanel {
 public:
  static constexpr double kWidth = 680;
  static constexpr double kHeight = 560;
  static constexpr double kGap = 12;
  static constexpr double kMargin = 8;
  static constexpr double kAbovePointer = 20;

  std::unique_ptr<platform::Panel> panel;
  platform::QuickLookPreviewView* preview = nullptr;

  AttachmentPeekPanel();
  ~AttachmentPeekPanel();
  AttachmentPeekPanel(const AttachmentPeekPanel&) = delete;
  AttachmentPeekPanel& operator=(const AttachmentPeekPanel&) = delete;

  void show(const std::string& path, platform::Point near, std::optional<platform::Rect> avoiding);

  // Where a panel of `size` goes: left of the anchor (the avoided rectangle's left edge, else the
  // pointer), its top 20 pt above the pointer, kept 8 pt inside the visible frame of the screen
  // holding the pointer (else the main one). None without any screen.
  static std::optional<platform::Point> origin(platform::Point near, std::optional<platform::Rect> avoiding,
                                               platform::Size size, const std::vector<platform::Screen>& screens,
                                               const std::optional<platform::Screen>& mainScreen);

 private:
  void position(platform::Point near, std::optional<platform::Rect> avoiding);
};

}  // namespace mail
