#include "platform/KeyViewLoop.h"

#include "platform/Geometry.h"
#include "platform/ScrollView.h"
#include "platform/View.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

struct Placed {
  View* view;
  Rect inWindow;  // y up
};

void collect(View& view, std::vector<Placed>& out) {
  if (view.isHidden()) return;
  if (view.canBecomeKeyView()) {
    out.push_back(Placed{&view, view.convertToWindow(view.bounds())});
    return;
  }
  for (const auto& child : view.subviews()) collect(*child, out);
}

bool middleWithin(const Rect& a, const Rect& b) { return a.midY() >= b.minY() && a.midY() <= b.maxY(); }

bool sameRow(const Rect& a, const Rect& b) { return middleWithin(a, b) && middleWithin(b, a); }

}  // namespace

bool KeyViewLoop::select(Window& window, bool forward) {
  View* content = window.contentView();
  if (!content) return false;
  const std::vector<View*> loop = of(*content);
  View* const start = window.firstResponder();
  View* candidate = step(loop, start, forward);
  // A view may still refuse the focus; try each other one once.
  for (std::size_t tried = 0; candidate && tried < loop.size(); ++tried) {
    if (candidate == start) return false;
    if (window.makeFirstResponder(candidate)) {
      // The focus moving there by keyboard would otherwise land out of sight.
      ScrollView::revealInEnclosingScrollViews(*candidate);
      return true;
    }
    candidate = step(loop, candidate, forward);
  }
  return false;
}

std::vector<View*> KeyViewLoop::of(View& root) {
  std::vector<Placed> placed;
  collect(root, placed);
  // Top edges first (highest first), then left to right; a stable order keeps ties in tree order.
  std::ranges::stable_sort(placed, [](const Placed& a, const Placed& b) {
    if (a.inWindow.maxY() != b.inWindow.maxY()) return a.inWindow.maxY() > b.inWindow.maxY();
    return a.inWindow.minX() < b.inWindow.minX();
  });
  // Rows: a view sits on a row's first view's row when each one's middle lies within the
  // other's height, so a field beside a slightly taller one is read left to right, while
  // fields stacked beside a tall view keep their top-to-bottom order.
  std::vector<View*> loop;
  loop.reserve(placed.size());
  for (std::size_t start = 0; start < placed.size();) {
    const Rect& anchor = placed[start].inWindow;
    std::size_t end = start + 1;
    while (end < placed.size() && sameRow(anchor, placed[end].inWindow)) ++end;
    std::stable_sort(placed.begin() + static_cast<std::ptrdiff_t>(start), placed.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const Placed& a, const Placed& b) { return a.inWindow.minX() < b.inWindow.minX(); });
    for (std::size_t i = start; i < end; ++i) loop.push_back(placed[i].view);
    start = end;
  }
  return loop;
}

View* KeyViewLoop::step(const std::vector<View*>& loop, const View* current, bool forward) {
  if (loop.empty()) return nullptr;
  const auto at = std::ranges::find_if(loop, [current](const View* view) {
    return current != nullptr && (view == current || current->isDescendantOf(*view));
  });
  if (at == loop.end()) return forward ? loop.front() : loop.back();
  const auto index = static_cast<std::size_t>(at - loop.begin());
  const std::size_t count = loop.size();
  return loop[forward ? (index + 1) % count : (index + count - 1) % count];
}

}  // namespace platform
