#include "launchers/InstalledApps.h"

#include "app/LocalizedNameOrder.h"
#include "platform/Bundle.h"
#include "platform/Files.h"
#include "platform/SystemLocations.h"

#include <algorithm>
#include <set>

namespace {

// Only the exact, case-sensitive extension counts: "Tool.APP" is no application here.
bool isApplicationBundleName(const std::string& name) { return name.size() > 4 && name.ends_with(".app"); }

InstalledApp readApp(const std::string& folder, const std::string& entry) {
  InstalledApp app;
  app.name = entry.substr(0, entry.size() - 4);
  app.url = folder + "/" + entry;
  app.bundleID = app.url;
  if (const auto bundle = platform::Bundle::at(app.url)) {
    if (bundle->identifier()) app.bundleID = *bundle->identifier();
    app.category = bundle->infoString("LSApplicationCategoryType");
  }
  return app;
}

}  // namespace

std::vector<InstalledApp> InstalledApps::scan(const std::vector<std::string>& folders) {
  std::vector<InstalledApp> apps;
  std::set<std::string> seen;
  for (const auto& folder : folders) {
    auto entries = platform::Files::listFolder(folder);
    if (!entries) continue;
    // The listing has no order of its own; the name order makes "first listed" the same every time.
    std::ranges::sort(*entries);
    for (const auto& entry : *entries) {
      if (!isApplicationBundleName(entry)) continue;
      InstalledApp app = readApp(folder, entry);
      if (!seen.insert(app.bundleID).second) continue;
      apps.push_back(std::move(app));
    }
  }
  const LocalizedNameOrder order;
  std::ranges::stable_sort(apps, [&order](const InstalledApp& a, const InstalledApp& b) { return order.less(a.name, b.name); });
  return apps;
}

std::vector<InstalledApp> InstalledApps::all() {
  return scan({platform::SystemLocations::path("/Applications"), platform::SystemLocations::path("/System/Applications")});
}
