#include "platform/MetadataQuery.h"

#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/Workspace.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Driver.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace sim {
namespace {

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
  item[MetadataQuery::kLastUsedDate] =
      Value(DateValue{dateFromUnixTime(static_cast<double>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9)});
  return item;
}

const std::string* textAttribute(const MetadataItem& item, const std::string& attribute) {
  const auto found = item.find(attribute);
  return found == item.end() ? nullptr : found->second.as<std::string>();
}

// Every entry below `scope`, links not followed, in a stable order.
void indexScope(const std::string& scope, const MetadataQuery::Predicate& predicate, std::vector<MetadataItem>& out) {
  std::vector<std::string> folders{scope};
  std::size_t seen = 0;
  for (std::size_t at = 0; at < folders.size() && seen < sim::kIndexedEntriesCap; ++at) {
    auto names = Files::listFolder(folders[at]);
    if (!names) continue;
    std::ranges::sort(*names);
    const std::string base = folders[at].ends_with('/') ? folders[at] : folders[at] + "/";
    for (const std::string& name : *names) {
      ++seen;
      const std::string path = base + name;
      struct stat info {};
      if (::lstat(path.c_str(), &info) != 0) continue;
      MetadataItem item = itemFor(path, name, info);
      if (S_ISDIR(info.st_mode)) folders.push_back(path);
      const std::string* value = textAttribute(item, predicate.attribute);
      if (value && MetadataQuery::likeMatches(predicate.argument, *value)) out.push_back(std::move(item));
    }
  }
}

}  // namespace

void MetadataQuery::gatherInBackend() {
  const Predicate query = *predicate;
  std::vector<std::string> scopes;
  for (const auto& scope : searchScopes) scopes.push_back(scope == kUserHomeScope ? Paths::home() : scope);
  const std::optional<SortKey> sort = sortKey;
  sim::Desktop::shared().record("spotlight " + query.attribute + " like " + query.argument);
  std::weak_ptr<MetadataQuery*> weak = self_;
  MainQueue::asyncAfter(notificationBatchingInterval, [weak, query, scopes, sort] {
    const auto alive = weak.lock();
    if (!alive) return;
    MetadataQuery& self = **alive;
    if (self.stopped_) return;
    std::vector<MetadataItem> found;
    for (const auto& scope : scopes) indexScope(scope, query, found);
    if (sort) {
      std::ranges::stable_sort(found, [&sort](const MetadataItem& a, const MetadataItem& b) {
        const auto dateOf = [&sort](const MetadataItem& item) {
          const auto at = item.find(sort->attribute);
          const DateValue* date = at == item.end() ? nullptr : at->second.as<DateValue>();
          return date ? date->seconds : kDistantPast;
        };
        return sort->ascending ? dateOf(a) < dateOf(b) : dateOf(a) > dateOf(b);
      });
    }
    self.results_ = std::move(found);
    NotificationCenter::shared().post(Notification{kDidFinishGatheringNotification, self.identity_, {}});
  });
}

}  // namespace platform
