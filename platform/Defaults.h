#pragma once

#include "platform/Value.h"

#include <optional>
#include <string>

namespace platform {

enum class DefaultsHost { anyHost, currentHost };

// The user defaults of one domain. Values are kept in memory and written atomically to
// <home>/Library/Preferences/<domain>.json shortly after a change (and at exit), so a burst
// of writes costs one file write. Reads are typed: a value of another kind reads as unset,
// except `boolean` and `integer`, which read numbers, strings and Booleans alike as the
// system's do (Value::coercedBool, Value::coercedInteger).
// The standard domain also falls back to the global domain on reads, as the system does.
// A domain file that is there but cannot be read or decoded reads as empty and is set aside
// (SetAside) before the first write; when it cannot be set aside nothing is written over it.
class Defaults {
 public:
  static constexpr const char* kGlobalDomain = ".GlobalPreferences";
  static constexpr const char* kGlobalCurrentHostDomain = ".GlobalPreferences.currentHost";

  static Defaults& standard();
  static Defaults& suite(const std::string& domain);
  static std::string standardDomainName();

  const std::string& domain() const { return domain_; }

  std::optional<Value> object(const std::string& key) const;
  std::optional<bool> boolean(const std::string& key) const;
  std::optional<std::int64_t> integer(const std::string& key) const;
  std::optional<double> real(const std::string& key) const;
  std::optional<std::string> string(const std::string& key) const;
  std::optional<ValueArray> array(const std::string& key) const;
  std::optional<ValueDictionary> dictionary(const std::string& key) const;
  std::optional<Bytes> data(const std::string& key) const;

  void set(const std::string& key, Value value);
  void remove(const std::string& key);
  ValueDictionary dictionaryRepresentation() const;

  // Another domain's stored values, as written on disk (no fallbacks).
  std::optional<ValueDictionary> persistentDomain(const std::string& name) const;
  void setPersistentDomain(const ValueDictionary& values, const std::string& name);
  void removePersistentDomain(const std::string& name);

  // Global keys, for any host or only this one.
  static std::optional<Value> globalValue(const std::string& key, DefaultsHost host);
  static void setGlobalValue(const std::string& key, std::optional<Value> value, DefaultsHost host);

  // Writes every changed domain now.
  static void synchronize();
  // Brings this domain and its file together, as another program may have changed the file:
  // a file changed since it was last read or written (its inode, size or modification time)
  // is read again, and our changes not yet written are laid over it key by key (a domain
  // replaced whole through setPersistentDomain stays as we set it) and written at once.
  // False when that write did not go through; the changes then stay in memory.
  bool synchronizeDomain();
  // Drops what is in memory, as a restart would; the next read loads from disk.
  static void reloadForTesting();

 private:
  explicit Defaults(std::string domain) : domain_(std::move(domain)) {}
  std::string domain_;
};

}  // namespace platform
