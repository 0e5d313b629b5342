#include "platform/Defaults.h"

#include "platform/Bundle.h"
#include "platform/Files.h"
#include "platform/MainQueue.h"
#include "platform/Paths.h"
#include "platform/SetAside.h"
#include "platform/SystemLog.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace platform {
namespace {

const SystemLog& defaultsLog() {
  static const SystemLog log(kLogSubsystem, "defaults");
  return log;
}

// What tells one version of a domain file from the next: an atomic write is a new file, so
// its inode changes even when the size and the modification time come out the same.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modifiedNanoseconds = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

FileStamp stampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  return {true, info.st_dev, info.st_ino, info.st_size,
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// Every domain's values, loaded on first use; one flush for a burst of writes.
class DefaultsStore {
 public:
  static DefaultsStore& shared() {
    static DefaultsStore* store = [] {
      auto* created = new DefaultsStore();
      std::atexit([] { DefaultsStore::shared().flush(); });
      return created;
    }();
    return *store;
  }

  std::optional<Value> get(const std::string& domain, const std::string& key) {
    std::lock_guard lock(mutex_);
    const ValueDictionary& values = loaded(domain);
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
  }

  ValueDictionary all(const std::string& domain) {
    std::lock_guard lock(mutex_);
    return loaded(domain);
  }

  bool hasFile(const std::string& domain) {
    std::lock_guard lock(mutex_);
    loaded(domain);
    return present_.contains(domain);
  }

  void put(const std::string& domain, const std::string& key, std::optional<Value> value) {
    std::lock_guard lock(mutex_);
    ValueDictionary& values = loaded(domain);
    if (value) {
      values[key] = *value;
    } else if (values.erase(key) == 0) {
      return;
    }
    if (!replacedPending_.contains(domain)) pending_[domain][key] = std::move(value);
    present_.insert(domain);
    markDirty(domain);
  }

  void replace(const std::string& domain, std::optional<ValueDictionary> values) {
    std::lock_guard lock(mutex_);
    loaded(domain);
    if (values) {
      domains_[domain] = std::move(*values);
      present_.insert(domain);
    } else {
      domains_[domain].clear();
      present_.erase(domain);
    }
    // The whole domain is ours now: a re-read before it is written keeps it as it is.
    replacedPending_.insert(domain);
    pending_.erase(domain);
    markDirty(domain);
  }

  // Our changes not yet written are laid over the file as it is now, key by key (a whole
  // domain we replaced wins whole), and written at once; a file changed since we last read
  // or wrote it is read again first. Answers false when a write was due and did not go
  // through, the changes then kept in memory.
  bool synchronize(const std::string& domain) {
    std::lock_guard lock(mutex_);
    if (!domains_.contains(domain)) {
      loaded(domain);
      return true;
    }
    const FileStamp now = stampOf(pathFor(domain));
    if (now != stamps_[domain]) reread(domain, now);
    // Changes a failed write left pending are tried again.
    const auto ours = pending_.find(domain);
    const bool unwritten = (ours != pending_.end() && !ours->second.empty()) || replacedPending_.contains(domain);
    if (!dirty_.erase(domain) && !unwritten) return true;
    return write(domain);
  }

  void flush() {
    std::lock_guard lock(mutex_);
    for (const auto& domain : dirty_) write(domain);
    dirty_.clear();
    flushScheduled_ = false;
  }

  void reload() {
    std::lock_guard lock(mutex_);
    domains_.clear();
    present_.clear();
    unreadable_.clear();
    dirty_.clear();
    stamps_.clear();
    pending_.clear();
    replacedPending_.clear();
    flushScheduled_ = false;
  }

 private:
  static std::string pathFor(const std::string& domain) {
    return Paths::join(Paths::preferencesFolder(), domain + ".json");
  }

  ValueDictionary& loaded(const std::string& domain) {
    auto found = domains_.find(domain);
    if (found != domains_.end()) return found->second;
    ValueDictionary& values = domains_[domain];
    const std::string path = pathFor(domain);
    // Stamped before reading: a change that lands while we read is read again next time.
    stamps_[domain] = stampOf(path);
    auto text = Files::read(path);
    if (!text) {
      if (text.error().code == ENOENT) return values;
      // There but not readable (another owner's file, a folder in its place, too large): it reads
      // as empty, and is set aside before anything is written over it.
      unreadable_.insert(domain);
      defaultsLog().error("preferences " + domain + " could not be read (" + text.error().message +
                          "); it reads as empty and is set aside before the next write");
      return values;
    }
    present_.insert(domain);
    auto parsed = Value::fromJson(*text);
    if (parsed && parsed->is<ValueDictionary>()) {
      values = *parsed->as<ValueDictionary>();
      return values;
    }
    unreadable_.insert(domain);
    defaultsLog().error("preferences " + domain +
                        " could not be decoded; it reads as empty and is set aside before the next write");
    return values;
  }

  // The file as another writer left it, read again. One that cannot be read now leaves the
  // values as they were and is set aside before our next write.
  void reread(const std::string& domain, const FileStamp& now) {
    stamps_[domain] = now;
    if (replacedPending_.contains(domain)) return;
    ValueDictionary values;
    bool present = false;
    if (auto text = Files::read(pathFor(domain))) {
      auto parsed = Value::fromJson(*text);
      if (!parsed || !parsed->is<ValueDictionary>()) {
        unreadable_.insert(domain);
        defaultsLog().error("preferences " + domain + " changed on disk and could not be decoded; kept as they were");
        return;
      }
      values = *parsed->as<ValueDictionary>();
      present = true;
    } else if (text.error().code != ENOENT) {
      unreadable_.insert(domain);
      defaultsLog().error("preferences " + domain + " changed on disk and could not be read (" + text.error().message +
                          "); kept as they were");
      return;
    }
    unreadable_.erase(domain);
    const auto ours = pending_.find(domain);
    if (ours != pending_.end() && !ours->second.empty()) {
      for (const auto& [key, value] : ours->second) {
        if (value) {
          values[key] = *value;
        } else {
          values.erase(key);
        }
      }
      present = true;
    }
    domains_[domain] = std::move(values);
    if (present) {
      present_.insert(domain);
    } else {
      present_.erase(domain);
    }
  }

  // True when nothing unreadable is left in the way of a write.
  bool setAsideIfUnreadable(const std::string& domain) {
    if (!unreadable_.contains(domain)) return true;
    auto aside = SetAside::file(pathFor(domain));
    if (!aside && aside.error().code != ENOENT) {
      defaultsLog().error("preferences " + domain + " could not be set aside (" + aside.error().message +
                          "); not writing over it, so changes stay in memory only");
      return false;
    }
    unreadable_.erase(domain);
    if (aside) defaultsLog().notice("preferences " + domain + " could not be read; kept as " + *aside);
    return true;
  }

  void markDirty(const std::string& domain) {
    dirty_.insert(domain);
    if (flushScheduled_) return;
    flushScheduled_ = true;
    MainQueue::asyncAfter(1.0, [] { DefaultsStore::shared().flush(); });
  }

  // True when the file now holds the domain. Until then our changes stay pending, so a
  // re-read keeps them.
  bool write(const std::string& domain) {
    const std::string path = pathFor(domain);
    if (!setAsideIfUnreadable(domain)) return false;
    if (!present_.contains(domain)) {
      const auto removed = Files::remove(path);
      if (!removed && removed.error().code != ENOENT) return false;
      return written(domain);
    }
    if (auto made = Files::createFolders(Paths::preferencesFolder(), Files::kPlainFolder); !made) {
      defaultsLog().error("preferences folder: " + made.error().message);
      return false;
    }
    const Value root(domains_[domain]);
    if (!root.isWithinDepth()) {
      defaultsLog().error("preferences " + domain + " nest too deeply to be written; the file is left as it was");
      return false;
    }
    const std::string text = root.toJson(true) + "\n";
    if (auto done = Files::writeAtomically(path, text, Files::kPrivateFile); !done) {
      defaultsLog().error("preferences " + domain + ": " + done.error().message);
      return false;
    }
    return written(domain);
  }

  bool written(const std::string& domain) {
    stamps_[domain] = stampOf(pathFor(domain));
    pending_.erase(domain);
    replacedPending_.erase(domain);
    return true;
  }

  std::recursive_mutex mutex_;
  std::map<std::string, ValueDictionary> domains_;
  std::set<std::string> present_;
  std::set<std::string> unreadable_;  // on disk but unreadable, not yet set aside
  std::set<std::string> dirty_;
  // The file each domain was last read from or written to.
  std::map<std::string, FileStamp> stamps_;
  // Our changes since the last write, key by key (none: removed).
  std::map<std::string, std::map<std::string, std::optional<Value>>> pending_;
  // Domains we replaced whole since the last write.
  std::set<std::string> replacedPending_;
  bool flushScheduled_ = false;
};

template <class T>
std::optional<T> holding(const std::optional<Value>& value) {
  if (!value) return std::nullopt;
  if (const T* typed = value->as<T>()) return *typed;
  return std::nullopt;
}

}  // namespace

std::string Defaults::standardDomainName() {
  auto identifier = Bundle::main().identifier();
  return identifier && !identifier->empty() ? *identifier : std::string(kFallbackBundleIdentifier);
}

Defaults& Defaults::standard() {
  static Defaults* defaults = new Defaults(standardDomainName());
  return *defaults;
}

Defaults& Defaults::suite(const std::string& domain) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<Defaults>> suites;
  std::lock_guard lock(mutex);
  auto& slot = suites[domain];
  if (!slot) slot.reset(new Defaults(domain));
  return *slot;
}

std::optional<Value> Defaults::object(const std::string& key) const {
  if (auto own = DefaultsStore::shared().get(domain_, key)) return own;
  if (domain_ == kGlobalDomain || domain_ == kGlobalCurrentHostDomain) return std::nullopt;
  if (auto host = DefaultsStore::shared().get(kGlobalCurrentHostDomain, key)) return host;
  return DefaultsStore::shared().get(kGlobalDomain, key);
}

std::optional<bool> Defaults::boolean(const std::string& key) const {
  const auto value = object(key);
  return value ? value->coercedBool() : std::nullopt;
}

std::optional<std::int64_t> Defaults::integer(const std::string& key) const {
  const auto value = object(key);
  return value ? value->coercedInteger() : std::nullopt;
}

std::optional<double> Defaults::real(const std::string& key) const {
  auto value = object(key);
  return value ? value->doubleValue() : std::nullopt;
}

std::optional<std::string> Defaults::string(const std::string& key) const { return holding<std::string>(object(key)); }
std::optional<ValueArray> Defaults::array(const std::string& key) const { return holding<ValueArray>(object(key)); }
std::optional<ValueDictionary> Defaults::dictionary(const std::string& key) const {
  return holding<ValueDictionary>(object(key));
}
std::optional<Bytes> Defaults::data(const std::string& key) const { return holding<Bytes>(object(key)); }

void Defaults::set(const std::string& key, Value value) { DefaultsStore::shared().put(domain_, key, std::move(value)); }

void Defaults::remove(const std::string& key) { DefaultsStore::shared().put(domain_, key, std::nullopt); }

ValueDictionary Defaults::dictionaryRepresentation() const { return DefaultsStore::shared().all(domain_); }

std::optional<ValueDictionary> Defaults::persistentDomain(const std::string& name) const {
  if (!DefaultsStore::shared().hasFile(name)) return std::nullopt;
  return DefaultsStore::shared().all(name);
}

void Defaults::setPersistentDomain(const ValueDictionary& values, const std::string& name) {
  DefaultsStore::shared().replace(name, values);
}

void Defaults::removePersistentDomain(const std::string& name) { DefaultsStore::shared().replace(name, std::nullopt); }

std::optional<Value> Defaults::globalValue(const std::string& key, DefaultsHost host) {
  return DefaultsStore::shared().get(host == DefaultsHost::currentHost ? kGlobalCurrentHostDomain : kGlobalDomain, key);
}

void Defaults::setGlobalValue(const std::string& key, std::optional<Value> value, DefaultsHost host) {
  DefaultsStore::shared().put(host == DefaultsHost::currentHost ? kGlobalCurrentHostDomain : kGlobalDomain, key,
                              std::move(value));
}

void Defaults::synchronize() { DefaultsStore::shared().flush(); }

bool Defaults::synchronizeDomain() { return DefaultsStore::shared().synchronize(domain_); }

void Defaults::reloadForTesting() { DefaultsStore::shared().reload(); }

}  // namespace platform
