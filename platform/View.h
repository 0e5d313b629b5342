#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"

#include <memory>
#include <vector>

namespace platform {

class Canvas;

// A retained view: a frame in its parent's space, bounds of its own, owned subviews, and
// drawing through a Canvas. Like an AppKit view, a view's own space has y up unless it is
// flipped; the canvas it draws on is always top-left with y down, and `canvasRect` converts.
class View {
 public:
  View() = default;
  explicit View(const Rect& frame);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  Rect frame() const { return frame_; }
  void setFrame(const Rect& frame) { frame_ = frame; }
  // The view's own space: the origin is the point at its bottom-left corner (top-left when
  // flipped); the size follows the frame.
  Rect bounds() const { return Rect{boundsOrigin_, frame_.size}; }
  void setBoundsOrigin(Point origin) { boundsOrigin_ = origin; }
  virtual bool isFlipped() const { return false; }

  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }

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
  // Hands the view back to the caller; empty when it has no superview.
  std::unique_ptr<View> removeFromSuperview();

  // Converts a rectangle in this view's bounds to the canvas it draws on.
  Rect canvasRect(const Rect& inBounds) const;

  // Draws the view and its visible subviews into a new picture of its bounds at `scale`
  // pixels per point; empty when the view has no area. A hidden view still draws itself
  // here; only hidden subviews are left out.
  ImageRef renderToImage(double scale);
  // Draws the view and its visible subviews with the canvas's origin at its top-left.
  void drawTree(Canvas& canvas);

 protected:
  // Draws this view's own content; subviews are drawn afterwards, on top.
  virtual void draw(Canvas& canvas);

 private:
  Rect frame_;
  Point boundsOrigin_;
  bool hidden_ = false;
  View* superview_ = nullptr;
  std::vector<std::unique_ptr<View>> subviews_;
};

}  // namespace platform
