#pragma once

#include "app/FolderPromptViewController.h"
#include "platform/EventMonitor.h"
#include "platform/NotificationCenter.h"
#include "platform/Popover.h"

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace platform {
class View;
}

// The small popover under one of the program's status-item buttons that asks for a name or
// shows a notice with a confirm and a cancel button. A passive notice opens without activating
// the program; closing it through one of its buttons hands the focus back to the application
// that was in front. Made lazily by its owner and kept; only texts and handlers change.
class FolderPromptPopover : public platform::PopoverDelegate {
 public:
  static constexpr double kFocusHandBackDelay = 0.1;

  platform::Popover popover;
  FolderPromptViewController content;
  std::optional<platform::EventMonitor::Token> monitor;
  std::optional<pid_t> frontPidBehindPassive;
  std::optional<platform::NotificationCenter::Token> frontWatch;
  bool confirmBringsAppForward = false;

  // What a caller sets before showing, in the order the prompt expects it.
  struct Prompt {
    std::string title;
    std::string message;
    bool editable = true;
    std::string fieldText;
    std::string confirmTitle = "Save";
    std::string cancelTitle = "Cancel";
    bool confirmBringsAppForward = false;
    std::function<void(const std::string&)> nameHandler;
    std::function<void()> confirmHandler;
  };

  FolderPromptPopover();
  ~FolderPromptPopover() override;
  FolderPromptPopover(const FolderPromptPopover&) = delete;
  FolderPromptPopover& operator=(const FolderPromptPopover&) = delete;

  // Shows under `button`, at `rect` within it (the button's bounds when none); a button in no
  // window shows nothing.
  void show(platform::View& button, std::optional<platform::Rect> rect, bool passive);
  // Sets the texts, field, buttons and handlers of `prompt` in the caller's order, then shows.
  void present(const Prompt& prompt, platform::View& button, std::optional<platform::Rect> rect, bool passive);
  void closeFromOwnButton(bool confirmed);

  void popoverDidClose(platform::Popover& popover) override;

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void watchFrontApp(bool passive);
  void stopWatchingFrontApp();
  void removeMonitor();

  bool reshowing_ = false;
  platform::Lifetime lifetime_;
};
