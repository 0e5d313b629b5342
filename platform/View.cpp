/*
 * Keeps a tree of views and does their geometry, hit testing, event passing and drawing. A view
 * owns its children and points back at its superview, and window() finds the window through the
 * root. A frame is in the superview's bounds, where y runs up unless that superview is flipped,
 * while drawing counts y down from the top left; treeRect bridges the two. Mouse, scroll and key
 * events climb to the superview by default, and key equivalents go down to the children. A view
 * being removed is reported to its window before its links are cut.
 */
#include "platform/View.h"

#include "platform/Canvas.h"
#include "platform/DrawingAppearance.h"
#include "platform/Event.h"
#include "platform/Menu.h"
#include "platform/Window.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <sstream>
#include <typeinfo>

namespace platform {
namespace {

// Beyond this a picture is certainly a bad frame, not a view anyone means to see.
constexpr double kLargestPixelSide = 16384;

// Where a layer's picture lands in `box` (canvas space, top-left, y down) under `gravity`.
Rect contentsPlace(ContentsGravity gravity, const Image& picture, double contentsScale, const Rect& box) {
  if (gravity == ContentsGravity::resize) return box;
  // An unusable scale counts as 1, so the divisions below stay finite. Gravities other than resize
  // centre the picture across the box at its top edge: 200 pixels at scale 2 are 100 wide and
  // start 100 in from the left of a box 300 wide.
  const double scale = std::isfinite(contentsScale) && contentsScale > 0 ? contentsScale : 1;
  const double width = picture.width() / scale;
  const double height = picture.height() / scale;
  return Rect::make(box.minX() + (box.width() - width) / 2, box.minY(), width, height);
}

std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

}  // namespace

View::View(const Rect& frame) : frame_(frame) {}

View::~View() {
  // A window must not keep pointing at a view that is gone.
  if (Window* owner = window()) owner->forgetView(*this);
}

void View::setFrame(const Rect& frame) {
  const Size old = frame_.size;
  // Stored before didResize runs, which takes the new size from here and the old one from its
  // argument.
  frame_ = frame;
  // A move alone leaves the children as they are, since their frames are relative to this view.
  if (old == frame.size) return;
  didResize(old);
  if (hostWindow_) hostWindow_->contentViewDidResize();
}

void View::didResize(Size oldSize) {
  const double dw = frame_.width() - oldSize.width;
  const double dh = frame_.height() - oldSize.height;
  for (const auto& child : subviews_) {
    const unsigned mask = child->autoresizingMask_;
    if (mask == Autoresizing::none) continue;
    Rect next = child->frame_;
    // A sizable child takes the whole change: 80 wide in a view going from 100 to 150, it becomes
    // 130. What the clamp cuts off is not remembered, so a child 20 wide that loses 50 and gains
    // 50 again ends at 50.
    if (mask & Autoresizing::widthSizable) next.size.width = std::max(0.0, next.size.width + dw);
    if (mask & Autoresizing::heightSizable) next.size.height = std::max(0.0, next.size.height + dh);
    // Goes through setFrame so the change reaches the child's own children too.
    child->setFrame(next);
  }
  updateTrackingAreas();
}

bool View::isHiddenOrHasHiddenAncestor() const {
  for (const View* view = this; view; view = view->superview_) {
    if (view->hidden_) return true;
  }
  return false;
}

View& View::addSubview(std::unique_ptr<View> view) {
  assert(view && !view->superview_ && "a view the caller owns has no superview");
  // Set before the move is announced, so that window() already works inside the callbacks.
  view->superview_ = this;
  // The end of the list is the front: drawn last and hit first. The list holds pointers, so the
  // returned reference survives later additions.
  subviews_.push_back(std::move(view));
  if (window()) subviews_.back()->noteMovedToWindow();
  return *subviews_.back();
}

View& View::addSubviewAtBack(std::unique_ptr<View> view) {
  assert(view && !view->superview_ && "a view the caller owns has no superview");
  view->superview_ = this;
  // Index 0 is drawn first, beneath its siblings, and is the last to be hit-tested.
  subviews_.insert(subviews_.begin(), std::move(view));
  if (window()) subviews_.front()->noteMovedToWindow();
  return *subviews_.front();
}

// Hands ownership to the caller, so ignoring the result destroys the view. Gives null for a view
// without a superview.
std::unique_ptr<View> View::removeFromSuperview() {
  if (!superview_) return nullptr;
  // Looked up first, because the way to the window is lost once superview_ is cleared.
  Window* owner = window();
  if (owner) owner->forgetView(*this);
  auto& siblings = superview_->subviews_;
  // From the back: views taken away in reverse order of adding leave in constant time.
  const auto found = std::find_if(siblings.rbegin(), siblings.rend(), [&](const auto& child) { return child.get() == this; });
  if (found == siblings.rend()) return nullptr;
  // Called while the child is still in the list. The hook must leave that list unchanged, as
  // `found` is used afterwards.
  superview_->willRemoveSubview(*this);
  // A reverse iterator's base() lies one past its element, so stepping on once first gives the
  // forward iterator to the same child.
  const auto it = std::next(found).base();
  std::unique_ptr<View> self = std::move(*it);
  siblings.erase(it);
  superview_ = nullptr;
  // Announced after the cut, so window() no longer goes through the old superview.
  if (owner) self->noteMovedToWindow();
  return self;
}

void View::noteMovedToWindow() {
  viewDidMoveToWindow();
  // Counts by index and reads the size afresh each turn, so a callback that adds subviews does not
  // invalidate the loop.
  for (std::size_t i = 0; i < subviews_.size(); ++i) subviews_[i]->noteMovedToWindow();
}

// A view counts as its own descendant.
bool View::isDescendantOf(const View& ancestor) const {
  for (const View* view = this; view; view = view->superview_) {
    if (view == &ancestor) return true;
  }
  return false;
}

// Searches depth first, this view before its children, and the first match wins when an identifier
// is repeated.
View* View::findView(const std::string& identifier) {
  if (identifier_ == identifier) return this;
  for (const auto& child : subviews_) {
    if (View* found = child->findView(identifier)) return found;
  }
  return nullptr;
}

View& View::rootView() {
  View* view = this;
  while (view->superview_) view = view->superview_;
  return *view;
}

Window* View::window() const {
  const View* view = this;
  while (view->superview_) view = view->superview_;
  return view->hostWindow_;
}

Point View::convertToWindow(Point p) const {
  // Up the tree: bounds -> frame (in the superview's bounds) at each level.
  const View* view = this;
  // For a frame with y 10 and height 20 in a flipped parent, y 5 in an unflipped view becomes 30 -
  // 5 = 25. In a flipped view it first becomes 20 - 5 = 15 and then 30 - 15 = 15, which is 5 below
  // the frame's top. The root has no parent and is placed as in an unflipped one, so window points
  // count y upwards.
  Point point = p;
  while (view) {
    const double x = point.x - view->boundsOrigin_.x + view->frame_.minX();
    double y = point.y - view->boundsOrigin_.y;
    const View* parent = view->superview_;
    const bool parentFlipped = parent ? parent->isFlipped() : false;
    // Express y from the frame's bottom (y up) when this view is flipped, then place it in the
    // parent, which counts from its top when flipped.
    if (view->isFlipped()) y = view->frame_.height() - y;
    y = parentFlipped ? view->frame_.maxY() - y : view->frame_.minY() + y;
    point = Point{x, y};
    view = parent;
  }
  return point;
}

Rect View::convertToWindow(const Rect& r) const {
  const Point a = convertToWindow(Point{r.minX(), r.minY()});
  const Point b = convertToWindow(Point{r.maxX(), r.maxY()});
  // Flipping can swap which corner is the lower one, hence the minimum and the absolute size.
  return Rect::make(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

Point View::convertFromWindow(Point inWindow) const {
  // Down the tree from the root: the inverse of `convertToWindow`, one level at a time.
  std::vector<const View*> chain;
  // Collected from this view up to the root, then walked backwards below.
  for (const View* view = this; view; view = view->superview_) chain.push_back(view);
  Point point = inWindow;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const View* view = *it;
    const View* parent = view->superview_;
    const bool parentFlipped = parent ? parent->isFlipped() : false;
    const double x = point.x - view->frame_.minX() + view->boundsOrigin_.x;
    // Undoes the two y steps in reverse order: first the height above the frame's bottom, then the
    // view's own direction. With the frame at y 10, height 20, in a flipped parent, 15 gives 30 -
    // 15 = 15 and, for a flipped view, 20 - 15 = 5.
    double y = parentFlipped ? view->frame_.maxY() - point.y : point.y - view->frame_.minY();
    if (view->isFlipped()) y = view->frame_.height() - y;
    point = Point{x, y + view->boundsOrigin_.y};
  }
  return point;
}

Rect View::convertToScreen(const Rect& inBounds) const {
  const Rect inWindow = convertToWindow(inBounds);
  Window* owner = window();
  // Without a window the result stays in the coordinates of the tree's root.
  return owner ? owner->convertRectToScreen(inWindow) : inWindow;
}

// Considers the bounds of the ancestors alone; hidden views and siblings lying on top make no
// difference.
Rect View::visibleRect() const {
  Rect visible = bounds();
  const View* view = this;
  // Walk up, keeping the part inside each ancestor's bounds, then map back down.
  Rect inWindow = convertToWindow(visible);
  for (const View* parent = view->superview_; parent; parent = parent->superview_) {
    inWindow = inWindow.intersection(parent->convertToWindow(parent->bounds()));
    if (inWindow.isEmpty()) return Rect{};
  }
  const Point a = convertFromWindow(Point{inWindow.minX(), inWindow.minY()});
  const Point b = convertFromWindow(Point{inWindow.maxX(), inWindow.maxY()});
  return Rect::make(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

Rect View::treeRect(const Rect& inBounds) const {
  const double x = inBounds.minX() - boundsOrigin_.x;
  if (isFlipped()) return Rect::make(x, inBounds.minY() - boundsOrigin_.y, inBounds.width(), inBounds.height());
  // The rectangle's upper edge is its maxY when y runs up: in a view 100 high, y 10 and height 20
  // give a top of 100 - 30 = 70.
  const double top = frame_.height() - (inBounds.maxY() - boundsOrigin_.y);
  return Rect::make(x, top, inBounds.width(), inBounds.height());
}

// Decides each axis by itself: a fixed size beats the intrinsic one, which beats the current
// frame.
Size View::fittingSize() const {
  const Size intrinsic = intrinsicContentSize();
  Size size = frame_.size;
  if (intrinsic.width != kNoIntrinsicMetric) size.width = intrinsic.width;
  if (intrinsic.height != kNoIntrinsicMetric) size.height = intrinsic.height;
  if (fixedWidth_) size.width = *fixedWidth_;
  if (fixedHeight_) size.height = *fixedHeight_;
  return size;
}

void View::layoutSubtreeIfNeeded() {
  // Parents go first, so children lay out within the frames just given to them. No flag is
  // consulted; each call lays out the whole subtree.
  layout();
  for (const auto& child : subviews_) child->layoutSubtreeIfNeeded();
}

View* View::hitTest(Point pointInSuperview) {
  if (hidden_) return nullptr;
  // The frame is in the superview's bounds; containment is the usual half-open one.
  if (!frame_.contains(pointInSuperview)) return nullptr;
  const bool parentFlipped = superview_ && superview_->isFlipped();
  const double dy = pointInSuperview.y - frame_.minY();
  // The distance from the frame's edge carries over when both views count the same way, and is
  // mirrored otherwise: 5 into a frame 20 high becomes 15.
  const double y = parentFlipped == isFlipped() ? dy : frame_.height() - dy;
  const Point local{pointInSuperview.x - frame_.minX() + boundsOrigin_.x, y + boundsOrigin_.y};
  // From front to back, so the view drawn on top wins. Parts of a child outside this frame cannot
  // be hit, because the frame test above comes first.
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    if (View* hit = (*it)->hitTest(local)) return hit;
  }
  return this;
}

int View::addTrackingArea(const Rect& rect, unsigned options) {
  const int id = nextTrackingId_++;
  trackingAreas_.push_back(TrackingArea{id, rect, options});
  return id;
}

void View::removeTrackingArea(int id) {
  std::erase_if(trackingAreas_, [&](const TrackingArea& area) { return area.id == id; });
}

int View::addToolTip(const Rect& rect, std::weak_ptr<const ToolTipOwner> owner) {
  const int tag = nextToolTipTag_++;
  // The owner is held weakly, so a tool tip does not keep it alive.
  toolTipRects_.push_back(ToolTipRect{tag, rect, std::move(owner)});
  return tag;
}

void View::removeToolTip(int tag) {
  std::erase_if(toolTipRects_, [&](const ToolTipRect& tip) { return tip.tag == tag; });
}

void View::removeAllToolTips() { toolTipRects_.clear(); }

void View::addCursorRect(const Rect& rect, Cursor cursor) { cursorRects_.push_back(CursorRect{rect, cursor}); }

// The rectangle added last wins where several overlap. If its owner is gone the answer is empty,
// without trying earlier rectangles or the view's own tip.
std::string View::toolTipAt(Point inBounds) const {
  for (auto tip = toolTipRects_.rbegin(); tip != toolTipRects_.rend(); ++tip) {
    if (!tip->rect.contains(inBounds)) continue;
    const auto owner = tip->owner.lock();
    return owner ? owner->stringForToolTip(*this, tip->tag, inBounds) : std::string();
  }
  return toolTip_;
}

// The nearest view with an appearance of its own decides, then the window, then the current
// appearance.
AppearanceName View::effectiveAppearance() const {
  for (const View* view = this; view; view = view->superview_) {
    if (view->appearance_) return *view->appearance_;
  }
  if (Window* owner = window()) return owner->effectiveAppearance();
  return Appearance::current();
}

void View::effectiveAppearanceDidChange() {
  viewDidChangeEffectiveAppearance();
  for (const auto& child : subviews_) child->effectiveAppearanceDidChange();
}

ImageRef View::renderToImage(double scale) {
  if (!std::isfinite(scale) || scale <= 0) return nullptr;
  // Rounded up so a partly covered pixel is kept: 10.25 points at scale 2 need 21 pixels.
  const double width = std::ceil(frame_.width() * scale);
  const double height = std::ceil(frame_.height() * scale);
  // Written as a negated comparison so that NaN is refused too. The upper limit also keeps the
  // casts to int below in range.
  if (!(width >= 1 && height >= 1) || width > kLargestPixelSide || height > kLargestPixelSide) return nullptr;
  Canvas canvas(static_cast<int>(width), static_cast<int>(height), scale);
  drawTree(canvas);
  return canvas.finish();
}

// Expects the canvas origin at this view's top-left corner. Layers begun here must end in reverse
// order, the mask's before the one for alpha, or the wrong content would be masked or faded.
void View::drawTree(Canvas& canvas) {
  auto saved = canvas.save();
  // Pictures that draw themselves take this view's appearance.
  const DrawingAppearance::Scope drawingIn(effectiveAppearance());
  const Rect whole = Rect::make(0, 0, frame_.width(), frame_.height());
  const bool translucent = alpha_ < 1;
  if (translucent) canvas.beginLayer();
  // The layer's radius clips only with masksToBounds; without it, the radius still rounds the
  // background fill but not the picture or the children. The larger of the two radii is used.
  const double layerMask = wantsLayer_ && layer_.masksToBounds ? layer_.cornerRadius : 0;
  const double mask = std::max(layerMask, maskCornerRadius());
  if (mask > 0) {
    canvas.clipRoundedRect(whole, mask);
  } else {
    canvas.clip(whole);
  }
  if (wantsUpdateLayer()) {
    // Runs before the background, picture and mask are read, so what it sets for them shows in
    // this pass.
    updateLayer();
  }
  // Taken after updateLayer, which may change the mask. The pointer is used again once the
  // children are drawn, so drawing must not remove the mask.
  const MaskLayer* maskLayer = wantsLayer_ && layer_.mask ? &*layer_.mask : nullptr;
  if (maskLayer) canvas.beginLayer();
  if (wantsLayer_ && layer_.backgroundColor) {
    canvas.fillRoundedRect(whole, layer_.cornerRadius, layer_.backgroundColor->resolve(effectiveAppearance()));
  }
  if (wantsLayer_ && layer_.contents && !layer_.contents->isEmpty()) {
    const Image& picture = *layer_.contents;
    canvas.drawImage(picture, contentsPlace(layer_.contentsGravity, picture, layer_.contentsScale, whole));
  }
  // A view that updates its layer does not get a draw call.
  if (!wantsUpdateLayer()) {
    auto own = canvas.save();
    // Into the bounds' own space: y up from the bottom edge unless flipped.
    canvas.translate(-boundsOrigin_.x, isFlipped() ? -boundsOrigin_.y : boundsOrigin_.y);
    if (!isFlipped()) canvas.flip(frame_.height());
    draw(canvas);
  }
  needsDisplay_ = false;
  // In list order, over this view's own content and inside its clip.
  for (const auto& child : subviews_) {
    if (child->isHidden()) continue;
    const Rect place = treeRect(child->frame());
    // Saved for each child, so one child's offset does not carry over to the next.
    auto childSaved = canvas.save();
    canvas.translate(place.minX(), place.minY());
    child->drawTree(canvas);
  }
  if (maskLayer) {
    const bool hasPicture = maskLayer->contents && !maskLayer->contents->isEmpty();
    if (!hasPicture) {
      // A mask without a picture has no alpha anywhere: nothing of the layer shows.
      canvas.endLayer(0);
    } else {
      const Image& picture = *maskLayer->contents;
      const Rect box = treeRect(maskLayer->frame);
      const Sampling sampling =
          maskLayer->magnificationFilter == MagnificationFilter::nearest ? Sampling::nearest : Sampling::smooth;
      canvas.endLayerMasked(picture, contentsPlace(maskLayer->contentsGravity, picture, maskLayer->contentsScale, box),
                            sampling);
    }
  }
  // Ends last, so the view and its children fade as one picture and overlapping children do not
  // show through each other.
  if (translucent) canvas.endLayer(alpha_);
}

std::string View::describe() const {
  std::string name = typeid(*this).name();
  // Strip the mangling digits and namespace of a plain class name ("N8platform4ViewE").
  std::string readable;
  // Reads a length, takes that many characters and jumps past them, so digits inside a name are
  // not mistaken for a length. Later parts overwrite earlier ones: 8 gives "platform", then 4
  // gives "View", which stays.
  for (std::size_t i = 0; i < name.size();) {
    if (std::isdigit(static_cast<unsigned char>(name[i]))) {
      std::size_t length = 0;
      while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) length = length * 10 + (name[i++] - '0');
      readable = name.substr(i, length);
      i += length;
    } else {
      ++i;
    }
  }
  // A type name without any length in it is shown raw.
  if (readable.empty()) readable = name;
  std::string out = readable + " (" + number(frame_.minX()) + "," + number(frame_.minY()) + " " +
                    number(frame_.width()) + "x" + number(frame_.height()) + ")";
  if (!identifier_.empty()) out += " #" + identifier_;
  if (!toolTip_.empty()) out += " tip=\"" + toolTip_ + "\"";
  return out;
}

std::string View::dumpTree() const {
  std::string out;
  dumpInto(out, 0);
  return out;
}

void View::dumpInto(std::string& out, int depth) const {
  out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + describe() + (hidden_ ? " hidden" : "") + "\n";
  for (const auto& child : subviews_) child->dumpInto(out, depth + 1);
}

void View::mouseDown(const Event& event) {
  // Passed on unchanged, as the event's location is in window coordinates and needs no conversion
  // per level.
  if (superview_) superview_->mouseDown(event);
}

void View::mouseUp(const Event& event) {
  if (superview_) superview_->mouseUp(event);
}

// An open menu survives being replaced, because rightMouseDown holds its own reference while the
// menu is up.
void View::setMenu(std::unique_ptr<Menu> menu) { menu_ = std::move(menu); }

void View::rightMouseDown(const Event& event) {
  // The nearest view with a menu answers, starting from this one.
  if (!menu_) {
    if (superview_) superview_->rightMouseDown(event);
    return;
  }
  Window* owner = window();
  if (!owner) return;
  // The menu tracks until it closes, and a chosen item may take this view away: the menu is
  // kept alive here, and nothing of the view is used afterwards.
  const std::shared_ptr<Menu> shown = menu_;
  (void)shown->popUp(nullptr, owner->convertPointToScreen(event.locationInWindow));
}

void View::rightMouseUp(const Event& event) {
  // A view with a menu keeps the release to itself, as it did the press.
  if (!menu_ && superview_) superview_->rightMouseUp(event);
}

void View::scrollWheel(const Event& event) {
  if (superview_) superview_->scrollWheel(event);
}

// False once the root has passed the key on, meaning no view took it.
bool View::keyDown(const Event& event) { return superview_ ? superview_->keyDown(event) : false; }

// Offers the key to the visible children in list order and stops at the first that takes it. An
// override that handles keys itself must still call this for its children to be asked.
bool View::performKeyEquivalent(const Event& event) {
  for (const auto& child : subviews_) {
    if (child->isHidden()) continue;
    if (child->performKeyEquivalent(event)) return true;
  }
  return false;
}

void View::draw(Canvas&) {}

}  // namespace platform
