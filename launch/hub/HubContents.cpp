/*
 * Works out which features the hub offers and keeps that choice in three forms: controller entries
 * with actions and submenus, display rows, and a map from feature id to action. rebuild reads the
 * settings, asks needs_ what is running, fills local collections and moves them into the members
 * at the end, so all three describe the same set. Stored callbacks hold the object weakly and go
 * back to needs_ when used, so they keep no button or menu that might have been replaced.
 */
#include "launch/hub/HubContents.h"

#include "app/AppSettings.h"
#include "app/RowProviders.h"
#include "platform/Menu.h"

#include <string_view>
#include <utility>

namespace {

// A callback that runs `body` on the contents while they live.
template <class Body>
auto weakly(HubContents& contents, Body body) {
  return [weak = platform::WeakRef<HubContents>(&contents), body](auto&&... args) {
    if (auto* self = weak.get()) body(*self, std::forward<decltype(args)>(args)...);
  };
}

// One feature of the hub, in hub order.
struct HubFeature {
  const char* id;
  const char* title;
  const char* iconKey;
  // Settings flag that places the feature in the hub. It is null for Search, which stays out of
  // kHubFeatures because the loop in rebuild reads this key for every entry there.
  const char* inHubKey;
};

constexpr HubFeature kSearchFeature{"search", "Search", "magnifyingglass", nullptr};
constexpr HubFeature kHubFeatures[] = {
    {"apps", "Apps", "square.grid.2x2", "settings.appsInHub"},
    {"folders", "Folders", "folder", "settings.foldersInHub"},
    {"clipboard", "Clipboard", "list.clipboard", "settings.clipboardInHub"},
    {"notes", "Notes", "note.text", "settings.notesInHub"},
    {"mail", "Mail", "envelope", "settings.gmailInHub"},
    {"usage", "AI Usage", "gauge", "settings.usageInHub"},
};

}  // namespace

HubContents::HubContents(Needs needs) : needs_(std::move(needs)) {}

HubContents::~HubContents() = default;

void HubContents::rebuild() {
  // Counts every call, also one that ends with the same contents as before.
  ++rebuilds_;
  AppSettings& settings = AppSettings::shared();
  // Apps and Folders depend on their setting alone; the others must also be running. An unknown id
  // counts as off, so a new row in kHubFeatures needs a branch here to show up.
  auto featureOn = [&](const std::string& id) {
    if (id == "apps") return settings.flag("settings.appsEnabled", true);
    if (id == "folders") return settings.flag("settings.foldersEnabled", true);
    if (id == "clipboard") return settings.flag("settings.clipboardEnabled", true) && needs_.running(id);
    if (id == "notes") return settings.flag("settings.notesEnabled", true) && needs_.running(id);
    if (id == "mail") return settings.flag("settings.mailEnabled", true) && needs_.running(id);
    if (id == "usage") return settings.usageItemWanted() && needs_.running(id);
    return false;
  };
  // Each pick finds the hub button afresh and does nothing without it.
  auto pick = [this](const std::string& id) -> std::function<void()> {
    // The id is copied into the callback, which is kept long after the loop that made it.
    return weakly(*this, [id](HubContents& self) {
      platform::StatusButton* anchor = self.needs_.anchor();
      if (!anchor) return;
      self.needs_.open(id, *anchor);
    });
  };
  auto entryFor = [](const HubFeature& feature, std::function<void()> action) {
    DodiRerHubController::Entry entry;
    entry.title = feature.title;
    entry.action = std::move(action);
    return entry;
  };

  std::vector<DodiRerHubController::Entry> entries;
  std::vector<HubFeatureRow> rows;
  std::map<std::string, std::function<void()>> actions;
  for (const HubFeature& feature : kHubFeatures) {
    // A feature needs both: to be on, and to be chosen for the hub.
    if (!featureOn(feature.id) || !settings.flag(feature.inHubKey, false)) continue;
    entries.push_back(entryFor(feature, pick(feature.id)));
    // Compared as a string_view, because comparing two `const char*` would compare addresses and
    // not text.
    if (std::string_view(feature.id) == "apps") {
      // The hub's Apps menu is made on demand and kept up to date like the Apps menu.
      entries.back().submenu = [weak = platform::WeakRef<HubContents>(this)]() -> std::unique_ptr<platform::Menu> {
        if (HubContents* self = weak.get()) return self->needs_.makeAppsMenu();
        // Once the contents are gone the caller still gets a menu, an empty one, and not a null
        // pointer.
        return std::make_unique<platform::Menu>();
      };
    }
    if (std::string_view(feature.id) == "folders") {
      // The hub's Folders menu: a fresh one per rebuild, filled like the Folders menu.
      entries.back().submenu = [weak = platform::WeakRef<HubContents>(this)]() -> std::unique_ptr<platform::Menu> {
        if (HubContents* self = weak.get()) return self->needs_.makeFoldersMenu();
        return std::make_unique<platform::Menu>();
      };
    }
    rows.push_back(HubFeatureRow{feature.id, feature.title, std::string(feature.iconKey)});
    // Entry, row and action are added in the same pass; the entry and the map each get their own
    // callback for the same id.
    actions[feature.id] = pick(feature.id);
  }
  // Search joins only a hub that holds something else.
  if (settings.flag("settings.quickSearchHotkeyEnabled", true) && needs_.quickSearchRunning() && !rows.empty()) {
    // Inserted at the front after the loop, so a hub with Apps and Mail reads Search, Apps, Mail.
    entries.insert(entries.begin(), entryFor(kSearchFeature, pick(kSearchFeature.id)));
    rows.insert(rows.begin(), HubFeatureRow{kSearchFeature.id, kSearchFeature.title, std::string(kSearchFeature.iconKey)});
    actions[kSearchFeature.id] = pick(kSearchFeature.id);
  }
  entries_ = std::move(entries);
  featureRows_ = std::move(rows);
  actionsByID_ = std::move(actions);
}
