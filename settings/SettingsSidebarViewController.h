#pragma once

#include "app/PreferencesTab.h"
#include "platform/TableView.h"
#include "platform/ViewController.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

// The settings window's grouped list of panes.
class SettingsSidebarViewController : public platform::ViewController, public platform::TableViewDelegate {
 public:
  static constexpr double kGroupRowHeight = 22;
  static constexpr double kPaneRowHeight = 28;

  // A group header (never selectable) or a pane.
  struct Row {
    std::variant<std::string, PreferencesTab> value;
    bool isGroup() const { return std::holds_alternative<std::string>(value); }
  };

  SettingsSidebarViewController();
  ~SettingsSidebarViewController() override;

  std::function<void(PreferencesTab)> onSelect;

  static std::vector<Row> buildRows();
  const std::vector<Row>& rows() const { return rows_; }
  platform::TableView& table() const { return *table_; }
  // Selects the tab's row; asking for the row already selected shows its pane again.
  void select(PreferencesTab tab);

  int numberOfRows(platform::TableView& table) override;
  double heightOfRow(platform::TableView& table, int row) override;
  bool shouldSelectRow(platform::TableView& table, int row) override;
  std::unique_ptr<platform::View> viewForRow(platform::TableView& table, int row) override;
  void selectionDidChange(platform::TableView& table) override;

 protected:
  std::unique_ptr<platform::View> loadView() override;

 private:
  std::vector<Row> rows_;
  platform::TableView* table_ = nullptr;
  std::unique_ptr<platform::TableView> ownedTable_;
};
