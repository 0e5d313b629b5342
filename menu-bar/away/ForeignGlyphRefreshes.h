#pragma once

#include "platform/Time.h"
#include "platform/WeakRef.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class Timer;
}

// Another application's announced glyph change re-lays the packed cover: at most once a
// second (changes inside the second fold into one timer) and at most 20 times a minute per
// key. Made and owned by the manager, which passes in what the refresh needs of the hide and
// the packed cover; main thread only.
class ForeignGlyphRefreshes {
 public:
  // What the refresh needs of the manager.
  struct Needs {
    // A change of a glyph we draw, told first so a redraw while our icons are away sees it.
    std::function<void(const std::string& bundleID)> noteChangeWhileAway;
    // For the refresh's log line.
    std::function<bool()> collapsed;
    std::function<bool()> hasCover;
    std::function<bool()> packedLayoutShowing;
    // The packed cover's layout refresh.
    std::function<void()> refreshTightLayout;
  };

  explicit ForeignGlyphRefreshes(Needs needs);
  ~ForeignGlyphRefreshes();
  ForeignGlyphRefreshes(const ForeignGlyphRefreshes&) = delete;
  ForeignGlyphRefreshes& operator=(const ForeignGlyphRefreshes&) = delete;

  // The application `bundleID` says one of its glyphs changed; `layoutChanged` when its size did.
  void foreignGlyphChanged(const std::string& bundleID, bool layoutChanged);
  // One refresh at `at`, unless the key's budget is spent.
  void runForeignGlyphRefresh(platform::Date at);

  [[nodiscard]] const std::optional<platform::Date>& lastForeignGlyphRefreshAt() const {
    return lastForeignGlyphRefreshAt_;
  }
  [[nodiscard]] const std::shared_ptr<platform::Timer>& foreignGlyphRefreshTimer() const {
    return foreignGlyphRefreshTimer_;
  }
  [[nodiscard]] const std::set<std::string>& foreignGlyphPendingLayout() const { return foreignGlyphPendingLayout_; }
  [[nodiscard]] const std::map<std::string, std::vector<platform::Date>>& foreignGlyphRefreshTimes() const {
    return foreignGlyphRefreshTimes_;
  }

  void setLastForeignGlyphRefreshAtForTesting(std::optional<platform::Date> at) { lastForeignGlyphRefreshAt_ = at; }
  void setForeignGlyphPendingLayoutForTesting(std::set<std::string> pending) {
    foreignGlyphPendingLayout_ = std::move(pending);
  }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  Needs needs_;
  std::optional<platform::Date> lastForeignGlyphRefreshAt_;
  std::shared_ptr<platform::Timer> foreignGlyphRefreshTimer_;
  std::set<std::string> foreignGlyphPendingLayout_;
  std::map<std::string, std::vector<platform::Date>> foreignGlyphRefreshTimes_;
  platform::Lifetime lifetime_;
};
