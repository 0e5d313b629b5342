#pragma once

#include "app/FloatingListPanelController.h"
#include "notes/NotesPanelDisplayRow.h"
#include "notes/NotesRow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
enum class SearchFieldCommand;
}  // namespace platform

class NotesAccessOffView;

// A floating list panel for reaching notes from the keyboard: up to eight 46 pt note rows, an
// empty label or the access-off view, and a key legend. It reads no notes itself (providers
// answer) and never writes to Notes (callbacks act). Main thread only.
class NotesPanelController : public FloatingListPanelController {
 public:
  static constexpr const char* kFooterText = "\u21A9 open    \u23181\u20139 pick    esc close";
  static constexpr double kAccessOffListHeight = 138;

  NotesPanelController();

  std::function<std::vector<NotesRow>(const std::string& query)> rowsProvider;
  std::function<std::optional<std::string>(const std::string& noteID)> noteTextProvider;
  std::function<bool(const std::string& noteID)> isLockedProvider;
  std::function<bool()> loadingProvider;
  std::function<bool()> deniedProvider;
  std::function<void()> onRequestRefresh;
  std::function<void(const std::string& noteID)> onOpenNote;
  std::function<void(const std::string& noteID)> onOpenInNotes;
  std::function<void(const std::string& noteID)> onDeleteNote;

  int maxVisibleRows = 8;
  std::vector<NotesPanelDisplayRow> displayRows;

  // Opens the panel under `anchor` (near the top of the pointer's screen without one): the
  // application to give focus back to, the rows with the first selected, the placement, the
  // monitors, and the panel in front with the search field focused. Nothing in the program
  // calls it; the console and tests do.
  void open(platform::View* anchor);
  // Rebuilds the rows keeping the selected note selected, then places the panel again.
  void reloadRows();

  bool handleNavKey(std::uint16_t keyCode, std::uint64_t modifierFlags, const std::optional<std::string>& characters);
  bool handleNavKey(std::uint16_t keyCode, std::uint64_t modifierFlags, const std::string& characters) override;
  void moveSelection(int by);
  void activateSelected();
  void handleEscape();
  void controlTextDidChange() override;
  bool handleSearchCommand(platform::SearchFieldCommand command);
  void rowDoubleClicked() override;

  // The context menu of `row`: empty for a row that does not exist.
  void fillContextMenu(platform::Menu& menu, int row);

  void menuNeedsUpdate(platform::Menu& menu) override;
  std::unique_ptr<platform::View> viewForRow(platform::TableView& table, int row) override;

  NotesAccessOffView& accessOff() const { return *accessOff_; }

  double listHeight() const;
  std::string emptyMessage(const std::string& query) const;
  void position(platform::View* anchor);

 protected:
  int rowCount() const override { return static_cast<int>(displayRows.size()); }
  void layoutList() override;
  // A click in another application closes the panel and gives the focus back.
  void outsideClick(double) override;

 private:
  void rebuildRows();
  void openRow(int index);

  NotesAccessOffView* accessOff_ = nullptr;
};
