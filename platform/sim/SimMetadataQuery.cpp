/*
 * Answers metadata queries by walking the real folders below the scopes, then keeps the results
 * current through inotify. A gathering runs on the background queue, and its results return to the
 * main queue to be stored and announced. From then on LiveWatch turns file events into
 * noticeChange, which waits one batching interval, gathers everything afresh and hands the outcome
 * to takeUpdate; that posts only when the results differ and updates are not held back. The queued
 * blocks carry copies of the query's settings and a weak handle, and touch the query itself only
 * on the main queue.
 */
#include "platform/MetadataQuery.h"

#include "platform/BackgroundQueue.h"
#include "platform/FileDescriptor.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Driver.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace sim {
namespace {

// Names that replace an entry's file name, keyed by full path. The driver writes them while a
// background gathering may be reading, so each access takes the lock.
struct SpotlightIndex {
  std::mutex lock;
  std::map<std::string, std::string> displayNames;
};

SpotlightIndex& spotlightIndex() {
  static SpotlightIndex index;
  return index;
}

// The index covers at most this many entries of a scope.
constexpr std::size_t kIndexedEntriesCap = 50000;

}  // namespace

// An empty name removes the entry, and the item goes back to its file name. Only the table changes
// here: a running query picks the new name up at its next gathering.
void Driver::setSpotlightDisplayName(const std::string& path, std::optional<std::string> name) {
  SpotlightIndex& index = spotlightIndex();
  const std::lock_guard guard(index.lock);
  if (name) {
    index.displayNames[path] = *name;
  } else {
    index.displayNames.erase(path);
  }
}

}  // namespace sim

namespace platform {
namespace {

std::string displayNameOf(const std::string& path, const std::string& name) {
  sim::SpotlightIndex& index = sim::spotlightIndex();
  const std::lock_guard guard(index.lock);
  const auto found = index.displayNames.find(path);
  // The result is a copy made while the lock is still held, so a later change to the table cannot
  // touch it.
  return found == index.displayNames.end() ? name : found->second;
}

MetadataItem itemFor(const std::string& path, const std::string& name, const struct stat& info) {
  MetadataItem item;
  item[MetadataQuery::kPath] = Value(path);
  item[MetadataQuery::kFSName] = Value(name);
  item[MetadataQuery::kDisplayName] = Value(displayNameOf(path, name));
  ValueArray types;
  if (S_ISDIR(info.st_mode) && !Workspace::isFilePackage(path)) {
    types = {Value("public.folder"), Value("public.directory"), Value("public.item")};
  } else if (S_ISDIR(info.st_mode)) {
    types = {Value("com.apple.package"), Value("public.directory"), Value("public.item")};
  } else {
    types = {Value("public.data"), Value("public.item")};
  }
  item[MetadataQuery::kContentTypeTree] = Value(std::move(types));
  // The modification time serves as the last-used date, with the nanoseconds as a fraction: 100 s
  // and 500000000 ns give 100.5.
  item[MetadataQuery::kLastUsedDate] =
      Value(DateValue{dateFromUnixTime(static_cast<double>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9)});
  return item;
}

// Null when the item lacks the attribute or holds no string under it; indexScope takes that as no
// match.
const std::string* textAttribute(const MetadataItem& item, const std::string& attribute) {
  const auto found = item.find(attribute);
  return found == item.end() ? nullptr : found->second.as<std::string>();
}

struct Gathered {
  std::vector<MetadataItem> items;
  std::vector<std::string> folders;  // every folder looked into, for the live watch
};

// Every entry below `scope`, links not followed, in a stable order.
void indexScope(const std::string& scope, const MetadataQuery::Predicate& predicate, Gathered& out) {
  // Doubles as the work list: subfolders are appended while `at` moves forward, so the walk goes
  // level by level. An index is used because push_back may move the elements.
  std::vector<std::string> folders{scope};
  std::size_t seen = 0;
  std::size_t at = 0;
  // The cap is tested between folders, so a folder once begun is read to its end: 49,999 entries
  // seen and a next folder of 10 make 50,009. The count starts anew for each scope.
  for (; at < folders.size() && seen < sim::kIndexedEntriesCap; ++at) {
    auto names = Files::listFolder(folders[at]);
    // A folder that cannot be listed is passed over and also stays out of the watch list.
    if (!names) continue;
    out.folders.push_back(folders[at]);
    // Sorting the names makes two gatherings of an unchanged tree come out in the same order,
    // which the comparison in takeUpdate depends on.
    std::ranges::sort(*names);
    // Avoids a double slash for the root: "/" stays "/", while "/tmp" becomes "/tmp/".
    const std::string base = folders[at].ends_with('/') ? folders[at] : folders[at] + "/";
    for (const std::string& name : *names) {
      ++seen;
      const std::string path = base + name;
      struct stat info {};
      // An entry may vanish between the listing and this call; it is then skipped. Since lstat
      // describes a link itself, a link to a folder is not descended into, and link cycles cannot
      // trap the walk.
      if (::lstat(path.c_str(), &info) != 0) continue;
      MetadataItem item = itemFor(path, name, info);
      if (S_ISDIR(info.st_mode)) folders.push_back(path);
      const std::string* value = textAttribute(item, predicate.attribute);
      if (value && MetadataQuery::likeMatches(predicate.argument, *value)) out.items.push_back(std::move(item));
    }
  }
}

// Off the main thread: reads the file system and the display-name table only.
Gathered gather(const MetadataQuery::Predicate& query, const std::vector<std::string>& scopes,
                const std::optional<MetadataQuery::SortKey>& sort) {
  Gathered found;
  for (const auto& scope : scopes) indexScope(scope, query, found);
  if (sort) {
    // Items without a date under the sort attribute count as kDistantPast. Equal dates keep the
    // order of the walk because the sort is stable, and both directions use a strict comparison,
    // as the sort requires.
    std::ranges::stable_sort(found.items, [&sort](const MetadataItem& a, const MetadataItem& b) {
      const auto dateOf = [&sort](const MetadataItem& item) {
        const auto at = item.find(sort->attribute);
        const DateValue* date = at == item.end() ? nullptr : at->second.as<DateValue>();
        return date ? date->seconds : kDistantPast;
      };
      return sort->ascending ? dateOf(a) < dateOf(b) : dateOf(a) > dateOf(b);
    });
  }
  return found;
}

}  // namespace

// The index's view of changes below a live query's scopes: one inotify descriptor watching
// every folder the last gathering looked into (links never followed). A reader thread turns
// a burst of events into one main-queue call of `onChange`.
struct MetadataQuery::LiveWatch {
  // IN_ONLYDIR refuses a path that has stopped being a folder since it was listed. IN_CLOSE_WRITE
  // reports a written file once it is closed, not at each write.
  static constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE |
                                         IN_ATTRIB | IN_DONT_FOLLOW | IN_ONLYDIR;

  static std::shared_ptr<LiveWatch> open(std::function<void()> onChange) {
    FileDescriptor inotify(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    FileDescriptor stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    // Without both descriptors there is no watch; the query still gathers, but hears of no later
    // changes.
    if (inotify.get() < 0 || stop.get() < 0) return nullptr;
    auto watch = std::make_shared<LiveWatch>(inotify.release(), stop.release());
    // The thread gets a plain pointer: a shared one would keep the watch alive, and its
    // destructor, which stops the thread, would not run. The pointer stays good because the
    // destructor joins.
    LiveWatch* raw = watch.get();
    auto queued = watch->queued;
    raw->reader = std::thread([raw, queued, onChange = std::move(onChange)] {
      // Events are read in place, hence the alignment. One event takes at most 16 + 256 bytes, so
      // the buffer holds several.
      alignas(struct inotify_event) char buffer[4096];
      pollfd fds[2] = {{raw->inotifyFd.get(), POLLIN, 0}, {raw->stopFd.get(), POLLIN, 0}};
      for (;;) {
        if (::poll(fds, 2, -1) < 0) {
          if (errno == EINTR) continue;
          return;
        }
        // The stop signal wins over pending events. An error on the inotify descriptor without
        // readable data also ends the thread, which would otherwise spin.
        if (fds[1].revents != 0 || (fds[0].revents & POLLIN) == 0) return;
        bool changed = false;
        for (;;) {
          // The descriptor does not block, so the loop ends with a failed read once the queue is
          // drained.
          const ssize_t length = ::read(raw->inotifyFd.get(), buffer, sizeof buffer);
          if (length <= 0) break;
          for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + offset);
            // A removed watch (its folder gone) says nothing the parent folder has not said.
            if ((event->mask & IN_IGNORED) == 0) changed = true;
            // Events vary in size: a 16-byte header and `len` bytes of padded name, so a `len` of
            // 16 moves on by 32.
            offset += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
          }
        }
        // When exchange returns true, a call is already waiting on the main queue and will cover
        // these events too.
        if (!changed || queued->exchange(true)) continue;
        MainQueue::async([queued, onChange] {
          // Cleared before the call, so that a change arriving while onChange runs queues another
          // one.
          queued->store(false);
          onChange();
        });
      }
    });
    return watch;
  }

  LiveWatch(int inotify, int stop) : inotifyFd(inotify), stopFd(stop) {}
  ~LiveWatch() {
    const std::uint64_t one = 1;
    // Wakes the poll, and the join then waits for the reader to leave. Both must happen before the
    // members go, as the thread uses the descriptors until it ends.
    [[maybe_unused]] const ssize_t written = ::write(stopFd.get(), &one, sizeof one);
    if (reader.joinable()) reader.join();
  }

  // Adds the folders not yet watched; a folder past the system's watch limit goes unwatched.
  void watch(const std::vector<std::string>& folders) {
    // Adding a folder again just renews its existing watch with the same mask, so callers can pass
    // the full list after every gathering.
    for (const auto& folder : folders) (void)::inotify_add_watch(inotifyFd.get(), folder.c_str(), kMask);
  }

  FileDescriptor inotifyFd;
  FileDescriptor stopFd;
  // Shared with the block on the main queue, which may run after the watch is gone.
  std::shared_ptr<std::atomic<bool>> queued = std::make_shared<std::atomic<bool>>(false);
  std::thread reader;
};

void MetadataQuery::gatherInBackend() {
  const Predicate query = *predicate;
  std::vector<std::string> scopes;
  for (const auto& scope : searchScopes) scopes.push_back(scope == kUserHomeScope ? Paths::home() : scope);
  const std::optional<SortKey> sort = sortKey;
  sim::Desktop::shared().record("spotlight " + query.attribute + " like " + query.argument);
  // Locks only while the query exists. It guards a pointer to the query and does not prolong the
  // query's life.
  std::weak_ptr<MetadataQuery*> weak = self_;
  live_ = LiveWatch::open([weak] {
    if (const auto alive = weak.lock()) (*alive)->noticeChange();
  });
  BackgroundQueue::async(QualityOfService::userInitiated, [weak, query, scopes, sort] {
    Gathered found = gather(query, scopes, sort);
    MainQueue::async([weak, found = std::move(found)]() mutable {
      const auto alive = weak.lock();
      if (!alive) return;
      MetadataQuery& self = **alive;
      if (self.stopped_) return;
      if (self.live_) self.live_->watch(found.folders);
      // Stored before the notification goes out, so observers already find the new results. The
      // notification is posted even when nothing matched.
      self.results_ = std::move(found.items);
      NotificationCenter::shared().post(Notification{kDidFinishGatheringNotification, self.identity_, {}});
    });
  });
}

void MetadataQuery::noticeChange() {
  // One refresh serves all changes within an interval: with an interval of 1 s, changes at 0, 0.2
  // and 0.9 s lead to one gathering after about 1 s. The flag falls before that gathering starts,
  // so a change during it schedules the next.
  if (stopped_ || refreshScheduled_) return;
  refreshScheduled_ = true;
  const Predicate query = *predicate;
  std::vector<std::string> scopes;
  for (const auto& scope : searchScopes) scopes.push_back(scope == kUserHomeScope ? Paths::home() : scope);
  const std::optional<SortKey> sort = sortKey;
  std::weak_ptr<MetadataQuery*> weak = self_;
  MainQueue::asyncAfter(notificationBatchingInterval, [weak, query, scopes, sort] {
    const auto alive = weak.lock();
    if (!alive) return;
    (*alive)->refreshScheduled_ = false;
    if ((*alive)->stopped_) return;
    BackgroundQueue::async(QualityOfService::userInitiated, [weak, query, scopes, sort] {
      Gathered found = gather(query, scopes, sort);
      MainQueue::async([weak, found = std::move(found)]() mutable {
        const auto alive = weak.lock();
        if (!alive || (*alive)->stopped_) return;
        MetadataQuery& self = **alive;
        // Folders that appeared since the last gathering join the watch here.
        if (self.live_) self.live_->watch(found.folders);
        self.takeUpdate(std::move(found.items));
      });
    });
  });
}

void MetadataQuery::takeUpdate(std::vector<MetadataItem> results) {
  // With results held back, even an unchanged list must go on, because it has to replace or drop
  // the outdated held one.
  if (!heldResults_ && results == results_) return;
  if (updatesDisabled()) {
    // Only the newest results are kept; an earlier held list is overwritten.
    heldResults_ = std::move(results);
    return;
  }
  heldResults_.reset();
  // A change that was undone while updates were held ends here without a notification.
  if (results == results_) return;
  results_ = std::move(results);
  NotificationCenter::shared().post(Notification{kDidUpdateNotification, identity_, {}});
}

void MetadataQuery::deliverHeldUpdate() {
  std::weak_ptr<MetadataQuery*> weak = self_;
  MainQueue::async([weak] {
    const auto alive = weak.lock();
    if (!alive) return;
    MetadataQuery& self = **alive;
    // Checked again on this later turn, since the query may have been stopped or its updates
    // disabled after the call was queued.
    if (self.stopped_ || self.updatesDisabled() || !self.heldResults_) return;
    std::vector<MetadataItem> held = std::move(*self.heldResults_);
    self.heldResults_.reset();
    self.takeUpdate(std::move(held));
  });
}

}  // namespace platform
