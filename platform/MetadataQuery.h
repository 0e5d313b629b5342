#pragma once

#include "platform/Time.h"
#include "platform/Value.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One search result: its attributes by name (texts, lists of texts, dates).
using MetadataItem = ValueDictionary;

// The Spotlight stand-in: a live search of the file index by one attribute. The predicate is
// structured (attribute, operator, one argument), so no searched text is ever read as query
// syntax. Results arrive on the main queue; the query posts its notifications on the in-process
// centre with its `identity()` as the notification's object: once when the first gathering
// ends, then, until it stops, whenever a change below its scopes changes its results (changes
// gathered over `notificationBatchingInterval`). Main thread.
class MetadataQuery {
 public:
  static constexpr const char* kDidFinishGatheringNotification = "NSMetadataQueryDidFinishGatheringNotification";
  static constexpr const char* kDidUpdateNotification = "NSMetadataQueryDidUpdateNotification";
  static constexpr const char* kUserHomeScope = "NSMetadataQueryUserHomeScope";

  static constexpr const char* kFSName = "kMDItemFSName";
  static constexpr const char* kDisplayName = "kMDItemDisplayName";
  static constexpr const char* kPath = "kMDItemPath";
  static constexpr const char* kURL = "kMDItemURL";
  static constexpr const char* kContentTypeTree = "kMDItemContentTypeTree";
  static constexpr const char* kLastUsedDate = "kMDItemLastUsedDate";

  // "attribute LIKE[cd] argument": a wildcard match ("*" any run, "?" one character, a
  // backslash takes the next character literally), case- and diacritic-insensitive.
  enum class Operator { likeIgnoringCaseAndDiacritics };
  struct Predicate {
    std::string attribute;
    Operator op = Operator::likeIgnoringCaseAndDiacritics;
    std::string argument;
  };
  struct SortKey {
    std::string attribute;
    bool ascending = true;
  };

  MetadataQuery();
  ~MetadataQuery();
  MetadataQuery(const MetadataQuery&) = delete;
  MetadataQuery& operator=(const MetadataQuery&) = delete;

  std::optional<Predicate> predicate;
  std::vector<std::string> searchScopes;
  std::optional<SortKey> sortKey;
  TimeInterval notificationBatchingInterval = 1;

  const std::string& identity() const { return identity_; }
  // False when it cannot start (no predicate, already started).
  bool start();
  void stop();
  bool isStarted() const { return started_; }
  bool isStopped() const { return stopped_; }
  // Live updates wait while disabled; results stay as they are. Updates held back meanwhile
  // arrive after the last enable, on a later turn of the main queue.
  void disableUpdates() { ++disabled_; }
  void enableUpdates();
  bool updatesDisabled() const { return disabled_ > 0; }

  std::size_t resultCount() const { return results_.size(); }
  // Null past the end.
  const MetadataItem* result(std::size_t index) const { return index < results_.size() ? &results_[index] : nullptr; }

  // Whether `text` matches a LIKE[cd] pattern; exposed for the backend and tests.
  static bool likeMatches(const std::string& pattern, const std::string& text);

 private:
  struct LiveWatch;

  void gatherInBackend();
  // A change below the scopes was seen: gather again after the batching interval.
  void noticeChange();
  void takeUpdate(std::vector<MetadataItem> results);
  void deliverHeldUpdate();

  std::string identity_;
  bool started_ = false;
  bool stopped_ = false;
  int disabled_ = 0;
  bool refreshScheduled_ = false;
  std::vector<MetadataItem> results_;
  std::optional<std::vector<MetadataItem>> heldResults_;
  std::shared_ptr<LiveWatch> live_;
  // Backend work that comes back later finds the query through this while it lives.
  std::shared_ptr<MetadataQuery*> self_ = std::make_shared<MetadataQuery*>(this);
};

}  // namespace platform
