#include "usage/ModelName.h"

#include <deque>
#include <mutex>
#include <unordered_map>

namespace usage {
namespace {

// Every distinct model id seen, each once, for the life of the process. Logs name a handful
// of models across millions of lines, so the table stays small; entries point into it.
class NameTable {
 public:
  const std::optional<std::string>* intern(std::string_view name) {
    std::lock_guard guard(lock_);
    const auto found = index_.find(name);
    if (found != index_.end()) return found->second;
    const std::optional<std::string>& stored = names_.emplace_back(std::string(name));
    index_.emplace(std::string_view(*stored), &stored);
    return &stored;
  }

 private:
  std::mutex lock_;
  std::deque<std::optional<std::string>> names_;  // a deque never moves what it holds
  std::unordered_map<std::string_view, const std::optional<std::string>*> index_;
};

NameTable& table() {
  // Never destroyed: entries may still be read while the process exits.
  static NameTable* const instance = new NameTable();
  return *instance;
}

}  // namespace

constinit const std::optional<std::string> ModelName::kNone;

ModelName::ModelName(std::string_view name) {
  // Lines of one session mostly name the same model, so the last name found answers most
  // lookups without the table's lock.
  thread_local const std::optional<std::string>* last = nullptr;
  if (last == nullptr || **last != name) last = table().intern(name);
  value_ = last;
}

ModelName::ModelName(const std::optional<std::string>& name) {
  if (name) *this = ModelName(std::string_view(*name));
}

}  // namespace usage
