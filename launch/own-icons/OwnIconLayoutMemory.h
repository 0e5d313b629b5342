#pragma once

#include "menu-bar/own-icons/OwnIconRehomePlan.h"
#include "platform/Time.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class DodiRerManagerController;

// What the program remembers of how the user arranged our icons: their order among themselves,
// and the whole layout right of the chevron with the other applications' items there, each
// stored once a second look agrees. Made and owned by the application delegate, which passes
// in what the memory needs of it; main thread only.
class OwnIconLayoutMemory {
 public:
  struct Needs {
    // The hide manager, when it was made.
    std::function<DodiRerManagerController*()> manager;
  };

  // Another application's item on the main bar, by its foreign key ("app:…" or a cache key).
  struct ForeignBarItem {
    std::string key;
    double minX = 0;
    double maxX = 0;
    friend bool operator==(const ForeignBarItem&, const ForeignBarItem&) = default;
  };
  // Everything right of the chevron on the main bar, left to right, and every foreign item there.
  struct FullLayout {
    std::vector<std::string> layout;
    std::vector<ForeignBarItem> foreign;
  };
  // A learned full layout that differs from the stored one, and when it was first learned.
  struct FullLayoutCandidate {
    std::vector<std::string> layout;
    platform::Date at = 0;
  };

  explicit OwnIconLayoutMemory(Needs needs);
  ~OwnIconLayoutMemory();
  OwnIconLayoutMemory(const OwnIconLayoutMemory&) = delete;
  OwnIconLayoutMemory& operator=(const OwnIconLayoutMemory&) = delete;

  // The layout right of the chevron from a bar reading at most `maxAge` old (zero reads afresh);
  // none without the chevron among `icons` or without the manager.
  std::optional<FullLayout> currentFullLayout(const std::vector<OwnIconRehomePlan::Icon>& icons,
                                              platform::TimeInterval maxAge);
  // Stores the order `showing` once two looks in a row saw it and it differs from `remembered`.
  void learnOwnIconOrder(const std::vector<std::string>& showing, const std::vector<std::string>& remembered);
  // Our icons were read off another bar or several: an order seen is not confirmed by the next.
  void forgetOrderSeen() { orderSeen_.clear(); }
  // Reads the layout right of the arrow now and then, and stores one that held for 20 s.
  void learnFullLayout(const std::vector<OwnIconRehomePlan::Icon>& icons);

  // A new own-icon order seen once, stored when the next pass sees it again.
  [[nodiscard]] const std::vector<std::string>& orderSeen() const { return orderSeen_; }
  [[nodiscard]] const std::optional<FullLayoutCandidate>& fullLayoutCandidate() const { return fullLayoutCandidate_; }
  [[nodiscard]] platform::Date fullLayoutReadAt() const { return fullLayoutReadAt_; }
  // The arrangement signature of our icons at that read.
  [[nodiscard]] const std::vector<std::string>& fullLayoutSignature() const { return fullLayoutSignature_; }

  // Seams for tests that start from an order seen once, or from nothing learned.
  void setOrderSeenForTesting(std::vector<std::string> order) { orderSeen_ = std::move(order); }
  void forgetFullLayoutForTesting() {
    fullLayoutCandidate_.reset();
    fullLayoutReadAt_ = platform::kDistantPast;
    fullLayoutSignature_.clear();
  }

 private:
  Needs needs_;
  std::vector<std::string> orderSeen_;
  std::optional<FullLayoutCandidate> fullLayoutCandidate_;
  platform::Date fullLayoutReadAt_ = platform::kDistantPast;
  std::vector<std::string> fullLayoutSignature_;
};
