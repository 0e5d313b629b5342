#pragma once

#include "platform/Appearance.h"
#include "platform/Cursor.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class Canvas;
class Menu;
class View;
class Window;
struct Event;

// The size of a view that has no natural size along an axis.
constexpr double kNoIntrinsicMetric = -1;

// How a view follows its superview's size.
namespace Autoresizing {
constexpr unsigned none = 0;
constexpr unsigned widthSizable = 1u << 1;
constexpr unsigned heightSizable = 1u << 4;
}  // namespace Autoresizing

// What a tracking area reports and when.
namespace TrackingOption {
constexpr unsigned mouseEnteredAndExited = 1u << 0;
constexpr unsigned mouseMoved = 1u << 1;
constexpr unsigned activeInKeyWindow = 1u << 5;
constexpr unsigned activeInActiveApp = 1u << 6;
constexpr unsigned activeAlways = 1u << 7;
// The area follows the view's visible rectangle instead of its stored rectangle.
constexpr unsigned inVisibleRect = 1u << 9;
}  // namespace TrackingOption

struct TrackingArea {
  int id = 0;
  Rect rect;  // in the view's bounds
  unsigned options = 0;
};

// Answers the text of a view's tool-tip rectangle at the moment the tip would show, so the
// text can follow state the view does not know about.
class ToolTipOwner {
 public:
  virtual ~ToolTipOwner() = default;
  // The text for `point` (in the view's bounds) inside the rectangle `tag`; empty for none.
  virtual std::string stringForToolTip(const View& view, int tag, Point point) const = 0;
};

// A rectangle of a view (in its bounds) whose tip comes from its owner, held weakly.
struct ToolTipRect {
  int tag = 0;
  Rect rect;
  std::weak_ptr<const ToolTipOwner> owner;
};

// A rectangle of a view (in its bounds) over which the pointer takes a cursor.
struct CursorRect {
  Rect rect;
  Cursor cursor = Cursor::arrow;
};

enum class Orientation { horizontal, vertical };

// Where a layer puts its contents picture.
enum class ContentsGravity {
  resize,  // stretched to the bounds
  top,     // natural size (pixels / contentsScale), centred along the top edge
};

// How a layer samples a picture it enlarges.
enum class MagnificationFilter { linear, nearest };

// A layer whose contents' alpha masks another layer. Its frame is in the masked layer's
// bounds; whatever lies outside it is masked away.
struct MaskLayer {
  ImageRef contents;
  ContentsGravity contentsGravity = ContentsGravity::resize;
  double contentsScale = 1;
  MagnificationFilter magnificationFilter = MagnificationFilter::linear;
  Rect frame;
};

// The backing layer's look, for views that draw through their layer. The contents picture is
// drawn over the background colour and under the view's own drawing; the mask multiplies all
// of it, subviews included.
struct LayerStyle {
  std::optional<DynamicColor> backgroundColor;
  double cornerRadius = 0;
  bool masksToBounds = false;
  ImageRef contents;
  ContentsGravity contentsGravity = ContentsGravity::resize;
  double contentsScale = 1;  // pixels of `contents` per point
  std::optional<MaskLayer> mask;
};

// A retained view: a frame in its parent's space, bounds of its own, owned subviews, and
// drawing through a Canvas. Like an AppKit view, a view's own space has y up unless it is
// flipped, and its `draw` gets a canvas in that space (text and pictures upright).
// Frames are set by whoever lays the view out; there is no constraint solver. Main thread only.
class View {
 public:
  View() = default;
  explicit View(const Rect& frame);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  Rect frame() const { return frame_; }
  // Subviews that follow their superview's size are resized with it.
  void setFrame(const Rect& frame);
  void setFrameSize(Size size) { setFrame(Rect{frame_.origin, size}); }
  void setFrameOrigin(Point origin) { setFrame(Rect{origin, frame_.size}); }
  // The view's own space: the origin is the point at its bottom-left corner (top-left when
  // flipped); the size follows the frame.
  Rect bounds() const { return Rect{boundsOrigin_, frame_.size}; }
  void setBoundsOrigin(Point origin) { boundsOrigin_ = origin; }
  virtual bool isFlipped() const { return false; }

  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  bool isHiddenOrHasHiddenAncestor() const;
  double alphaValue() const { return alpha_; }
  void setAlphaValue(double alpha) { alpha_ = alpha; }
  const std::string& toolTip() const { return toolTip_; }
  void setToolTip(std::string text) { toolTip_ = std::move(text); }
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string text) { accessibilityLabel_ = std::move(text); }
  // A name for finding the view in a tree (and the reuse identifier of table cells).
  const std::string& identifier() const { return identifier_; }
  void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }

  // Layer-backed drawing: with `wantsUpdateLayer` the view only styles its layer.
  bool wantsLayer() const { return wantsLayer_; }
  void setWantsLayer(bool wants) { wantsLayer_ = wants; }
  LayerStyle& layer() { return layer_; }
  const LayerStyle& layer() const { return layer_; }
  void setNeedsDisplay() { needsDisplay_ = true; }
  bool needsDisplay() const { return needsDisplay_; }

  View* superview() const { return superview_; }
  const std::vector<std::unique_ptr<View>>& subviews() const { return subviews_; }
  // Takes the view and puts it in front of the others; answers it for further setup.
  View& addSubview(std::unique_ptr<View> view);
  template <typename T>
  T& addSubview(std::unique_ptr<T> view) {
    T& added = *view;
    addSubview(std::unique_ptr<View>(std::move(view)));
    return added;
  }
  // Puts the view behind every other subview.
  View& addSubviewAtBack(std::unique_ptr<View> view);
  template <typename T>
  T& addSubviewAtBack(std::unique_ptr<T> view) {
    T& added = *view;
    addSubviewAtBack(std::unique_ptr<View>(std::move(view)));
    return added;
  }
  // Hands the view back to the caller; empty when it has no superview.
  std::unique_ptr<View> removeFromSuperview();
  bool isDescendantOf(const View& ancestor) const;
  // The first view in this subtree (this one included) with the identifier.
  View* findView(const std::string& identifier);

  // The window whose content holds this view, if any.
  Window* window() const;
  // The top of this view's tree.
  View& rootView();
  // Conversions between this view's bounds and its window's content (AppKit, y up), and the screen.
  Rect convertToWindow(const Rect& inBounds) const;
  Point convertToWindow(Point inBounds) const;
  Point convertFromWindow(Point inWindow) const;
  Rect convertToScreen(const Rect& inBounds) const;
  // The part of the bounds not cut off by an ancestor (a scroll view's clip); empty when none.
  Rect visibleRect() const;

  // Sizes from content. `intrinsicContentSize` has kNoIntrinsicMetric along an axis without
  // one; `fittingSize` is what a layout gives the view: the fixed size where one is set, else
  // the intrinsic size, else the frame's.
  virtual Size intrinsicContentSize() const { return Size{kNoIntrinsicMetric, kNoIntrinsicMetric}; }
  virtual Size fittingSize() const;
  // A fixed width or height that layouts must give the view (a width constraint).
  std::optional<double> fixedWidth() const { return fixedWidth_; }
  void setFixedWidth(std::optional<double> width) { fixedWidth_ = width; }
  std::optional<double> fixedHeight() const { return fixedHeight_; }
  void setFixedHeight(std::optional<double> height) { fixedHeight_ = height; }
  // How strongly the view keeps to its fitting size along an axis; a stack gives spare room
  // to the view that holds on least. 250 unless set.
  float huggingPriority(Orientation axis) const { return axis == Orientation::horizontal ? hugH_ : hugV_; }
  void setHuggingPriority(float priority, Orientation axis) {
    (axis == Orientation::horizontal ? hugH_ : hugV_) = priority;
  }
  // Places the subviews from the view's own rules; the default does nothing.
  virtual void layout() {}
  // Lays out this view and then every subview, top-down.
  void layoutSubtreeIfNeeded();

  // The view that takes a click at `point` (in the superview's space), or null. Hidden views
  // and points outside the frame take none.
  virtual View* hitTest(Point pointInSuperview);

  // Tracking areas, reported through the mouse hooks below by the window.
  int addTrackingArea(const Rect& rect, unsigned options);
  void removeTrackingArea(int id);
  const std::vector<TrackingArea>& trackingAreas() const { return trackingAreas_; }
  // Called when the view should refresh its tracking areas (after it moved or resized).
  virtual void updateTrackingAreas() {}

  // Tool-tip rectangles, in the bounds; the view does not keep their owners alive.
  int addToolTip(const Rect& rect, std::weak_ptr<const ToolTipOwner> owner);
  void removeToolTip(int tag);
  void removeAllToolTips();
  const std::vector<ToolTipRect>& toolTipRects() const { return toolTipRects_; }
  // The tip shown for a point in the bounds: the owner's text of the newest rectangle that
  // holds it (empty when that owner is gone), else the view's own tool tip.
  std::string toolTipAt(Point inBounds) const;

  // Cursor rectangles. Before the window looks for the cursor under the pointer it discards a
  // view's rectangles and asks again through `resetCursorRects`, so they follow its frame; a
  // rectangle counts only where the view shows, and the front view's wins. The arrow elsewhere.
  virtual void resetCursorRects() {}
  void addCursorRect(const Rect& rect, Cursor cursor);
  void discardCursorRects() { cursorRects_.clear(); }
  const std::vector<CursorRect>& cursorRects() const { return cursorRects_; }

  // Keyboard focus.
  virtual bool acceptsFirstResponder() const { return false; }
  // Whether a click here takes the keyboard: click-only controls (buttons) leave it where it was.
  virtual bool takesFocusOnClick() const { return acceptsFirstResponder(); }
  // Whether Tab stops here; with the system's standard keyboard navigation only text and lists do.
  virtual bool canBecomeKeyView() const { return acceptsFirstResponder(); }
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}

  // The context menu a right click here (or on a subview without one) pops up at the pointer.
  Menu* menu() const { return menu_.get(); }
  void setMenu(std::unique_ptr<Menu> menu);

  // The appearance the view draws in: its own, else its ancestors', else its window's, else
  // the system's.
  std::optional<AppearanceName> appearance() const { return appearance_; }
  void setAppearance(std::optional<AppearanceName> appearance) { appearance_ = appearance; }
  AppearanceName effectiveAppearance() const;
  // Runs `viewDidChangeEffectiveAppearance` here and below.
  void effectiveAppearanceDidChange();

  // Draws the view and its visible subviews into a new picture of its bounds at `scale`
  // pixels per point; empty when the view has no area. A hidden view still draws itself
  // here; only hidden subviews are left out.
  ImageRef renderToImage(double scale);
  // Draws the view and its visible subviews with the canvas's origin at its top-left, y down;
  // the view's own `draw` gets its own space.
  void drawTree(Canvas& canvas);

  // One line about the view for a tree dump: its kind, frame and what it shows. Secure
  // fields never show their text here.
  virtual std::string describe() const;
  // The subtree, one view a line, indented by depth; hidden views are marked.
  std::string dumpTree() const;

  // Input hooks; the window calls them. Key hooks answer whether they used the event.
  virtual void mouseDown(const Event& event);
  virtual void mouseUp(const Event& event);
  // The right button never acts as the left one: by default it pops up the menu of the nearest
  // view, this one or an ancestor, that has one.
  virtual void rightMouseDown(const Event& event);
  virtual void rightMouseUp(const Event& event);
  // Whether a click that also brings an inactive program forward counts as a click here.
  virtual bool acceptsFirstMouse(const Event&) const { return false; }
  virtual void mouseEntered(const Event&) {}
  virtual void mouseExited(const Event&) {}
  virtual void mouseMoved(const Event&) {}
  virtual void scrollWheel(const Event& event);
  virtual bool keyDown(const Event& event);
  // Key equivalents go to every view of the window until one takes it.
  virtual bool performKeyEquivalent(const Event& event);

  Lifetime& lifetime() { return lifetime_; }
  // Runs `viewDidMoveToWindow` here and below.
  void noteMovedToWindow();

 protected:
  // Draws this view's own content in its bounds' space (y up unless flipped); subviews are
  // drawn afterwards, on top.
  virtual void draw(Canvas& canvas);
  // Views that only style their layer answer true and do it in `updateLayer`.
  virtual bool wantsUpdateLayer() const { return false; }
  virtual void updateLayer() {}
  virtual void viewDidChangeEffectiveAppearance() {}
  // After the view joined a window or left one (then `window()` is null); runs down the subtree.
  virtual void viewDidMoveToWindow() {}
  // A rounded mask over the whole view (a visual-effect view's mask picture); 0 for none.
  virtual double maskCornerRadius() const { return 0; }
  // The frame's size changed.
  virtual void didResize(Size oldSize);
  // A subview is about to leave this view, by whatever route.
  virtual void willRemoveSubview(View&) {}

 private:
  friend class Window;
  void dumpInto(std::string& out, int depth) const;
  // A rectangle of the bounds in the top-left, y-down space the tree is drawn in.
  Rect treeRect(const Rect& inBounds) const;

  Rect frame_;
  Point boundsOrigin_;
  bool hidden_ = false;
  double alpha_ = 1;
  std::string toolTip_;
  std::string accessibilityLabel_;
  std::string identifier_;
  unsigned autoresizingMask_ = Autoresizing::none;
  bool wantsLayer_ = false;
  LayerStyle layer_;
  bool needsDisplay_ = false;
  std::optional<double> fixedWidth_;
  std::optional<double> fixedHeight_;
  float hugH_ = 250;
  float hugV_ = 250;
  std::optional<AppearanceName> appearance_;
  std::vector<TrackingArea> trackingAreas_;
  int nextTrackingId_ = 1;
  View* superview_ = nullptr;
  Window* hostWindow_ = nullptr;  // set on a window's content view only
  std::vector<std::unique_ptr<View>> subviews_;
  Lifetime lifetime_;
  std::vector<ToolTipRect> toolTipRects_;
  std::vector<CursorRect> cursorRects_;
  int nextToolTipTag_ = 1;
  // Shared so that the header needs no complete Menu, and a menu outlives a view that its own
  // choice took away.
  std::shared_ptr<Menu> menu_;
};

}  // namespace platform
