#pragma once

#include "platform/TableView.h"
#include "platform/View.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class ScrollView;
class SeparatorBox;
class TextField;
}  // namespace platform

// The settings card that lists the pinned (favourite) folders: add one through an open panel,
// move one up or down, or remove it. It edits its own copy of the list and hands each new list
// to its owner; it never writes the settings itself.
class FolderFavoritesManagerView : public platform::View, private platform::TableViewDelegate {
 public:
  static constexpr double kRowHeight = 30;
  static constexpr int kVisibleRowCap = 6;

  FolderFavoritesManagerView(std::vector<std::string> favorites, std::string homePath);

  // Called with the whole list after every change (also when an add left it as it was).
  std::function<void(const std::vector<std::string>&)> onChange;

  const std::vector<std::string>& favorites() const { return favorites_; }
  // Asks for a folder to pin, as the "Add Folder…" button does.
  void addTapped();

  platform::TableView& tableView() const { return *table_; }
  platform::ScrollView& scrollView() const { return *scroll_; }
  platform::TextField& emptyLabel() const { return *emptyLabel_; }
  platform::Button& addButton() const { return *addButton_; }
  double scrollHeight() const { return scrollHeight_; }

  bool isFlipped() const override { return true; }
  platform::Size fittingSize() const override;
  void layout() override;

 protected:
  void draw(platform::Canvas& canvas) override;
  void didResize(platform::Size) override { layout(); }

 private:
  int numberOfRows(platform::TableView& table) override;
  double heightOfRow(platform::TableView&, int) override { return kRowHeight; }
  std::unique_ptr<platform::View> viewForRow(platform::TableView& table, int row) override;

  void buildTable();
  void buildChrome();
  void reload();
  void commit(std::vector<std::string> list);
  std::optional<std::size_t> index(const std::string& path) const;

  std::vector<std::string> favorites_;
  std::string homePath_;
  platform::ScrollView* scroll_ = nullptr;
  platform::TableView* table_ = nullptr;
  platform::TextField* emptyLabel_ = nullptr;
  platform::SeparatorBox* separator_ = nullptr;
  platform::Button* addButton_ = nullptr;
  double scrollHeight_ = kRowHeight;
};
