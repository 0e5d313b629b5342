#include "launchers/FolderFavoritesManager.h"

#include "launchers/ControlCellTableView.h"
#include "launchers/FolderFavoriteRowView.h"
#include "launchers/FolderQuickAccess.h"
#include "platform/Button.h"
#include "platform/OpenPanel.h"
#include "platform/ScrollView.h"
#include "platform/SeparatorBox.h"
#include "platform/SharedApplication.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "platform/WeakRef.h"
#include "platform/Workspace.h"
#include "settings/SettingsCard.h"

#include <algorithm>
#include <filesystem>

namespace {

constexpr double kSide = 14;
constexpr double kTop = 12;
constexpr double kGap = 6;
constexpr double kBottom = 14;
constexpr double kButtonLeading = 18;

}  // namespace

FolderFavoritesManagerView::FolderFavoritesManagerView(std::vector<std::string> favorites, std::string homePath)
    : favorites_(std::move(favorites)), homePath_(std::move(homePath)) {
  setWantsLayer(true);
  buildTable();
  buildChrome();
  reload();
}

void FolderFavoritesManagerView::buildTable() {
  auto table = std::make_unique<ControlCellTableView>();
  table->setColumnIdentifier("favorite");
  table->setBackgroundColor(platform::DynamicColor{});
  table->setIntercellSpacing(platform::Size{0, 0});
  table->setRowHeight(kRowHeight);
  table->setSelectionHighlightStyle(platform::SelectionHighlightStyle::regular);
  table->setStyle(platform::TableStyle::inset);
  table->setDelegate(this);
  auto scroll = std::make_unique<platform::ScrollView>();
  scroll->setDrawsBackground(false);
  scroll->setHasVerticalScroller(true);
  table_ = &scroll->setDocumentView(std::move(table));
  scroll_ = &addSubview(std::move(scroll));

  auto empty = platform::TextField::label("No Pinned Folders Yet");
  empty->setFont(platform::Font{12, platform::FontWeight::regular});
  empty->setTextColor(platform::NamedColor::tertiaryLabel);
  empty->setFrameSize(empty->intrinsicContentSize());
  emptyLabel_ = &addSubview(std::move(empty));
}

void FolderFavoritesManagerView::buildChrome() {
  separator_ = &addSubview(std::make_unique<platform::SeparatorBox>());
  auto add = std::make_unique<platform::Button>("Add Folder\u2026");
  add->setImage(platform::SymbolCatalogue::symbol("plus.circle", 12));
  add->setImagePosition(platform::ImagePosition::imageLeading);
  add->setFont(platform::Font{12, platform::FontWeight::regular});
  add->setContentTintColor(platform::NamedColor::controlAccent);
  add->setBordered(false);
  platform::WeakRef<FolderFavoritesManagerView> weak(this);
  add->setAction([weak] {
    if (auto* editor = weak.get()) editor->addTapped();
  });
  add->setFrameSize(add->intrinsicContentSize());
  addButton_ = &addSubview(std::move(add));
}

platform::Size FolderFavoritesManagerView::fittingSize() const {
  const double height = kTop + scrollHeight_ + kGap + 1 + kGap + addButton_->intrinsicContentSize().height + kBottom;
  return platform::Size{fixedWidth().value_or(std::max(frame().width(), 320.0)), fixedHeight().value_or(height)};
}

void FolderFavoritesManagerView::layout() {
  const double width = std::max(0.0, frame().width() - 2 * kSide);
  scroll_->setFrame(platform::Rect::make(kSide, kTop, width, scrollHeight_));
  table_->setFrameSize(platform::Size{width, table_->frame().height()});
  const platform::Size empty = emptyLabel_->intrinsicContentSize();
  emptyLabel_->setFrame(platform::Rect::make(kSide + (width - empty.width) / 2, kTop + (scrollHeight_ - empty.height) / 2,
                                             empty.width, empty.height));
  const double separatorY = kTop + scrollHeight_ + kGap;
  separator_->setFrame(platform::Rect::make(kSide, separatorY, width, 1));
  const platform::Size button = addButton_->intrinsicContentSize();
  addButton_->setFrame(platform::Rect::make(kButtonLeading, separatorY + 1 + kGap, button.width, button.height));
}

void FolderFavoritesManagerView::draw(platform::Canvas& canvas) {
  SettingsCard::drawSurface(canvas, bounds());
}

int FolderFavoritesManagerView::numberOfRows(platform::TableView&) { return static_cast<int>(favorites_.size()); }

std::unique_ptr<platform::View> FolderFavoritesManagerView::viewForRow(platform::TableView&, int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= favorites_.size()) return nullptr;
  const std::string path = favorites_[static_cast<std::size_t>(row)];
  std::optional<platform::Icon> icon;
  if (auto image = platform::Workspace::iconForFile(path)) icon = platform::Icon{image, false, {}};
  const int count = static_cast<int>(favorites_.size());
  auto view = std::make_unique<FolderFavoriteRowView>(FolderQuickAccess::displayName(path, homePath_), path, icon,
                                                      row > 0, row < count - 1);
  // The callbacks keep the path, not the row: the list may have changed by the time they run.
  platform::WeakRef<FolderFavoritesManagerView> weak(this);
  view->onMoveUp = [weak, path] {
    auto* editor = weak.get();
    if (!editor) return;
    const auto found = editor->index(path);
    if (!found || *found == 0) return;
    const auto from = static_cast<std::ptrdiff_t>(*found);
    editor->commit(FolderQuickAccess::moveFavorite(editor->favorites_, from, from - 1));
  };
  view->onMoveDown = [weak, path] {
    auto* editor = weak.get();
    if (!editor) return;
    const auto found = editor->index(path);
    if (!found || *found + 1 >= editor->favorites_.size()) return;
    const auto from = static_cast<std::ptrdiff_t>(*found);
    editor->commit(FolderQuickAccess::moveFavorite(editor->favorites_, from, from + 1));
  };
  view->onRemove = [weak, path] {
    auto* editor = weak.get();
    if (!editor) return;
    const auto found = editor->index(path);
    if (!found) return;
    auto rest = editor->favorites_;
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(*found));
    editor->commit(std::move(rest));
  };
  return view;
}

std::optional<std::size_t> FolderFavoritesManagerView::index(const std::string& path) const {
  const std::string wanted = FolderQuickAccess::normalized(path);
  for (std::size_t i = 0; i < favorites_.size(); ++i) {
    if (FolderQuickAccess::normalized(favorites_[i]) == wanted) return i;
  }
  return std::nullopt;
}

void FolderFavoritesManagerView::commit(std::vector<std::string> list) {
  favorites_ = std::move(list);
  if (onChange) onChange(favorites_);
  reload();
}

void FolderFavoritesManagerView::reload() {
  table_->reloadData();
  const int n = static_cast<int>(favorites_.size());
  if (n == 0) {
    scrollHeight_ = kRowHeight;
  } else {
    const int visible = std::min(n, kVisibleRowCap);
    const double top = std::max(0.0, table_->rectOfRow(0).minY());
    scrollHeight_ = visible * kRowHeight + 2 * top;
  }
  emptyLabel_->setHidden(n > 0);
  if (frame().width() > 0) {
    setFrameSize(platform::Size{frame().width(), fittingSize().height});
    layout();
  }
}

void FolderFavoritesManagerView::addTapped() {
  platform::OpenPanel panel;
  panel.canChooseFiles = false;
  panel.canChooseDirectories = true;
  panel.allowsMultipleSelection = false;
  panel.prompt = "Pin";
  panel.message = "Choose a folder to pin to your Folders menu.";
  platform::SharedApplication::activateIgnoringOtherApps();
  const auto chosen = panel.runModal();
  if (!chosen || chosen->empty()) return;
  const std::string path = std::filesystem::path(chosen->front()).lexically_normal().string();
  commit(FolderQuickAccess::addFavorite(path, favorites_));
}
