/*
 * Serves the manager's item lists: listItems hands out the cached bar reading, while the other
 * queries return empty results or false and the member edits change nothing.
 */
#include "menu-bar/DodiRerManagerController.h"

void DodiRerManagerController::listNewlyCoveredIcons() {}
void DodiRerManagerController::persistMembers() {}
void DodiRerManagerController::toggleMember(const std::string&) {}
void DodiRerManagerController::addAction(platform::MenuItem&) {}
void DodiRerManagerController::removeAction(platform::MenuItem&) {}
void DodiRerManagerController::renameAction(platform::MenuItem&) {}
// Returned by value, so a caller may sort or filter its list without disturbing cache, which
// pressWhenOnScreen counts per owner.
std::vector<DodiRerManagerController::BarItem> DodiRerManagerController::listItems() const { return cache; }
std::set<std::string> DodiRerManagerController::onBarKeys() const { return {}; }
std::vector<DodiRerManagerController::BarItem> DodiRerManagerController::curatedItems() { return {}; }
std::vector<DodiRerManagerController::BarItem> DodiRerManagerController::addToListItems() const { return {}; }
bool DodiRerManagerController::isExcluded(const std::string&, const std::optional<std::string>&) { return false; }
