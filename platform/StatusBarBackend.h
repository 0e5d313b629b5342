#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

class StatusItem;

// How the program's status items join the system's bar. StatusItem.cpp calls it; the backend
// (the simulated desktop here) lays the bar out and calls back to move the item's window.
namespace StatusBarBackend {
// Puts the item on the bar, at the slot its autosave name remembers (none: left of the rest).
std::uint64_t add(StatusItem& item);
// The item's name, length, visibility or content changed.
void update(StatusItem& item);
// The item was renamed: it moves to the slot the new name remembers.
void rename(StatusItem& item);
void remove(std::uint64_t id);
double thickness();
}  // namespace StatusBarBackend

}  // namespace platform
