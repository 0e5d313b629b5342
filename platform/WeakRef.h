#pragma once

#include <memory>

namespace platform {

// What an object without shared ownership (a view, a window) carries so that others can hold
// it weakly: the token dies with the object.
class Lifetime {
 public:
  Lifetime() = default;
  // A copy is a new object with a life of its own.
  Lifetime(const Lifetime&) : Lifetime() {}
  Lifetime& operator=(const Lifetime&) { return *this; }
  std::weak_ptr<void> token() const { return token_; }

 private:
  std::shared_ptr<char> token_ = std::make_shared<char>(0);
};

// A weak, nullable reference to an object that carries a `Lifetime` (reached through its
// `lifetime()`); `get()` answers null once the object is gone. Main thread only.
template <typename T>
class WeakRef {
 public:
  WeakRef() = default;
  WeakRef(T* object) : object_(object) {  // NOLINT: a plain pointer converts on purpose
    if (object) token_ = object->lifetime().token();
  }
  T* get() const { return token_.expired() ? nullptr : object_; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const { return get(); }
  bool operator==(const WeakRef& other) const { return get() == other.get(); }

 private:
  T* object_ = nullptr;
  std::weak_ptr<void> token_;
};

}  // namespace platform
