#include "platform/sim/ModalUser.h"

#include "platform/Button.h"
#include "platform/MainQueue.h"
#include "platform/RunLoop.h"
#include "platform/TextField.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/ModalAnswers.h"
#include "platform/sim/SimAlertWindow.h"
#include "platform/sim/SimFilePanelWindow.h"

#include <filesystem>

#include <memory>
#include <optional>
#include <string>

namespace sim::ModalUser {
namespace {

// In a test the user looks again on the same instant; in the executable a little later.
constexpr double kRealLookAgain = 0.05;
// A test's user gives up on a window that never comes in front (another modal window that
// nobody answers holds it back).
constexpr int kVirtualLooks = 10000;

void lookForModalTurn(platform::WeakRef<platform::Window> weak, std::shared_ptr<std::function<void(ModalWindow&)>> act, int looks) {
  auto* window = dynamic_cast<ModalWindow*>(weak.get());
  if (!window || !window->isWaiting() || window->isOrphaned()) return;
  if (window->isFrontModal()) return (*act)(*window);
  const bool virtualTime = platform::RunLoop::main().isVirtual();
  if (virtualTime && looks >= kVirtualLooks) return;
  (void)platform::MainQueue::asyncAfter(virtualTime ? 0.0 : kRealLookAgain,
                                        [weak, act, looks] { lookForModalTurn(weak, act, looks + 1); });
}

// Clicks the entry's row, as the user picks it out of the list.
void pickRow(FilePanelWindow& panel, int row) {
  panel.table().scrollRowToVisible(row);
  if (platform::View* rowView = panel.table().rowViewAtRow(row)) pressView(*rowView);
  if (panel.table().selectedRow() != row) panel.table().selectRow(row);
}

void typeInto(platform::Window& window, platform::TextField& field, const std::string& text) {
  window.makeFirstResponder(&field);
  field.selectText();
  (void)field.insertText(text);
}

// Walks the panel to the path and presses its default button; answers false when the path
// cannot be reached through the panel.
bool walkTo(FilePanelWindow& panel, const std::string& path) {
  std::error_code error;
  const std::string target = FolderListing::standardised(path);
  if (panel.nameField()) {
    const bool intoFolder = path.ends_with('/');
    const std::string folder = intoFolder ? target : FolderListing::enclosingFolder(target);
    if (!std::filesystem::is_directory(folder, error)) return false;
    panel.goTo(folder);
    if (!intoFolder) typeInto(panel, *panel.nameField(), std::filesystem::path(target).filename().string());
    pressView(panel.defaultButton());
    return true;
  }
  const std::string folder = FolderListing::enclosingFolder(target);
  if (!std::filesystem::is_directory(folder, error)) return false;
  panel.goTo(folder);
  const auto row = panel.rowNamed(std::filesystem::path(target).filename().string());
  if (!row) return false;
  pickRow(panel, *row);
  pressView(panel.defaultButton());
  return true;
}

}  // namespace

bool answersUnasked() { return platform::RunLoop::main().isVirtual(); }

void whenInFront(ModalWindow& window, std::function<void(ModalWindow&)> act) {
  const platform::WeakRef<platform::Window> weak = &window;
  auto shared = std::make_shared<std::function<void(ModalWindow&)>>(std::move(act));
  (void)platform::MainQueue::async([weak, shared] { lookForModalTurn(weak, shared, 0); });
}

void alertShown(AlertWindow& window) {
  std::optional<Desktop::AlertAnswer> answer = Desktop::shared().takeAlertAnswer();
  std::optional<std::string> text = ModalAnswers::takeAlertFieldText(window.alert());
  if (!answer && !text && !answersUnasked()) return;
  const Desktop::AlertAnswer chosen = answer.value_or(Desktop::AlertAnswer{});
  whenInFront(window, [chosen, text](ModalWindow& shown) {
    auto& alert = static_cast<AlertWindow&>(shown);
    const platform::WeakRef<platform::Window> alive = &shown;
    if (chosen.whileShown) chosen.whileShown(alert.alert());
    if (!alive.get() || !alert.isWaiting()) return;
    if (platform::TextField* field = alert.firstField(); field && text) {
      alert.makeFirstResponder(field);
      field->selectText();
      (void)field->insertText(*text);
    }
    const int button = alert.clampedButton(chosen.button);
    pressView(*alert.buttons()[static_cast<std::size_t>(button)]);
    // A press that could not land (a disabled button) still gives the pre-set answer.
    if (alive.get() && alert.isWaiting()) alert.finish(button);
  });
}

void filePanelShown(FilePanelWindow& window, std::optional<std::optional<std::string>> preset) {
  if (!preset && !answersUnasked()) return;
  const std::optional<std::string> path = preset.value_or(std::nullopt);
  whenInFront(window, [path](ModalWindow& shown) {
    auto& panel = static_cast<FilePanelWindow&>(shown);
    const platform::WeakRef<platform::Window> alive = &shown;
    if (!path) {
      pressView(panel.cancelButton());
    } else if (!walkTo(panel, *path) && alive.get() && panel.isWaiting()) {
      panel.choose({*path});
    }
    // The walk ended somewhere the button did not finish (a folder it went into): the user
    // still chose the path.
    if (alive.get() && panel.isWaiting()) {
      if (path) {
        panel.choose({panel.nameField() && path->ends_with('/') ? FolderListing::child(*path, panel.nameField()->stringValue()) : *path});
      } else {
        panel.finish(FilePanelWindow::kCancelled);
      }
    }
  });
}

}  // namespace sim::ModalUser
