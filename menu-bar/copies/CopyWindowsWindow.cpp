// The copy window and its clicks: a cover panel over another display's bar whose presses reach
// the hidden item of the glyph clicked, on the bar clicked.

#include "menu-bar/copies/CopyWindows.h"

#include "app/DodiRerDiag.h"
#include "menu-bar/cover/DodiRerCoverPanel.h"
#include "menu-bar/cover/DodiRerCoverView.h"
#include "menu-bar/full-screen/CopyFullScreen.h"

namespace {

// These two levels are used by test switches alone; the normal level is the one the bar panels
// share.
constexpr int kCopyHighLevel = 101;
constexpr int kCopyLowLevel = 25;

// The ordinary point-in-rectangle test of global points, y up.
bool inside(platform::Point point, const platform::Rect& frame) {
  // The left and lower edges belong to the rectangle, the right and upper ones do not. For a frame
  // from 100 to 200, x 100 is inside and x 200 is outside.
  return point.x >= frame.minX() && point.x < frame.maxX() && point.y >= frame.minY() && point.y < frame.maxY();
}

}  // namespace

// The window starts as one point square and is not ordered in here. Sync gives it its frame,
// picture and offset, and it takes no clicks before that, since pressed and released ignore a
// window without an offset.
CopyWindows::Mirror CopyWindows::makeWindow() {
  auto made =
      std::make_unique<DodiRerCoverPanel>(platform::Rect::make(0, 0, 1, 1), platform::WindowStyle::nonactivatingPanel);
  made->setOpaque(false);
  made->setBackgroundColor(platform::DynamicColor(platform::Color::clear()));
  made->setColorSpace(platform::ColorSpace::displayP3);
  made->setLevel(cover::kBarPanelLevel);
  made->setHidesOnDeactivate(false);
  made->setBecomesKeyOnlyIfNeeded(true);
  made->setHasShadow(false);
  made->setCollectionBehavior(cover::kBarPanelCollection);

  auto content = std::make_unique<DodiRerCoverView>(platform::Rect::make(0, 0, 1, 1));
  content->setWantsLayer(true);
  // Top gravity places the picture without stretching it, so its drawn size follows from the
  // layer's contentsScale, which sync sets along with the picture.
  content->layer().contentsGravity = platform::ContentsGravity::top;
  content->setToolTip(cover::kBarPanelToolTip);

  // The test switches come after the normal settings so that they win over them. With both level
  // switches on, the low level is set last and stays.
  if (DodiRerDiag::testSkips("copynoshare")) made->setSharingType(platform::Window::SharingType::none);
  if (DodiRerDiag::testSkips("copyhigh")) made->setLevel(kCopyHighLevel);
  if (DodiRerDiag::testSkips("copyopaque")) made->setOpaque(true);
  if (DodiRerDiag::testSkips("copylow")) made->setLevel(kCopyLowLevel);

  // The panel owns the view, and the view holds these handlers. Weak references let a press that
  // comes late find out that the owner or the window has gone.
  platform::WeakRef<CopyWindows> weak(this);
  platform::WeakRef<platform::Window> weakPanel(made.get());
  content->onMouseDown = [weak, weakPanel](platform::Point point, bool rightClick) {
    auto* self = weak.get();
    auto* copy = weakPanel.get();
    if (self && copy) self->pressed(static_cast<const DodiRerCoverPanel&>(*copy), point, rightClick);
  };
  content->onMouseUp = [weak, weakPanel](platform::Point point, bool rightClick) {
    auto* self = weak.get();
    auto* copy = weakPanel.get();
    if (self && copy) self->released(static_cast<const DodiRerCoverPanel&>(*copy), point, rightClick);
  };
  // The panel takes over the view here. The Mirror keeps a plain pointer to it, which is good for
  // as long as the panel lives.
  auto& contentView = static_cast<DodiRerCoverView&>(made->setContentView(std::move(content)));
  needs_.startFillerWatch();
  return Mirror{std::move(made), &contentView};
}

// A press is turned into a glyph by whichever picture the copy shows now: the full-screen picture,
// its own relaid row, or the main bar's layout moved by the offset. The result goes to the glyph
// handler, or to the general click handler when nothing was hit.
void CopyWindows::pressed(const DodiRerCoverPanel& copy, platform::Point point, bool rightClick) {
  const auto offset = offsets_.find(static_cast<int>(copy.windowNumber()));
  if (offset == offsets_.end()) return;
  const platform::Point shift = offset->second;
  needs_.lookAfterClickWithGreyUp();
  needs_.setClickShift(platform::Point{shift.x, -shift.y});

  const auto fullScreen = needs_.fullScreen().fullScreenPictureDrawn(copy);
  const std::vector<GlyphSpan>* spans = nullptr;
  // The copy's display is found by the address of its panel, as the click brings just the panel
  // along.
  for (const auto& [id, mirror] : windows_) {
    if (mirror.panel.get() != &copy) continue;
    if (const auto found = glyphSpans_.find(id); found != glyphSpans_.end()) spans = &found->second;
    break;
  }
  const bool layoutInForce = needs_.coverShown() && needs_.packed();
  // The name is held as its own string. The handlers at the end may lead to a new sync that erases
  // the spans, so nothing read from spans may be needed after them.
  std::optional<std::string> glyph;
  if (layoutInForce) {
    if (fullScreen) {
      glyph = DodiRerTightPlan::hit(point.x, *fullScreen);
    } else if (spans) {
      glyph = DodiRerBarMeasure::glyph(point.x, *spans);
    } else {
      // The main bar's layout is in the main bar's coordinates. With a shift of 1440, a press at
      // 2840 is looked up at 1400.
      glyph = needs_.drawnGlyph(point.x - shift.x);
    }
  }
  std::string ending;
  if (fullScreen) {
    ending = " (as drawn on the full-screen picture)";
  } else if (spans) {
    ending = " (as drawn on its own row)";
  }
  DodiRerDiag::line("MIRROR click at x " + needs_.decimalText(point.x) + " -> main x " +
                    needs_.decimalText(point.x - shift.x) + " glyph " + glyph.value_or("none") + ending);
  // A hit does not fall back to the general handler, even when no glyph handler is set.
  if (glyph) {
    if (needs_.onTightClicked) needs_.onTightClicked(*glyph, rightClick);
  } else if (needs_.onClicked) {
    needs_.onClicked();
  }
}

// Once past the first check, a release is reported even when it hits no glyph, with an empty name.
// The sources are tried in the same order as for a press.
void CopyWindows::released(const DodiRerCoverPanel& copy, platform::Point point, bool rightClick) {
  const auto offset = offsets_.find(static_cast<int>(copy.windowNumber()));
  if (offset == offsets_.end() || !needs_.coverShown() || !needs_.packed()) return;
  const platform::Point shift = offset->second;
  // A button can be let go far from where it went down, and the glyph lookups test x alone.
  // Without this check a release below the bar would still count as on a glyph.
  const bool onCopy = inside(point, copy.frame());
  if (const auto fullScreen = needs_.fullScreen().fullScreenPictureDrawn(copy)) {
    if (needs_.onTightReleased)
      needs_.onTightReleased(onCopy ? DodiRerTightPlan::hit(point.x, *fullScreen) : std::nullopt, rightClick);
    return;
  }
  for (const auto& [id, mirror] : windows_) {
    if (mirror.panel.get() != &copy) continue;
    if (const auto spans = glyphSpans_.find(id); spans != glyphSpans_.end()) {
      if (needs_.onTightReleased)
        needs_.onTightReleased(onCopy ? DodiRerBarMeasure::glyph(point.x, spans->second) : std::nullopt, rightClick);
      return;
    }
    break;
  }
  if (!needs_.onTightReleased) return;
  // Without spans of its own the copy stands for the cover, so the point is moved onto the main
  // bar in both directions and tested against the cover's frame.
  const platform::Point onMain{point.x - shift.x, point.y - shift.y};
  std::optional<std::string> glyph;
  if (const DodiRerCoverPanel* panel = needs_.coverPanel(); panel && inside(onMain, panel->frame()))
    glyph = needs_.drawnGlyph(point.x - shift.x);
  needs_.onTightReleased(glyph, rightClick);
}
