#include "platform/sim/ModalInput.h"

#include "platform/SharedApplication.h"
#include "platform/Window.h"
#include "platform/sim/SimModalWindow.h"

#include <algorithm>
#include <vector>

namespace sim::ModalInput {
namespace {

struct Hanging {
  platform::WeakRef<platform::Window> parent;
  std::unique_ptr<ModalWindow> sheet;
};

std::vector<Hanging>& hangingSheets() {
  static auto* hanging = new std::vector<Hanging>();
  return *hanging;
}

bool windowHoldsWindow(const platform::Window& outer, const platform::Window& window) {
  for (const platform::Window* up = window.parentWindow(); up; up = up->parentWindow()) {
    if (up == &outer) return true;
  }
  return false;
}

}  // namespace

bool windowTakesMouse(std::uint32_t windowNumber) {
  const platform::Window* window = platform::Window::withNumber(windowNumber);
  if (!window) return true;
  if (sheetOf(*window)) return false;
  const platform::Window* modal = platform::SharedApplication::modalWindow();
  if (!modal || modal == window || window->level() >= platform::WindowLevel::popUpMenu) return true;
  return windowHoldsWindow(*modal, *window);
}

void attachSheet(platform::Window& parent, std::unique_ptr<ModalWindow> sheet) {
  // Sheets whose windows went answer nobody: they go now.
  std::vector<Hanging> orphans;
  auto& all = hangingSheets();
  for (auto it = all.begin(); it != all.end();) {
    if (it->parent.get()) {
      ++it;
      continue;
    }
    orphans.push_back(std::move(*it));
    it = all.erase(it);
  }
  all.push_back(Hanging{&parent, std::move(sheet)});
  orphans.clear();
}

std::unique_ptr<ModalWindow> takeSheet(const ModalWindow& sheet) {
  auto& all = hangingSheets();
  const auto found = std::ranges::find_if(all, [&](const Hanging& h) { return h.sheet.get() == &sheet; });
  if (found == all.end()) return nullptr;
  std::unique_ptr<ModalWindow> owned = std::move(found->sheet);
  all.erase(found);
  return owned;
}

void detachSheet(const ModalWindow& sheet) {
  auto& all = hangingSheets();
  for (auto& hanging : all) {
    // The entry's owner is being destroyed: it lets go without deleting it a second time.
    if (hanging.sheet.get() == &sheet) (void)hanging.sheet.release();
  }
  std::erase_if(all, [](const Hanging& h) { return h.sheet == nullptr; });
}

ModalWindow* sheetOf(const platform::Window& parent) {
  for (const auto& hanging : hangingSheets()) {
    if (hanging.parent.get() == &parent && hanging.sheet && hanging.sheet->isWaiting()) return hanging.sheet.get();
  }
  return nullptr;
}

void reset() {
  std::vector<Hanging> dropped = std::move(hangingSheets());
  hangingSheets().clear();
  dropped.clear();
}

}  // namespace sim::ModalInput
