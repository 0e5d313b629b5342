#pragma once

#include <vector>

struct DodiRerBarItem;

// Orders items by display name, ignoring case as the user's language does; equal names keep
// their order.
void sortByDisplayName(std::vector<DodiRerBarItem>& items);
