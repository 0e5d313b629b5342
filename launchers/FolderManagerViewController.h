#pragma once

#include "launchers/AppFolder.h"
#include "launchers/InstalledApps.h"
#include "platform/Image.h"
#include "platform/TableView.h"
#include "platform/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class AppFolderStore;
namespace platform {
class Button;
class ColorWell;
class ImageView;
class Popover;
class ScrollView;
class SearchField;
class SegmentedControl;
class TextField;
class View;
}  // namespace platform

// The body of the settings window's Apps pane: lists the app folders; creates, deletes,
// renames and reorders them; ticks installed applications into the selected one; sets their
// placement, colour and glyph; and proposes folders from the applications' categories. Every
// change goes through the store, which saves at once.
class FolderManagerViewController : public platform::ViewController, private platform::TableViewDelegate {
 public:
  // Scans the installed applications once, now.
  explicit FolderManagerViewController(AppFolderStore& store);
  ~FolderManagerViewController() override;

  // Whether the pane may be used; the host sets it, then calls `applyEnabled`.
  bool isEnabled = true;
  void applyEnabled();

  // Actions of the controls.
  void addFolder();
  void deleteFolder();
  void renameFolder();
  void moveFolderUp() { moveSelected(-1); }
  void moveFolderDown() { moveSelected(+1); }
  void autoOrganize();
  void placementChanged();
  void searchChanged();
  void colorChanged();
  void resetAppearance();
  void applyToAll();
  void showGlyphPicker();
  void glyphPicked(const platform::View& sender);

  // The folder whose row is selected, as a copy; none without a selection.
  std::optional<AppFolder> selectedFolder() const;
  // The folder list's picture: its glyph in its colour, else the system's folder.
  static platform::ImageRef folderRowIcon(const AppFolder& folder);

  const std::vector<InstalledApp>& installed() const { return installed_; }
  const std::vector<InstalledApp>& filtered() const { return filtered_; }
  platform::TableView& folderTable() const { return *folderTable_; }
  platform::TableView& appTable() const { return *appTable_; }
  platform::SearchField& searchField() const { return *searchField_; }
  platform::TextField& appsHeader() const { return *appsHeader_; }
  platform::SegmentedControl& placement() const { return *placement_; }
  platform::Button& addButton() const { return *addButton_; }
  platform::Button& deleteButton() const { return *deleteButton_; }
  platform::Button& renameButton() const { return *renameButton_; }
  platform::Button& upButton() const { return *upButton_; }
  platform::Button& downButton() const { return *downButton_; }
  platform::Button& autoOrganizeButton() const { return *autoOrganizeButton_; }
  platform::ColorWell& colorWell() const { return *colorWell_; }
  platform::Button& glyphButton() const { return *glyphButton_; }
  platform::ImageView& previewView() const { return *previewView_; }
  platform::Button& applyAllButton() const { return *applyAllButton_; }
  platform::Button& resetAppearanceButton() const { return *resetAppearanceButton_; }
  platform::Popover* glyphPopover() const { return glyphPopover_.get(); }

 protected:
  std::unique_ptr<platform::View> loadView() override;

 private:
  class RootView;

  int numberOfRows(platform::TableView& table) override;
  std::unique_ptr<platform::View> viewForRow(platform::TableView& table, int row) override;
  void selectionDidChange(platform::TableView& table) override;

  void buildLayout(platform::View& root);
  void viewDidLoad();
  void configureTable(platform::TableView& table, const std::string& identifier);
  std::unique_ptr<platform::ScrollView> scrollWrapping(std::unique_ptr<platform::TableView> table);
  void updateButtons();
  void appsHeaderRefresh();
  void refreshAppearance();
  void refreshFolders();
  void toggle(const std::string& bundleID);
  std::optional<std::string> promptForName(const std::string& title, const std::string& message, const std::string& initial);
  void moveSelected(int offset);
  void selectFolderRow(const platform::Uuid& id);

  AppFolderStore& store_;
  std::vector<InstalledApp> installed_;
  std::vector<InstalledApp> filtered_;
  // Made with the controller; placed in the view when it loads.
  std::unique_ptr<platform::TableView> ownedFolderTable_;
  std::unique_ptr<platform::TableView> ownedAppTable_;
  std::vector<std::unique_ptr<platform::View>> ownedControls_;
  platform::TableView* folderTable_ = nullptr;
  platform::TableView* appTable_ = nullptr;
  platform::SearchField* searchField_ = nullptr;
  platform::TextField* appsHeader_ = nullptr;
  platform::SegmentedControl* placement_ = nullptr;
  platform::Button* addButton_ = nullptr;
  platform::Button* deleteButton_ = nullptr;
  platform::Button* renameButton_ = nullptr;
  platform::Button* upButton_ = nullptr;
  platform::Button* downButton_ = nullptr;
  platform::Button* autoOrganizeButton_ = nullptr;
  platform::ColorWell* colorWell_ = nullptr;
  platform::Button* glyphButton_ = nullptr;
  platform::ImageView* previewView_ = nullptr;
  platform::Button* applyAllButton_ = nullptr;
  platform::Button* resetAppearanceButton_ = nullptr;
  std::unique_ptr<platform::Popover> glyphPopover_;
  std::unique_ptr<platform::ViewController> glyphPickerController_;
};
