// The Apps and Folders panes, and the bounded list and secure field makers.
#include <algorithm>

#include "app/AppSettings.h"
#include "app/RawValue.h"
#include "launchers/FolderFavoriteRowView.h"
#include "launchers/FolderFavoritesManager.h"
#include "launchers/FolderManagerViewController.h"
#include "launchers/FoldersDisplayMode.h"
#include "launchers/FoldersSortOrder.h"
#include "launchers/FullDiskAccess.h"
#include "launchers/FullDiskAccessStatusLabel.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "platform/Button.h"
#include "platform/Defaults.h"
#include "platform/OpenPanel.h"
#include "platform/Paths.h"
#include "platform/PopUpButton.h"
#include "platform/SharedApplication.h"
#include "platform/StackView.h"
#include "platform/Switch.h"
#include "platform/TextField.h"
#include "settings/BoundedListView.h"
#include "settings/IconPickerView.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsInputField.h"

namespace {

constexpr const char* kOpensAt = "Opens At:  ";

// The Apps pane's root: the stack inset like every pane, but as wide as it is given and with
// its bottom pinned, so the folder manager takes the height that is left.
class AppsRootView : public platform::View {
 public:
  static constexpr double kSideMargin = 22;
  static constexpr double kTopMargin = 20;
  static constexpr double kBottomMargin = 20;

  explicit AppsRootView(std::unique_ptr<platform::StackView> stack) : stack_(&addSubview(std::move(stack))) {}
  // The embedded manager's views go first, then the manager that drives them.
  ~AppsRootView() override { (void)stack_->removeFromSuperview(); }
  void keepAlive(std::shared_ptr<void> owner) { owner_ = std::move(owner); }
  bool isFlipped() const override { return true; }
  platform::Size fittingSize() const override {
    const platform::Size inner = stack_->fittingSize();
    return {inner.width + 2 * kSideMargin, kTopMargin + inner.height + kBottomMargin};
  }
  void layout() override {
    const platform::Size size = frame().size;
    stack_->setFrame(platform::Rect::make(kSideMargin, kTopMargin, std::max(0.0, size.width - 2 * kSideMargin),
                                          std::max(0.0, size.height - kTopMargin - kBottomMargin)));
    stack_->layout();
  }

 protected:
  void didResize(platform::Size) override { layout(); }

 private:
  platform::StackView* stack_;
  std::shared_ptr<void> owner_;
};

platform::Value stringArray(const std::vector<std::string>& strings) {
  platform::ValueArray array;
  for (const auto& text : strings) array.emplace_back(text);
  return array;
}

}  // namespace

std::unique_ptr<platform::View> SettingsDetailController::appsPane(platform::ViewController& host) {
  (void)host;  // the manager lives with this controller, which hosts its view
  auto stack = paneStack();
  platform::TextField& intro =
      stack->addArrangedSubview(caption("Group your apps into folders in a menu bar dropdown."));
  stack->setCustomSpacing(sectionGap, intro);
  std::vector<std::unique_ptr<platform::View>> iconRows;
  iconRows.push_back(cardRow(iconRow("apps")));
  addSection(*stack, "Menu Bar Icon", std::move(iconRows));
  if (arguments_.folderStore) {
    if (!folderManager_) folderManager_ = std::make_shared<FolderManagerViewController>(*arguments_.folderStore);
    folderManager_->isEnabled = true;
    folderManager_->loadViewIfNeeded();
    folderManager_->applyEnabled();
    if (auto managerView = folderManager_->takeViewForHosting()) stack->addArrangedSubview(std::move(managerView));
  }
  auto root = appsRoot(std::move(stack));
  if (auto* apps = dynamic_cast<AppsRootView*>(root.get())) apps->keepAlive(folderManager_);
  return root;
}

std::unique_ptr<platform::View> SettingsDetailController::appsRoot(std::unique_ptr<platform::StackView> stack) const {
  return std::make_unique<AppsRootView>(std::move(stack));
}

std::string SettingsDetailController::foldersStartDisplay() const {
  const auto path = settings_.store().string("settings.foldersStartPath");
  if (!path || path->empty()) return "Home";
  return FolderFavoriteRowView::abbreviatedPath(*path, platform::Paths::home());
}

void SettingsDetailController::chooseStartFolder(const std::function<void(std::string)>& chosen) {
  platform::OpenPanel panel;
  panel.canChooseFiles = false;
  panel.canChooseDirectories = true;
  panel.allowsMultipleSelection = false;
  panel.prompt = "Choose";
  platform::SharedApplication::activateIgnoringOtherApps();
  const auto paths = panel.runModal();
  if (!paths || paths->empty()) return;
  settings_.store().set("settings.foldersStartPath", paths->front());
  if (chosen) chosen(FolderFavoriteRowView::abbreviatedPath(paths->front(), platform::Paths::home()));
}

std::unique_ptr<platform::View> SettingsDetailController::foldersPane() {
  platform::WeakRef<SettingsDetailController> weak(this);
  auto stack = paneStack();
  platform::TextField& intro = stack->addArrangedSubview(
      caption("Browse your files from the menu bar: drill into folders and open them in Finder."));
  stack->setCustomSpacing(sectionGap, intro);
  std::vector<std::unique_ptr<platform::View>> iconRows;
  iconRows.push_back(cardRow(iconRow("folders")));
  addSection(*stack, "Menu Bar Icon", std::move(iconRows));

  const auto writeFlag = [weak](const char* key) {
    return [weak, key](bool on) {
      if (auto* self = weak.get()) self->settings_.store().set(key, on);
    };
  };
  constexpr auto kOrders = allCases<FoldersSortOrder>();
  const auto order = std::find(kOrders.begin(), kOrders.end(), settings_.foldersSortOrder());
  std::vector<std::unique_ptr<platform::View>> browsing;
  browsing.push_back(cardRow("Show Hidden Files:", makeSwitch(settings_.flag("settings.foldersShowHidden"),
                                                              writeFlag("settings.foldersShowHidden"))));
  browsing.push_back(cardRow("Sort By:", popup({"Name", "Date Modified", "Size"},
                                               order == kOrders.end() ? 0 : static_cast<int>(order - kOrders.begin()),
                                               [weak, kOrders](int index) {
                                                 auto* self = weak.get();
                                                 if (!self || index < 0 || index >= static_cast<int>(kOrders.size()))
                                                   return;
                                                 self->settings_.store().set(
                                                     "settings.foldersSortOrder",
                                                     std::string(rawValue(kOrders[static_cast<std::size_t>(index)])));
                                               })));
  const bool filesFirst = settings_.foldersDisplayMode() == FoldersDisplayMode::filesFirst;
  browsing.push_back(cardRow("Show:", popup({"Folders First", "Files First"}, filesFirst ? 1 : 0, [weak](int index) {
                               if (auto* self = weak.get()) {
                                 self->settings_.store().set("settings.foldersDisplayMode",
                                                             std::string(index == 1 ? "filesFirst" : "foldersFirst"));
                               }
                             })));
  browsing.push_back(cardRow("Open Items With:",
                             popup({"Single Click", "Double Click"},
                                   settings_.flag("settings.foldersOpenOnSingleClick") ? 0 : 1, [weak](int index) {
                                     if (auto* self = weak.get()) {
                                       self->settings_.store().set("settings.foldersOpenOnSingleClick", index == 0);
                                     }
                                   })));
  addSection(*stack, "Browsing", std::move(browsing),
             "In the search panel, Single Click opens a file or enters a folder as soon as you click it; hovering "
             "already highlights the row.  Choose Double Click for the classic Finder feel.");

  auto opensAt = platform::TextField::label(kOpensAt + foldersStartDisplay());
  opensAt->setFont(platform::Font{11, platform::FontWeight::regular});
  opensAt->setTextColor(platform::NamedColor::secondaryLabel);
  opensAt->setLineBreakMode(platform::LineBreakMode::truncatingMiddle);
  opensAt->setFrameSize(opensAt->intrinsicContentSize());
  platform::WeakRef<platform::TextField> weakOpensAt(opensAt.get());
  const auto showStart = [weakOpensAt](const std::string& display) {
    if (platform::TextField* label = weakOpensAt.get()) {
      label->setStringValue(kOpensAt + display);
      label->setFrameSize(label->intrinsicContentSize());
    }
  };
  auto startButtons = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  startButtons->setSpacing(8);
  startButtons->addArrangedSubview(button("Choose…", true, [weak, showStart] {
    if (auto* self = weak.get()) self->chooseStartFolder(showStart);
  }));
  startButtons->addArrangedSubview(button("Use Home", true, [weak, showStart] {
    auto* self = weak.get();
    if (!self) return;
    self->settings_.store().set("settings.foldersStartPath", std::string());
    showStart(self->foldersStartDisplay());
  }));
  std::vector<std::unique_ptr<platform::View>> start;
  start.push_back(cardRow(std::move(opensAt)));
  start.push_back(cardRow(std::move(startButtons)));
  addSection(*stack, "Start Folder", std::move(start));

  // Favourites draw their own card; every edit writes the whole list.
  addHeader("Favorites", *stack);
  stack->setCustomSpacing(headerGap, *stack->arrangedSubviews().back());
  auto favorites = std::make_unique<FolderFavoritesManagerView>(settings_.foldersFavorites(), platform::Paths::home());
  favorites->onChange = [weak](const std::vector<std::string>& paths) {
    if (auto* self = weak.get()) self->settings_.store().set("settings.foldersFavorites", stringArray(paths));
  };
  platform::View& favoritesView = stack->addArrangedSubview(std::move(favorites));
  stack->setCustomSpacing(footnoteGap, favoritesView);
  platform::TextField& favoritesNote =
      stack->addArrangedSubview(caption("Pinned folders top the Folders menu and search panel; use ▲/▼ to reorder."));
  stack->setCustomSpacing(sectionGap, favoritesNote);

  std::vector<std::unique_ptr<platform::View>> recents;
  recents.push_back(cardRow("Track Recent Folders:", makeSwitch(settings_.flag("settings.foldersTrackRecents"),
                                                                writeFlag("settings.foldersTrackRecents"))));
  recents.push_back(cardRow(button("Clear Recents", true, [weak] {
    if (auto* self = weak.get()) self->settings_.store().set("settings.foldersRecents", platform::ValueArray{});
  })));
  addSection(*stack, "Recent Folders", std::move(recents));

  auto access = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  access->setSpacing(12);
  access->setAlignment(platform::StackAlignment::center);
  auto status = std::make_unique<FullDiskAccessStatusLabel>();
  status->setFrameSize(status->intrinsicContentSize());
  access->addArrangedSubview(std::move(status));
  access->addArrangedSubview(button("Open System Settings…", true,
                                    [] { DodiRerCapture::openSettingsPage(FullDiskAccess::settingsPaneURL()); }));
  std::vector<std::unique_ptr<platform::View>> permissions;
  permissions.push_back(cardRow("Full Disk Access:", std::move(access)));
  addSection(*stack, "Permissions", std::move(permissions),
             "Optional.  macOS asks once per protected folder (Desktop, Documents, Downloads…) while browsing.  "
             "Granting Quorvel Full Disk Access removes those prompts.  Quorvel only lists folders on your Mac; "
             "nothing is uploaded.");
  return paneRoot(std::move(stack));
}

std::unique_ptr<platform::ScrollView> SettingsDetailController::boundedList(std::unique_ptr<platform::View> list,
                                                                            double height) const {
  return std::make_unique<BoundedListView>(std::move(list), height);
}

std::unique_ptr<platform::SecureTextField> SettingsDetailController::secureField(const std::string& placeholder,
                                                                                 const std::string& value,
                                                                                 double width) const {
  auto field = std::make_unique<SettingsSecureInputField>();
  field->setPlaceholderString(placeholder);
  field->setStringValue(value);
  field->setTextColor(platform::NamedColor::text);
  field->setFixedWidth(width);
  field->setFrameSize({width, field->intrinsicContentSize().height});
  return field;
}
