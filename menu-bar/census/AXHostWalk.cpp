#include "menu-bar/census/AXHostWalk.h"

#include <utility>

AXHostWalk::AXHostWalk(AXHostWalk&& other) noexcept {
  std::lock_guard guard(other.lock_);
  slots_ = std::move(other.slots_);
}

AXHostWalk& AXHostWalk::operator=(AXHostWalk&& other) noexcept {
  if (this == &other) return *this;
  std::scoped_lock guard(lock_, other.lock_);
  slots_ = std::move(other.slots_);
  return *this;
}

std::size_t AXHostWalk::size() const {
  std::lock_guard guard(lock_);
  return slots_.size();
}

AXHostWalk::Slot AXHostWalk::slot(std::size_t index) const {
  std::lock_guard guard(lock_);
  return index < slots_.size() ? slots_[index] : Slot{};
}

void AXHostWalk::store(std::size_t index, Slot slot) {
  std::lock_guard guard(lock_);
  if (index < slots_.size()) slots_[index] = std::move(slot);
}
