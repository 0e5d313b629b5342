#pragma once

#include "menu-bar/own-icons/DodiRerStripLayout.h"
#include "platform/Geometry.h"
#include "platform/Icon.h"
#include "platform/Image.h"
#include "platform/View.h"
#include "platform/WeakRef.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class StatusItem;
}  // namespace platform

// One status item that draws several of our glyphs side by side, each slot with its own
// tooltip, click and rectangle on screen for anchoring a panel. Main thread only.
class DodiRerStripItem {
 public:
  struct Slot {
    std::string id;  // unique within the strip
    std::optional<platform::Icon> image;
    std::string tooltip;
    // True for a secondary click (right button, or Control held); the slot's drawing
    // rectangle in the button's coordinates.
    std::function<void(bool, platform::Rect)> onClick;
  };

  // A slot's glyph cut to its ink, and the picture it was cut from: the cut is reused only
  // while the slot keeps that very picture.
  struct InkEntry {
    platform::ImageRef source;
    std::optional<platform::Icon> ink;
  };

  struct Anchor {
    std::string id;
    platform::Rect rect;  // screen space (AppKit)
    friend bool operator==(const Anchor&, const Anchor&) = default;
  };

  // Answers the button's tool-tip rectangles from the strip, while the strip lives.
  class ToolTipOwner final : public platform::ToolTipOwner {
   public:
    explicit ToolTipOwner(DodiRerStripItem& owner) : owner(&owner) {}
    std::string stringForToolTip(const platform::View& view, int tag, platform::Point point) const override;

    platform::WeakRef<DodiRerStripItem> owner;
  };

  static constexpr double kDefaultGap = 4;
  static constexpr double kGlyphHeight = 22;
  static constexpr int kInkAlphaThreshold = 10;

  // Creates the variable-length status item under the live name of `baseAutosaveName`; it
  // sends its action on left and right mouse-ups.
  explicit DodiRerStripItem(const std::string& baseAutosaveName);
  ~DodiRerStripItem();
  DodiRerStripItem(const DodiRerStripItem&) = delete;
  DodiRerStripItem& operator=(const DodiRerStripItem&) = delete;

  std::unique_ptr<platform::StatusItem> item;

  const std::vector<Slot>& slots() const { return slots_; }
  // Always rebuilds the picture, the layout and the tool tips.
  void setSlots(std::vector<Slot> slots);
  double gap() const { return gap_; }
  // Rebuilds only when the gap changes.
  void setGap(double gap);
  double glyphHeight() const { return kGlyphHeight; }
  const std::vector<DodiRerStripLayout::Placement>& placements() const { return placements_; }
  const std::map<std::string, InkEntry>& inkCache() const { return inkCache_; }
  const std::shared_ptr<ToolTipOwner>& tooltipOwner() const { return tooltipOwner_; }

  // The slot's drawing rectangle in the button's coordinates.
  std::optional<platform::Rect> localRect(const std::string& slotID) const;
  // The slot's rectangle on screen (AppKit space), the button's full height; none while the
  // item is hidden, without a button or window, or for an unknown slot.
  std::optional<platform::Rect> anchorRect(const std::string& slotID) const;
  // Every slot's rectangle on screen that can be had, in slot order.
  std::vector<Anchor> anchorRects() const;
  // The tooltip of the slot under the point (button coordinates; only x counts).
  std::optional<std::string> tooltip(platform::Point point) const;
  // The button's action: routes the current click to the slot under it.
  void buttonClicked();

  // The glyph cut to the pixels whose alpha is above `alphaThreshold`, drawn at twice its
  // size and answered at half that (a template); none for an empty picture or one without ink.
  static std::optional<platform::Icon> inkTight(const platform::Image& image, int alphaThreshold);

  platform::Lifetime& lifetime() { return lifetime_; }
  int rebuildCountForTesting() const { return rebuilds_; }

 private:
  void rebuild();
  // Where the button puts the left edge of its picture: the layout's x = 0.
  double layoutOriginX() const;

  platform::Lifetime lifetime_;
  std::vector<Slot> slots_;
  std::vector<DodiRerStripLayout::Placement> placements_;
  std::map<std::string, InkEntry> inkCache_;
  std::shared_ptr<ToolTipOwner> tooltipOwner_;
  double gap_ = kDefaultGap;
  int rebuilds_ = 0;
};
