#pragma once

#include "platform/View.h"

#include <memory>
#include <optional>

namespace platform {

// A scroll view: a clip view over a document view (flipped documents scroll from the top),
// with overlay scrollers that take no room. The wheel scrolls it; a click on the scroller's
// track moves a page toward the click and the knob drags; Page Up, Page Down, Home and End
// scroll it while the keyboard is with a view inside it that leaves those keys alone.
class ScrollView : public View {
 public:
  // The visible part of the document; its bounds origin is the scroll position.
  class ClipView : public View {
   public:
    bool isFlipped() const override { return true; }
  };

  // A document view that makes its content for the part in view (a table's rows) hears when
  // that part moves or changes size.
  class Document {
   public:
    virtual void documentVisibleRectDidChange() = 0;

   protected:
    ~Document() = default;
  };

  ScrollView();
  explicit ScrollView(const Rect& frame);

  View* documentView() const { return document_; }
  View& setDocumentView(std::unique_ptr<View> view);
  template <typename T>
  T& setDocumentView(std::unique_ptr<T> view) {
    T& added = *view;
    setDocumentView(std::unique_ptr<View>(std::move(view)));
    return added;
  }
  ClipView& contentView() { return *clip_; }

  bool hasVerticalScroller() const { return hasVerticalScroller_; }
  void setHasVerticalScroller(bool has) { hasVerticalScroller_ = has; }
  bool drawsBackground() const { return drawsBackground_; }
  void setDrawsBackground(bool draws) { drawsBackground_ = draws; }
  const DynamicColor& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(DynamicColor color) { backgroundColor_ = color; }
  bool automaticallyAdjustsContentInsets() const { return adjustsInsets_; }
  void setAutomaticallyAdjustsContentInsets(bool adjusts) { adjustsInsets_ = adjusts; }

  // The scroll position: how far the document's top is above the clip view's top.
  double scrollOffset() const;
  void scrollTo(double offset);
  // The document's part that shows, in the document's space.
  Rect documentVisibleRect() const;
  // Scrolls the least that shows the rectangle (in the document's space, from its top).
  void scrollRectToVisible(const Rect& inDocument);
  double maxScrollOffset() const;
  // Whether the vertical scroller is drawn: wanted and the document taller than the clip view.
  bool showsVerticalScroller() const;

  // Scrolls every scroll view around `view` the least that shows it (the focus moving there
  // by keyboard would otherwise land out of sight).
  static void revealInEnclosingScrollViews(View& view);

  View* hitTest(Point pointInSuperview) override;
  void mouseDown(const Event& event) override;
  void mouseUp(const Event& event) override;
  bool keyDown(const Event& event) override;
  void scrollWheel(const Event& event) override;
  std::string describe() const override;

 protected:
  void draw(Canvas& canvas) override;
  void didResize(Size oldSize) override;

 private:
  // Points from the scroll view's top of a location in the window's space.
  double fromTop(Point inWindow) const;
  void followKnobDrag(const Event& screenEvent);
  void endKnobDrag();

  ClipView* clip_ = nullptr;
  // While the knob is dragged: how far below the knob's top the press took it.
  std::optional<double> knobGrab_;
  View* document_ = nullptr;
  bool hasVerticalScroller_ = false;
  bool drawsBackground_ = true;
  DynamicColor backgroundColor_ = NamedColor::controlBackground;
  bool adjustsInsets_ = true;
};

}  // namespace platform
