#include "menu-bar/census/BarItemNameOrder.h"

#include "app/LocalizedNameOrder.h"
#include "menu-bar/census/DodiRerBarItem.h"

#include <algorithm>

void sortByDisplayName(std::vector<DodiRerBarItem>& items) {
  const LocalizedNameOrder order;
  std::ranges::stable_sort(items, [&order](const DodiRerBarItem& a, const DodiRerBarItem& b) {
    return order.less(a.displayName, b.displayName);
  });
}
