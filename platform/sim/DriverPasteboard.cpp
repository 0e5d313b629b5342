#include "platform/sim/Driver.h"

#include "platform/Bundle.h"
#include "platform/Pasteboard.h"
#include "platform/ProcessInfo.h"
#include "platform/sim/SimActivation.h"
#include "platform/sim/SimPasteboard.h"

namespace sim {

void Driver::anotherApplicationCopies(const PasteboardCopy& copy) {
  if (copy.sourceBundleID) {
    if (copy.sourceBundleID == platform::Bundle::main().identifier()) {
      bringToFront(platform::ProcessInfo::processIdentifier());
    } else {
      std::optional<pid_t> running;
      for (const auto& process : desktop_.processes()) {
        if (process.bundleIdentifier == *copy.sourceBundleID) running = process.pid;
      }
      const std::string& id = *copy.sourceBundleID;
      activateApp(running ? *running : launchApp(id, id.substr(id.rfind('.') + 1)));
    }
  }
  PasteboardWorld& pasteboard = PasteboardWorld::shared();
  pasteboard.clear();
  for (const auto& path : copy.files) {
    PasteboardWorld::Item item;
    item.data.emplace(std::string(platform::Pasteboard::typeFileURL), fileURLForPath(path));
    item.typeOrder.emplace_back(platform::Pasteboard::typeFileURL);
    pasteboard.addItem(std::move(item));
  }
  if (copy.text) pasteboard.put(std::string(platform::Pasteboard::typeString), *copy.text);
  if (copy.png) pasteboard.put(std::string(platform::Pasteboard::typePNG), *copy.png);
  if (copy.tiff) pasteboard.put(std::string(platform::Pasteboard::typeTIFF), *copy.tiff);
  if (copy.imageObject) {
    PasteboardWorld::Item item;
    item.imageObject = copy.imageObject;
    pasteboard.addItem(std::move(item));
  }
  for (const auto& marker : copy.markerTypes) pasteboard.put(marker, "");
}

void Driver::anotherApplicationCopiesText(const std::string& text, const std::vector<std::string>& markerTypes) {
  PasteboardCopy copy;
  copy.text = text;
  copy.markerTypes = markerTypes;
  anotherApplicationCopies(copy);
}

}  // namespace sim
