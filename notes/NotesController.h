#pragma once

#include "app/AnchorDismissGuard.h"
#include "notes/AppleNote.h"
#include "notes/NotePick.h"
#include "platform/EventMonitor.h"
#include "platform/Popover.h"
#include "platform/WeakRef.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class AppleNotesBridge;
class GlobalHotKey;
class NotesPopoverViewController;
class PopoverEscWatch;
class RowsPanelController;
struct NoteEditorContent;

namespace platform {
struct Rect;
class StatusButton;
class StatusItem;
class View;
class Window;
}  // namespace platform

// The Notes feature: its status item, the popover with the note list and editor, the hot key
// that opens it at the pointer, the right-click command panel, and the cached note list that
// every read of Notes fills (through the one bridge). Main thread only; every callback it
// hands out holds it weakly.
class NotesController : public platform::PopoverDelegate {
 public:
  // Where the popover was last opened: under a status button (weakly held), or at the pointer.
  struct OpenedFrom {
    enum class Kind { button, pointer };
    Kind kind = Kind::button;
    platform::WeakRef<platform::View> button{};
  };

  NotesController();
  ~NotesController() override;
  NotesController(const NotesController&) = delete;
  NotesController& operator=(const NotesController&) = delete;

  // Set by the shell: opens Settings on its Notes pane.
  std::function<void()> onOpenSettings;

  void tearDown();
  void installHotKeyIfEnabled();
  // Opens the popover under `from` (on the pinned note when there is one), or closes it.
  void present(platform::StatusButton* from);
  void presentAtPointer();
  // The status button's action: a right or Control click opens the command panel.
  void toggle();
  // The notes for the Settings window's pinned-note menu, from the cache or one list read.
  void notePickerItems(std::function<void(std::vector<NotePick>)> completion);
  // Re-reads the note list; the popover's rows follow the answer.
  void refresh();
  // Deletes a note in Notes, and drops it from the cache when that worked.
  void discardNote(const std::string& id);

  platform::StatusItem* statusItem() const { return statusItem_.get(); }
  platform::Popover& popover() const { return *popover_; }
  RowsPanelController& commandPanel();
  NotesPopoverViewController& editor() const { return *editor_; }
  AppleNotesBridge& notes() const { return *notes_; }
  const std::vector<AppleNote>& notesCache() const { return notesCache_; }
  bool notesCacheLoaded() const { return notesCacheLoaded_; }
  const OpenedFrom& lastOpenedFrom() const { return lastOpenedFrom_; }
  platform::Window* anchorWindow() const { return anchorWindow_.get(); }
  bool hasHotKey() const { return hotKey_ != nullptr; }
  // Whether the three event monitors are in place (they are exactly while the popover shows).
  bool monitorsInstalled() const { return popoverMonitor_ || localPopoverMonitor_ || shortcutKeyMonitor_; }

  void popoverDidClose(platform::Popover&) override;

  int hotKeyInstallsForTesting() const { return hotKeyInstalls_; }
  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  enum class InitialScreen { list, note };
  void presentFromHotKey();
  void showPopover(const platform::Rect& rect, platform::View& view, bool activateApp, InitialScreen initial,
                   const std::string& noteID, platform::StatusButton* anchorButton);
  void installMonitors(platform::StatusButton* anchorButton);
  void removeMonitors();
  void recordDismiss(const platform::WeakRef<platform::View>& anchor, double timestamp);
  void dropAnchorWindow();
  void wireEditorCallbacks();
  void loadNote(const std::string& id, std::function<void(const NoteEditorContent&)> completion);
  void listArrived(const std::vector<AppleNote>& notes, bool denied);

  std::unique_ptr<platform::StatusItem> statusItem_;
  std::unique_ptr<platform::Popover> popover_;
  std::unique_ptr<NotesPopoverViewController> editor_;
  std::optional<platform::EventMonitor::Token> popoverMonitor_;
  std::unique_ptr<PopoverEscWatch> popoverEscWatch_;
  AnchorDismissGuard dismissGuard_;
  std::optional<platform::EventMonitor::Token> localPopoverMonitor_;
  std::optional<platform::EventMonitor::Token> shortcutKeyMonitor_;
  std::unique_ptr<platform::Window> anchorWindow_;
  std::shared_ptr<GlobalHotKey> hotKey_;
  std::unique_ptr<AppleNotesBridge> notes_;
  std::vector<AppleNote> notesCache_;
  bool notesCacheLoaded_ = false;
  bool pinnedOpenPendingVerify_ = false;
  bool reopenAfterPermissionQuestion_ = false;
  OpenedFrom lastOpenedFrom_;
  std::unique_ptr<RowsPanelController> commandPanel_;
  int hotKeyInstalls_ = 0;
  platform::Lifetime lifetime_;
};
