#pragma once

#include "platform/TableView.h"
#include "platform/sim/FolderListing.h"
#include "platform/sim/SimModalWindow.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class Button;
class TextField;
}  // namespace platform

namespace sim {

struct FilePanelOptions {
  bool saving = false;
  bool canChooseFiles = true;
  bool canChooseDirectories = false;
  // Command-click adds entries to the choice (and takes them out again).
  bool allowsMultipleSelection = false;
  std::string prompt;   // the default button's title; empty: "Open" or "Save"
  std::string message;  // the line above the list
  std::string name;     // saving: the proposed name
  std::string folder;   // where the panel opens
  // Saving: a New Folder button, and the types the saved file may have (a name typed without
  // an extension gets the first of them that has one).
  bool canCreateDirectories = false;
  std::vector<std::string> allowedContentTypes;
};

// The system's open and save panels on the simulated desktop, over the real file system: the
// folder's entries in a list (folders to go into, files to choose), an enclosing-folder button
// and the folder's path above it, a name field when saving, and Cancel (Escape) beside the
// default button (Return). Double-clicking a folder, or the default button with a folder
// selected that cannot itself be chosen, goes into it; Command-Up goes up. A folder that
// cannot be read shows why in a row of its own. Where the panel allows it, Command-click picks
// several entries. It finishes with kChosen and the chosen paths, or kCancelled.
class FilePanelWindow final : public ModalWindow, public platform::TableViewDelegate {
 public:
  static constexpr int kCancelled = 0;
  static constexpr int kChosen = 1;

  explicit FilePanelWindow(FilePanelOptions options);
  ~FilePanelWindow() override;

  const std::string& folder() const { return folder_; }
  void goTo(const std::string& folder);
  void goUp();
  const FolderListing::Listing& listing() const { return listing_; }
  // The row of the entry with this name, if it is listed.
  std::optional<int> rowNamed(const std::string& name) const;
  platform::TableView& table() const { return *table_; }
  platform::Button& defaultButton() const { return *defaultButton_; }
  platform::Button& cancelButton() const { return *cancelButton_; }
  platform::Button& upButton() const { return *upButton_; }
  platform::TextField* nameField() const { return nameField_; }
  // Saving with folders allowed: asks for a name and makes the folder in the one shown.
  platform::Button* newFolderButton() const { return newFolderButton_; }
  // The rows the user picked: the selected one, and more Command-clicked beside it.
  const std::set<int>& pickedRows() const { return picked_; }
  const std::string& pathShown() const;
  // The paths the user chose (standardised); empty until then.
  const std::vector<std::string>& chosen() const { return chosen_; }

  // Finishes as if the user had chosen these paths (a pre-set answer the panel cannot reach).
  void choose(std::vector<std::string> paths);

  bool performKeyEquivalent(const platform::Event& event) override;

  int numberOfRows(platform::TableView& table) override;
  bool shouldSelectRow(platform::TableView& table, int row) override;
  std::unique_ptr<platform::View> viewForRow(platform::TableView& table, int row) override;
  std::unique_ptr<platform::TableRowView> rowViewForRow(platform::TableView& table, int row) override;
  void selectionDidChange(platform::TableView& table) override;

 private:
  void build();
  void confirm();
  void openRow(int row);
  void refreshButtons();
  void makeFolder();
  void rowClicked();
  // A click with Command held, in a panel that picks several entries.
  bool commandClicking() const;
  std::string savedName() const;
  bool nameAccepted() const;
  const FolderListing::Entry* entry(int row) const;
  bool canChoose(const FolderListing::Entry& entry) const;

  FilePanelOptions options_;
  std::string folder_;
  FolderListing::Listing listing_;
  std::vector<std::string> chosen_;
  std::set<int> picked_;
  platform::TableView* table_ = nullptr;
  platform::Button* defaultButton_ = nullptr;
  platform::Button* cancelButton_ = nullptr;
  platform::Button* upButton_ = nullptr;
  platform::Button* newFolderButton_ = nullptr;
  platform::TextField* nameField_ = nullptr;
  platform::TextField* pathLabel_ = nullptr;
};

}  // namespace sim
