#include "platform/StatusBarBackend.h"

#include "platform/Bundle.h"
#include "platform/Defaults.h"
#include "platform/ProcessInfo.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/sim/Desktop.h"

namespace platform {
namespace {

std::optional<double> storedPosition(const std::string& autosaveName) {
  if (autosaveName.empty()) return std::nullopt;
  const auto value = Defaults::standard().object("NSStatusItem Preferred Position " + autosaveName);
  return value ? value->doubleValue() : std::nullopt;
}

void copyShape(sim::SimStatusItem& record, StatusItem& item) {
  record.autosaveName = item.autosaveName();
  record.visible = item.isVisible();
  const double length = item.length();
  if (length == StatusItem::kSquareLength) {
    record.fixedLength = StatusBarBackend::thickness();
  } else if (length >= 0) {
    record.fixedLength = length;
  } else {
    record.fixedLength.reset();
  }
  if (const StatusButton* button = item.button()) {
    record.contentWidth = button->contentWidth();
    record.templateInk = button->drawsAsTemplate();
    record.buttonHighlighted = button->isHighlighted();
    record.label = !button->title().empty() ? button->title()
                   : button->image() && !button->image()->symbolName.empty() ? button->image()->symbolName
                                                                             : std::string("image");
  }
}

}  // namespace

std::uint64_t StatusBarBackend::add(StatusItem& item) {
  sim::Desktop& desktop = sim::Desktop::shared();
  sim::SimStatusItem record;
  record.ownerPid = ProcessInfo::processIdentifier();
  record.ownerName = "Quorvel";
  record.bundleIdentifier = Bundle::main().identifier().value_or(kFallbackBundleIdentifier);
  copyShape(record, item);
  record.slotHeld = desktop.bar().holdsSlot(record.autosaveName);
  record.position = desktop.bar().placeNewItem(record.autosaveName, storedPosition(record.autosaveName));
  const std::uint64_t id = desktop.bar().addItem(std::move(record));
  sim::SimStatusItem* added = desktop.bar().item(id);
  added->draw = [id](Size size, double scale) -> ImageRef {
    StatusItem* own = StatusItem::withBarId(id);
    return own ? own->renderContent(size, scale) : nullptr;
  };
  added->place = [id](std::optional<Rect> frame) -> std::uint32_t {
    StatusItem* own = StatusItem::withBarId(id);
    if (!own) return 0;
    return own->place(frame ? &*frame : nullptr);
  };
  return id;
}

void StatusBarBackend::update(StatusItem& item) {
  sim::Desktop& desktop = sim::Desktop::shared();
  sim::SimStatusItem* record = desktop.bar().item(item.barId());
  if (!record) return;
  const bool wasHidden = !record->visible;
  copyShape(*record, item);
  if (wasHidden && record->visible) desktop.bar().placeShownItem(*record, storedPosition(record->autosaveName));
  ++record->contentVersion;
  desktop.bar().markDirty();
  desktop.bar().sync(desktop);
}

void StatusBarBackend::rename(StatusItem& item) {
  sim::Desktop& desktop = sim::Desktop::shared();
  sim::SimStatusItem* record = desktop.bar().item(item.barId());
  if (!record) return;
  copyShape(*record, item);
  record->slotHeld = desktop.bar().holdsSlot(record->autosaveName);
  record->position = desktop.bar().placeNewItem(record->autosaveName, storedPosition(record->autosaveName));
  desktop.bar().markDirty();
  desktop.bar().sync(desktop);
}

void StatusBarBackend::remove(std::uint64_t id) {
  sim::Desktop& desktop = sim::Desktop::shared();
  desktop.bar().removeItem(id);
  desktop.bar().sync(desktop);
}

double StatusBarBackend::thickness() {
  const auto& displays = sim::Desktop::shared().displays();
  return displays.empty() ? 24 : displays.front().barHeight;
}

}  // namespace platform
