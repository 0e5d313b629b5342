#pragma once

#include "notes/NotePick.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class RowsPanelController;

namespace platform {
class Popover;
class StatusButton;
class StatusItem;
}  // namespace platform

// The Notes feature as the application shell drives it.
// Placeholder: its status item (autosave slot "Tarnfold.notes"), an empty popover and an empty
// command panel; the notes themselves come with the feature.
class NotesController {
 public:
  NotesController();
  ~NotesController();
  NotesController(const NotesController&) = delete;
  NotesController& operator=(const NotesController&) = delete;

  std::function<void()> onOpenSettings;

  void tearDown();
  void installHotKeyIfEnabled();
  void present(platform::StatusButton* from);
  // Completes on the main thread with the notes' picks (none known to the placeholder).
  void notePickerItems(std::function<void(std::vector<NotePick>)> completion);

  platform::StatusItem* statusItem() const { return statusItem_.get(); }
  platform::Popover& popover() const { return *popover_; }
  RowsPanelController& commandPanel() const { return *commandPanel_; }

  int hotKeyInstallsForTesting() const { return hotKeyInstalls_; }

 private:
  std::unique_ptr<platform::StatusItem> statusItem_;
  std::unique_ptr<platform::Popover> popover_;
  std::unique_ptr<RowsPanelController> commandPanel_;
  int hotKeyInstalls_ = 0;
};
