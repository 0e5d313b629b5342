/*
 * Builds a status item and a rows panel filled with fixed rows, so the panel can be looked at
 * without real data behind it. Both live in one lazily made object that the console's opening call
 * and the button's click handler share, so either route acts on the same panel. Callbacks on the
 * panel supply the top rows, the child rows and the hover rule.
 */
#include "tools/quorvel/SamplePanels.h"

#include "app/RowsPanel.h"
#include "app/RowsPanelController.h"
#include "platform/StatusButton.h"
#include "platform/StatusItem.h"
#include "platform/SymbolCatalogue.h"

#include <memory>
#include <sstream>

namespace SamplePanels {
namespace {

// Gives a row the action kind; callers that need a submenu, a link or the quit row overwrite the
// kind afterwards.
RowsPanelRow sampleRow(std::string id, std::string title, std::string icon) {
  RowsPanelRow row{std::move(id), std::move(title)};
  row.iconKey = std::move(icon);
  row.kind = RowsPanelRowKind::action();
  return row;
}

// Covers the row variants in one list: submenu, checked, subtitled, disabled, separator, settings
// link and quit. The ids matter, since the child rows are looked up by "apps".
std::vector<RowsPanelRow> topRows() {
  RowsPanelRow apps = sampleRow("apps", "Applications", "square.grid.2x2");
  apps.kind = RowsPanelRowKind::submenu();
  RowsPanelRow clipboard = sampleRow("clipboard", "Clipboard History", "doc.on.clipboard");
  clipboard.isChecked = true;
  RowsPanelRow notes = sampleRow("notes", "Notes", "note.text");
  notes.subtitle = "3 notes changed today";
  RowsPanelRow mail = sampleRow("mail", "Mail", "envelope");
  mail.isDisabled = true;
  RowsPanelRow settings = sampleRow("settings", "Settings\u2026", "gearshape");
  settings.kind = RowsPanelRowKind::settingsLink(RowsPanelSettingsTab::general);
  RowsPanelRow quit = sampleRow("quit", "Quit Quorvel", "power");
  quit.kind = RowsPanelRowKind::quit();
  return {apps, clipboard, notes, mail, RowsPanelRow::separator("sep"), settings, quit};
}

struct Sample {
  std::unique_ptr<platform::StatusItem> item;
  std::unique_ptr<RowsPanelController> panel;
};

// Makes the pair on the first call and returns the same one from then on. It is allocated and not
// deleted, so the references handed out stay valid until the program ends.
Sample& sample() {
  static auto* made = new Sample();
  if (made->item) return *made;
  made->item = platform::StatusBar::system().statusItem(platform::StatusItem::kSquareLength);
  made->item->setAutosaveName("sample.rows");
  made->panel = std::make_unique<RowsPanelController>();
  RowsPanelController& panel = *made->panel;
  panel.rowsProvider = [] { return topRows(); };
  panel.childrenProvider = [](const RowsPanelRow& row) -> std::optional<std::vector<RowsPanelRow>> {
    // Any row but "apps" answers with no list at all, which is distinct from an empty list of
    // children.
    if (row.id != "apps") return std::nullopt;
    return std::vector<RowsPanelRow>{sampleRow("finder", "Finder", "folder"), sampleRow("terminal", "Terminal", "app")};
  };
  panel.hoverOpensRow = [](const RowsPanelRow& row) { return row.kind.isSubmenu(); };
  if (platform::StatusButton* button = made->item->button()) {
    button->setImage(platform::SymbolCatalogue::symbol("line.3.horizontal", 16));
    // The owner's toggle, as every status item that opens the panel does it.
    button->setAction([](const platform::Event&) {
      Sample& s = sample();
      if (s.panel->shown) {
        s.panel->close(true);
        return;
      }
      // This is asked only while the panel is closed. When the guard says yes, the click ends here
      // and nothing opens.
      if (s.panel->dismissGuard.shouldSwallowOpen()) return;
      s.panel->open(s.item->button());
    });
  }
  return *made;
}

}  // namespace

std::string openRows() {
  Sample& s = sample();
  // An open panel is left alone, so repeated calls report its present size and place without
  // toggling it.
  if (!s.panel->shown) s.panel->open(s.item->button());
  const platform::Rect frame = s.panel->panel()->frame();
  std::ostringstream line;
  line << "rows panel open: " << s.panel->displayRows.size() << " rows, " << frame.width() << "x" << frame.height()
       << " at " << frame.minX() << "," << frame.minY();
  return line.str();
}

}  // namespace SamplePanels
