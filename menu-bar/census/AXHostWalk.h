#pragma once

#include "platform/Geometry.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What one census walk read from each host: one slot per asked process, in host order. The
// walk's iterations run on several threads at once; each writes only its own slot, and every
// read and write of a slot goes through the record's lock.
class AXHostWalk {
 public:
  struct Item {
    std::optional<std::string> identifier;
    std::optional<std::string> description;
    std::optional<std::string> title;
    platform::Rect frame;
    friend bool operator==(const Item&, const Item&) = default;
  };

  struct Slot {
    std::vector<Item> items;
    bool arrow = false;     // the host listed the system's overflow control
    double ms = 0;          // how long the host's walk took
    bool timedOut = false;  // some message to the host ran out of time
    friend bool operator==(const Slot&, const Slot&) = default;
  };

  explicit AXHostWalk(std::size_t count) : slots_(count) {}
  AXHostWalk(AXHostWalk&& other) noexcept;
  AXHostWalk& operator=(AXHostWalk&& other) noexcept;

  std::size_t size() const;
  // An index past the end reads as an empty slot and is not written.
  Slot slot(std::size_t index) const;
  void store(std::size_t index, Slot slot);

 private:
  mutable std::mutex lock_;
  std::vector<Slot> slots_;
};
