/*
 * Runs the settings pane that sorts applications into folders. The constructor makes the controls
 * and parks them in ownedControls_; loadView moves them into a RootView, which places them by
 * hand, while raw pointers go on serving the handlers. Folder data stays in the AppFolderStore: a
 * handler takes a copy of the selected folder and changes the store through its id. Handlers that
 * change a folder's name, look or position then call refreshFolders, which brings the tables, the
 * header and the buttons back in step.
 */
#include "launchers/FolderManagerViewController.h"

#include "app/ColorHex.h"
#include "app/PanelSolidBase.h"
#include "launchers/AppCategories.h"
#include "launchers/AppCheckCellView.h"
#include "launchers/AppFolderStore.h"
#include "launchers/ControlCellTableView.h"
#include "launchers/FolderAppearance.h"
#include "launchers/FolderListCellView.h"
#include "launchers/FolderManagerLogic.h"
#include "platform/Alert.h"
#include "platform/Appearance.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/ColorWell.h"
#include "platform/GridView.h"
#include "platform/ImageView.h"
#include "platform/MainQueue.h"
#include "platform/Popover.h"
#include "platform/ScrollView.h"
#include "platform/SearchField.h"
#include "platform/SegmentedControl.h"
#include "platform/SharedApplication.h"
#include "platform/StackView.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/VisualEffectView.h"
#include "platform/Workspace.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsCardMath.h"

#include <algorithm>
#include <set>

namespace {

// The width loadView starts from and the least that fittingSize asks for when no width is fixed.
// layout itself accepts less.
constexpr double kMinimumWidth = 600;
// At a width of 600 the left column gets 252, the gap 16 and the right column the remaining 332.
constexpr double kLeftShare = 0.42;
constexpr double kColumnSpacing = 16;
constexpr double kRootSpacing = 12;
constexpr double kColumnItemSpacing = 8;
constexpr double kHeaderHeight = 24;
constexpr double kMinimumListHeight = 240;
constexpr double kListPad = 8;
constexpr double kCardPad = 12;
constexpr double kSearchMinimumWidth = 120;
constexpr double kGlyphButtonSide = 30;
// The picker's fixed width of 258 in showGlyphPicker rests on this: 7 cells of 30 + 4 make 238,
// plus a margin of 10 on both sides. Change these numbers together.
constexpr int kGlyphsPerRow = 7;

// In the order of the placement control's segments, "Top", "Bottom", "Alphabetical": a segment's
// number is the index into this array, in viewDidLoad and in placementChanged. Reordering one
// without the other would store the wrong placement.
constexpr FolderPlacement kPlacements[] = {FolderPlacement::top, FolderPlacement::bottom, FolderPlacement::alpha};

platform::Font smallFont() { return platform::Font{11, platform::FontWeight::regular}; }

std::unique_ptr<platform::TextField> sectionHeader(const std::string& text) {
  auto label = platform::TextField::label(text);
  label->setFont(platform::Font{13, platform::FontWeight::semibold});
  label->setTextColor(platform::NamedColor::secondaryLabel);
  // Measured last, because the intrinsic size depends on the font set above.
  label->setFrameSize(label->intrinsicContentSize());
  return label;
}

std::unique_ptr<platform::Button> folderButton(const std::string& symbol, const std::string& tooltip) {
  auto button = std::make_unique<platform::Button>();
  button->setBezelStyle(platform::BezelStyle::rounded);
  button->setButtonType(platform::ButtonType::momentaryPushIn);
  auto icon = platform::SymbolCatalogue::symbol(symbol);
  button->setImage(icon);
  button->setImagePosition(platform::ImagePosition::imageOnly);
  button->setToolTip(tooltip);
  // The button shows a picture and no title, so the tooltip's text also serves as its accessible
  // name.
  button->setAccessibilityLabel(tooltip);
  button->setFixedWidth(30);
  return button;
}

std::unique_ptr<platform::Button> smallButton(const std::string& title) {
  auto button = std::make_unique<platform::Button>(title);
  button->setBezelStyle(platform::BezelStyle::rounded);
  button->setFont(smallFont());
  return button;
}

platform::Color sRGB(const RGBComponents& rgb) { return platform::Color{rgb.r, rgb.g, rgb.b, 1}; }

// The colour a folder shows: its own when it parses, else the accent colour, which follows the
// user's pick of another accent while the pane shows.
platform::DynamicColor folderColor(const AppFolder& folder) {
  if (folder.colorHex) {
    if (const auto rgb = rgbFromHex(*folder.colorHex)) return sRGB(*rgb);
  }
  return platform::NamedColor::controlAccent;
}

// A plain controller around a view made beforehand (the glyph picker's content).
class HostedViewController : public platform::ViewController {
 public:
  explicit HostedViewController(std::unique_ptr<platform::View> view) : view_(std::move(view)) {}

 protected:
  // Gives the view away, so it can be loaded once; a second call would return null.
  std::unique_ptr<platform::View> loadView() override { return std::move(view_); }

 private:
  std::unique_ptr<platform::View> view_;
};

// Puts a new control into the owner list and returns its typed pointer, so that it can be made,
// stored and assigned in one expression. The pointer stays good when take later moves the control
// into the view tree, because only the ownership moves, not the object.
template <typename T>
T* keep(std::vector<std::unique_ptr<platform::View>>& owned, std::unique_ptr<T> view) {
  T* raw = view.get();
  owned.push_back(std::move(view));
  return raw;
}

// Hands a control made with the controller over to the view that places it.
template <typename T>
std::unique_ptr<T> take(std::vector<std::unique_ptr<platform::View>>& owned, T* control) {
  const auto found = std::ranges::find_if(owned, [control](const auto& each) { return each.get() == control; });
  // A control that was taken before, or never kept, is not in the list and gives null. Each
  // control can therefore be placed once.
  if (found == owned.end()) return nullptr;
  auto view = std::move(*found);
  owned.erase(found);
  // The list holds plain views. The cast back to T is sound because the entry found is the very
  // object that control points to.
  return std::unique_ptr<T>(static_cast<T*>(view.release()));
}

}  // namespace

// The pane's view: two columns over the placement card, laid out by hand.
class FolderManagerViewController::RootView : public platform::View {
 public:
  // These pointers are borrowed: the views belong to the root as its subviews, and buildLayout
  // fills the pointers in. It sets placementCard last, so once that one is set the others are too;
  // fittingSize and layout rely on this and test it alone.
  platform::TextField* foldersHeader = nullptr;
  SettingsCard* folderCard = nullptr;
  platform::StackView* buttonRow = nullptr;
  platform::Button* autoOrganize = nullptr;
  platform::TextField* appearanceHeader = nullptr;
  SettingsCard* appearanceCard = nullptr;
  platform::TextField* appsHeader = nullptr;
  platform::SearchField* search = nullptr;
  SettingsCard* appCard = nullptr;
  SettingsCard* placementCard = nullptr;

  // Off while the pane is disabled: no control of it takes a click.
  bool takesClicks = true;

  bool isFlipped() const override { return true; }
  platform::View* hitTest(platform::Point point) override { return takesClicks ? View::hitTest(point) : nullptr; }

  platform::Size fittingSize() const override {
    if (!placementCard) return View::fittingSize();
    // The least height that shows everything: the left column with its folder list at the minimum,
    // the gap, and the placement card. A fixed width or height, where set, wins over the computed
    // one.
    const double height = leftFixedHeight() + cardHeight(kMinimumListHeight) + kRootSpacing + placementCard->fittingSize().height;
    return platform::Size{fixedWidth().value_or(std::max(kMinimumWidth, frame().width())), fixedHeight().value_or(height)};
  }

  void layout() override {
    if (!placementCard) return;  // not built yet
    // The width it is given: inside the settings window the pane is narrower than its natural
    // 600 pt, and the columns must stay within the window rather than run off its edge.
    const double width = frame().width() > 0 ? frame().width() : kMinimumWidth;
    const double placementHeight = placementCard->fittingSize().height;
    // In a frame too short for the content the columns keep their least height, and the placement
    // card is pushed past the bottom edge instead of covering them.
    const double columnsHeight = std::max(frame().height() - kRootSpacing - placementHeight,
                                          leftFixedHeight() + cardHeight(kMinimumListHeight));
    const double left = width * kLeftShare;
    const double rightX = left + kColumnSpacing;
    const double right = width - rightX;

    double y = 0;
    foldersHeader->setFrame(platform::Rect::make(0, (kHeaderHeight - foldersHeader->fittingSize().height) / 2, left,
                                                 foldersHeader->fittingSize().height));
    y += kHeaderHeight + kColumnItemSpacing;
    // The folder list takes all the height that the fixed items leave. If the columns are 50
    // points taller than their least height, the list card grows by 50 and everything below it
    // moves down by 50.
    const double folderListHeight = std::max(cardHeight(kMinimumListHeight), columnsHeight - leftFixedHeight());
    folderCard->setFrame(platform::Rect::make(0, y, left, folderListHeight));
    y += folderListHeight + kColumnItemSpacing;
    const platform::Size row = buttonRow->fittingSize();
    buttonRow->setFrame(platform::Rect::make(0, y, row.width, row.height));
    y += row.height + kColumnItemSpacing;
    const platform::Size organize = autoOrganize->fittingSize();
    autoOrganize->setFrame(platform::Rect::make(0, y, organize.width, organize.height));
    y += organize.height + kColumnItemSpacing;
    const platform::Size header = appearanceHeader->fittingSize();
    appearanceHeader->setFrame(platform::Rect::make(0, y, header.width, header.height));
    y += header.height + kColumnItemSpacing;
    appearanceCard->setFrame(platform::Rect::make(0, y, left, appearanceCard->fittingSize().height));

    // The field keeps its least width; the header, which gives way first, takes the rest.
    const double searchWidth = std::min(kSearchMinimumWidth, std::max(0.0, right / 2));
    const double searchHeight = search->fittingSize().height;
    search->setFrame(platform::Rect::make(rightX + right - searchWidth, (kHeaderHeight - searchHeight) / 2, searchWidth, searchHeight));
    const double labelHeight = appsHeader->fittingSize().height;
    // At 600 the header gets 332 - 120 - 8 = 204, the 8 being the gap before the field. The lower
    // bound keeps a very narrow pane from producing a negative width.
    appsHeader->setFrame(platform::Rect::make(rightX, (kHeaderHeight - labelHeight) / 2, std::max(0.0, right - searchWidth - 8), labelHeight));
    const double appsY = kHeaderHeight + kColumnItemSpacing;
    // Ends level with the bottom of the left column, since both are measured against
    // columnsHeight.
    appCard->setFrame(platform::Rect::make(rightX, appsY, right, columnsHeight - appsY));

    placementCard->setFrame(platform::Rect::make(0, columnsHeight + kRootSpacing, width, placementHeight));
  }

 protected:
  void didResize(platform::Size) override { layout(); }

 private:
  // A list's height plus the padding and the card's own surface inset, at the top and at the
  // bottom.
  static double cardHeight(double listHeight) { return listHeight + 2 * (kListPad + SettingsCardMath::kSurfaceInset); }
  // The left column without its folder list.
  double leftFixedHeight() const {
    // Has to count the same items and the same five gaps as the steps of y in layout. If an item
    // is added there but not here, the folder list is made too tall and the items under it run
    // into the placement card.
    return kHeaderHeight + kColumnItemSpacing + kColumnItemSpacing + buttonRow->fittingSize().height + kColumnItemSpacing +
           autoOrganize->fittingSize().height + kColumnItemSpacing + appearanceHeader->fittingSize().height +
           kColumnItemSpacing + appearanceCard->fittingSize().height;
  }
};

// Makes each control and wires its action, but places none of them; that waits for buildLayout.
// Members are initialised in the order of their declaration, so installed_ has to be declared
// before filtered_, which starts as a copy of it.
FolderManagerViewController::FolderManagerViewController(AppFolderStore& store)
    : store_(store), installed_(InstalledApps::all()), filtered_(installed_) {
  ownedFolderTable_ = std::make_unique<platform::TableView>();
  ownedAppTable_ = std::make_unique<ControlCellTableView>();
  // Taken now because buildLayout moves the owning pointers into scroll views, after which only
  // these still reach the tables.
  folderTable_ = ownedFolderTable_.get();
  appTable_ = ownedAppTable_.get();
  configureTable(*folderTable_, "folder");
  configureTable(*appTable_, "app");
  platform::WeakRef<platform::ViewController> weak(this);
  // Every control's action holds the controller weakly.
  const auto act = [this, weak](void (FolderManagerViewController::*action)()) {
    // The weak reference is tested before this is touched, so an action that arrives after the
    // controller is gone does nothing.
    return [this, weak, action] {
      if (weak) (this->*action)();
    };
  };
  // A double click takes the same path as the pencil button. With no folder selected, renameFolder
  // returns at once.
  folderTable_->setDoubleAction(act(&FolderManagerViewController::renameFolder));

  searchField_ = keep(ownedControls_, std::make_unique<platform::SearchField>());
  searchField_->setPlaceholderString("Search Apps");
  searchField_->setHuggingPriority(750, platform::Orientation::horizontal);
  // The field sends its action once typing pauses (and at once when emptied), not at every key.
  searchField_->setAction(act(&FolderManagerViewController::searchChanged));

  auto header = sectionHeader("Apps");
  header->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  appsHeader_ = keep(ownedControls_, std::move(header));

  placement_ = keep(ownedControls_, std::make_unique<platform::SegmentedControl>(
                                        std::vector<std::string>{"Top", "Bottom", "Alphabetical"}, platform::SegmentTracking::selectOne));
  // Each segment as wide as its label needs, so "Alphabetical" is not cut.
  double segmentsWidth = 0;
  for (int segment = 0; segment < placement_->segmentCount(); ++segment) {
    // The label's measured width in the control's own font, plus 24 points of room around it.
    const double width = platform::TextLayout::width(placement_->label(segment), placement_->font()) + 24;
    placement_->setWidth(width, segment);
    segmentsWidth += width;
  }
  // The control is fixed at the sum of its segments, so the row that holds it cannot squeeze or
  // stretch them.
  placement_->setFixedWidth(segmentsWidth);

  addButton_ = keep(ownedControls_, folderButton("plus", "New folder"));
  addButton_->setAction(act(&FolderManagerViewController::addFolder));
  deleteButton_ = keep(ownedControls_, folderButton("minus", "Delete folder"));
  deleteButton_->setAction(act(&FolderManagerViewController::deleteFolder));
  renameButton_ = keep(ownedControls_, folderButton("pencil", "Rename folder"));
  renameButton_->setAction(act(&FolderManagerViewController::renameFolder));
  upButton_ = keep(ownedControls_, folderButton("chevron.up", "Move up"));
  upButton_->setAction(act(&FolderManagerViewController::moveFolderUp));
  downButton_ = keep(ownedControls_, folderButton("chevron.down", "Move down"));
  downButton_->setAction(act(&FolderManagerViewController::moveFolderDown));

  autoOrganizeButton_ = keep(ownedControls_, smallButton("Auto-Organize\u2026"));
  autoOrganizeButton_->setImage(platform::SymbolCatalogue::symbol("wand.and.stars", 11));
  autoOrganizeButton_->setImagePosition(platform::ImagePosition::imageLeading);
  autoOrganizeButton_->setToolTip("Group apps into folders automatically, by category");
  autoOrganizeButton_->setAction(act(&FolderManagerViewController::autoOrganize));

  colorWell_ = keep(ownedControls_, std::make_unique<platform::ColorWell>());
  colorWell_->setFixedWidth(44);
  colorWell_->setFixedHeight(24);
  colorWell_->setAction(act(&FolderManagerViewController::colorChanged));

  glyphButton_ = keep(ownedControls_, std::make_unique<platform::Button>("Glyph\u2026"));
  glyphButton_->setBezelStyle(platform::BezelStyle::rounded);
  glyphButton_->setAction(act(&FolderManagerViewController::showGlyphPicker));

  previewView_ = keep(ownedControls_, std::make_unique<platform::ImageView>());
  previewView_->setFixedWidth(22);
  previewView_->setFixedHeight(22);

  applyAllButton_ = keep(ownedControls_, smallButton("Apply To All Folders"));
  applyAllButton_->setAction(act(&FolderManagerViewController::applyToAll));
  resetAppearanceButton_ = keep(ownedControls_, smallButton("Reset"));
  resetAppearanceButton_->setAction(act(&FolderManagerViewController::resetAppearance));
}

FolderManagerViewController::~FolderManagerViewController() {
  // An open picker is closed here, while its content controller still exists; the members are
  // destroyed only after this body has run.
  if (glyphPopover_) glyphPopover_->close();
}

// Both tables get this controller as their delegate, so the delegate methods tell them apart by
// comparing addresses with folderTable_.
void FolderManagerViewController::configureTable(platform::TableView& table, const std::string& identifier) {
  table.setColumnIdentifier(identifier);
  table.setRowHeight(28);
  table.setStyle(platform::TableStyle::inset);
  table.setAutoresizingMask(platform::Autoresizing::widthSizable);
  table.setDelegate(this);
}

std::unique_ptr<platform::ScrollView> FolderManagerViewController::scrollWrapping(std::unique_ptr<platform::TableView> table) {
  auto scroll = std::make_unique<platform::ScrollView>();
  scroll->setHasVerticalScroller(true);
  scroll->setDrawsBackground(false);
  // Leaves the height open: RootView::layout sizes the cards from the space there is, and a fixed
  // height would work against that.
  scroll->setFixedHeight(std::nullopt);
  scroll->setDocumentView(std::move(table));
  return scroll;
}

// The order matters. The root gets a starting width, buildLayout fills it, and only then can
// fittingSize measure the cards and layout place them. viewDidLoad comes last because it fills
// controls that must already be in place.
std::unique_ptr<platform::View> FolderManagerViewController::loadView() {
  auto root = std::make_unique<RootView>();
  root->setFrame(platform::Rect::make(0, 0, kMinimumWidth, 0));
  buildLayout(*root);
  root->setFrameSize(root->fittingSize());
  root->layout();
  viewDidLoad();
  return root;
}

// Moves the tables and the parked controls into the view tree, which owns them from then on. It
// can run once per controller: a second run would find the table owners empty and get null from
// take.
void FolderManagerViewController::buildLayout(platform::View& rootView) {
  auto& root = static_cast<RootView&>(rootView);
  root.foldersHeader = &root.addSubview(sectionHeader("Folders"));
  root.folderCard = &root.addSubview(SettingsCard::boxed(scrollWrapping(std::move(ownedFolderTable_)), kListPad, kListPad));

  auto buttons = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  buttons->setSpacing(6);
  for (platform::Button* button : {addButton_, deleteButton_, renameButton_, upButton_, downButton_}) {
    buttons->addArrangedSubview(take(ownedControls_, button));
  }
  root.buttonRow = &root.addSubview(std::move(buttons));
  root.autoOrganize = &root.addSubview(take(ownedControls_, autoOrganizeButton_));
  root.appearanceHeader = &root.addSubview(sectionHeader("Appearance"));

  auto appearance = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  appearance->setAlignment(platform::StackAlignment::leading);
  appearance->setSpacing(10);
  auto looks = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  looks->setSpacing(8);
  looks->addArrangedSubview(take(ownedControls_, colorWell_));
  looks->addArrangedSubview(take(ownedControls_, glyphButton_));
  looks->addArrangedSubview(take(ownedControls_, previewView_));
  appearance->addArrangedSubview(std::move(looks));
  auto apply = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  apply->setSpacing(8);
  apply->addArrangedSubview(take(ownedControls_, applyAllButton_));
  apply->addArrangedSubview(take(ownedControls_, resetAppearanceButton_));
  appearance->addArrangedSubview(std::move(apply));
  root.appearanceCard = &root.addSubview(SettingsCard::boxed(std::move(appearance), kCardPad, kCardPad));

  root.appsHeader = &root.addSubview(take(ownedControls_, appsHeader_));
  root.search = &root.addSubview(take(ownedControls_, searchField_));
  root.appCard = &root.addSubview(SettingsCard::boxed(scrollWrapping(std::move(ownedAppTable_)), kListPad, kListPad));

  auto placementRow = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  placementRow->setSpacing(10);
  auto caption = platform::TextField::label("Folders Appear:");
  caption->setTextColor(platform::NamedColor::secondaryLabel);
  placementRow->addArrangedSubview(std::move(caption));
  auto spacer = std::make_unique<platform::View>();
  // The low priority makes the spacer the part that stretches, which pushes the segments to the
  // right end of the row.
  spacer->setHuggingPriority(1, platform::Orientation::horizontal);
  placementRow->addArrangedSubview(std::move(spacer));
  platform::WeakRef<platform::ViewController> weak(this);
  // The one control whose action is set here and not in the constructor; it uses the same weak
  // guard.
  placement_->setAction([this, weak] {
    if (weak) placementChanged();
  });
  placementRow->addArrangedSubview(take(ownedControls_, placement_));
  root.placementCard = &root.addSubview(SettingsCard::boxed(std::move(placementRow), kCardPad, kCardPad));
}

void FolderManagerViewController::viewDidLoad() {
  // The tables are filled before the header and the buttons are set, since those depend on the
  // selected row.
  folderTable_->reloadData();
  appsHeaderRefresh();
  appTable_->reloadData();
  updateButtons();
  const auto at = std::ranges::find(kPlacements, store_.placement());
  // The position in kPlacements is the segment's number: bottom, at index 1, selects the second
  // segment.
  placement_->setSelectedSegment(static_cast<int>(at - std::begin(kPlacements)));
  updateButtons();
}

// Maps the table's selected row to the store's folder at that index, so the table has to be
// reloaded whenever the store's order changes. No selection, or a row past the end, gives none.
// The result is a copy, so callers can go on using its id and name after they have changed the
// store.
std::optional<AppFolder> FolderManagerViewController::selectedFolder() const {
  const int row = folderTable_->selectedRow();
  const auto& folders = store_.folders();
  if (row < 0 || static_cast<std::size_t>(row) >= folders.size()) return std::nullopt;
  return folders[static_cast<std::size_t>(row)];
}

// Tries the folder's own look first and falls back to the system's folder picture. The result is
// null when neither exists, and the row then shows no picture.
platform::ImageRef FolderManagerViewController::folderRowIcon(const AppFolder& folder) {
  if (auto image = folderAppearanceImage(folder, 20)) return image;
  const platform::ImageRef system = platform::Workspace::iconForContentType("public.folder");
  if (!system) return nullptr;
  // The shared picture is drawn into a copy of the row's size.
  platform::Canvas canvas(40, 40, 2);
  canvas.drawImage(*system, platform::Rect::make(0, 0, 20, 20));
  return canvas.finish();
}

int FolderManagerViewController::numberOfRows(platform::TableView& table) {
  if (&table == folderTable_) return static_cast<int>(store_.folders().size());
  return static_cast<int>(filtered_.size());
}

// Serves both tables. Cells are reused under their identifier, so whatever a previous row left in
// a cell has to be overwritten: label, picture, check state and toggle handler.
std::unique_ptr<platform::View> FolderManagerViewController::viewForRow(platform::TableView& table, int row) {
  if (&table == folderTable_) {
    std::unique_ptr<platform::View> reused = table.makeView("folderCell");
    std::unique_ptr<FolderListCellView> cell;
    // Ownership passes to the typed pointer only when the type fits. Otherwise the view stays with
    // reused, which destroys it, and a new cell is made below.
    if (dynamic_cast<FolderListCellView*>(reused.get())) cell.reset(static_cast<FolderListCellView*>(reused.release()));
    if (!cell) {
      cell = std::make_unique<FolderListCellView>();
      cell->setIdentifier("folderCell");
    }
    const auto& folders = store_.folders();
    if (row >= 0 && static_cast<std::size_t>(row) < folders.size()) {
      const AppFolder& folder = folders[static_cast<std::size_t>(row)];
      cell->label().setStringValue(folder.name);
      const auto icon = folderRowIcon(folder);
      cell->iconView().setImage(icon ? std::optional<platform::Icon>(platform::Icon{icon, false, {}}) : std::nullopt);
    } else {
      cell->label().setStringValue("");
      cell->iconView().setImage(std::nullopt);
    }
    return cell;
  }
  std::unique_ptr<platform::View> reused = table.makeView("appCell");
  std::unique_ptr<AppCheckCellView> cell;
  if (dynamic_cast<AppCheckCellView*>(reused.get())) cell.reset(static_cast<AppCheckCellView*>(reused.release()));
  if (!cell) {
    cell = std::make_unique<AppCheckCellView>();
    cell->setIdentifier("appCell");
  }
  if (row < 0 || static_cast<std::size_t>(row) >= filtered_.size()) return cell;
  // Rows count within the filtered list, not within all installed applications.
  const InstalledApp app = filtered_[static_cast<std::size_t>(row)];
  cell->label().setStringValue(app.name);
  const auto icon = platform::Workspace::iconForFile(app.url);
  cell->iconView().setImage(icon ? std::optional<platform::Icon>(platform::Icon{icon, false, {}}) : std::nullopt);
  const auto selected = selectedFolder();
  const AppFolder* stored = selected ? store_.folder(selected->id) : nullptr;
  // Membership is read from the store for each row, so reloading the table is enough to show
  // another folder's members.
  const bool member = stored && std::ranges::find(stored->members, app.bundleID) != stored->members.end();
  cell->check().setState(member ? platform::ControlState::on : platform::ControlState::off);
  // Without a selected folder there is nothing to file an application into, so the box is off and
  // disabled.
  cell->check().setEnabled(selected.has_value());
  platform::WeakRef<platform::ViewController> weak(this);
  // The bundle identifier is captured by value, not the row: after a new search the same row can
  // stand for another application.
  cell->onToggle = [this, weak, bundleID = app.bundleID] {
    if (weak) toggle(bundleID);
  };
  return cell;
}

void FolderManagerViewController::toggle(const std::string& bundleID) {
  // The selection is read at the time of the click, so the application goes to the folder selected
  // now, not to the one selected when the cell was made.
  const auto selected = selectedFolder();
  if (!selected) return;
  // The store decides, not the box: a stale box cannot file twice or drop a member wrongly.
  const AppFolder* stored = store_.folder(selected->id);
  if (stored && std::ranges::find(stored->members, bundleID) != stored->members.end()) {
    store_.removeMember(bundleID, selected->id);
  } else {
    store_.addMember(bundleID, selected->id);
  }
}

void FolderManagerViewController::selectionDidChange(platform::TableView& table) {
  // Only the folder table's selection matters here; picking a row among the applications changes
  // nothing that the code below shows.
  if (&table != folderTable_) return;
  appsHeaderRefresh();
  appTable_->reloadData();
  updateButtons();
}

void FolderManagerViewController::appsHeaderRefresh() {
  const auto selected = selectedFolder();
  appsHeader_->setStringValue(FolderManagerLogic::appsHeaderText(selected ? &*selected : nullptr));
}

// Called after a change to the folders. The folder table is reloaded first, because the header,
// the check boxes and the buttons all go by its selected row and must see the new list.
void FolderManagerViewController::refreshFolders() {
  folderTable_->reloadData();
  appsHeaderRefresh();
  appTable_->reloadData();
  updateButtons();
}

// Sets the buttons by the selection and its position. With three folders, row 0 can only move down
// and row 2 only up; a single folder can do neither. It ends with refreshAppearance, so callers
// need not call that themselves.
void FolderManagerViewController::updateButtons() {
  const auto selected = selectedFolder();
  const int row = folderTable_->selectedRow();
  const int count = static_cast<int>(store_.folders().size());
  deleteButton_->setEnabled(selected.has_value());
  renameButton_->setEnabled(selected.has_value());
  upButton_->setEnabled(selected && row > 0);
  downButton_->setEnabled(selected && row < count - 1);
  refreshAppearance();
}

void FolderManagerViewController::refreshAppearance() {
  const auto selected = selectedFolder();
  // Either a glyph or a colour of its own makes a folder customised. Reset needs just that;
  // applying to all also needs a second folder to apply it to.
  const bool customised = selected && (selected->glyph || selected->colorHex);
  colorWell_->setEnabled(selected.has_value());
  glyphButton_->setEnabled(selected.has_value());
  resetAppearanceButton_->setEnabled(customised);
  applyAllButton_->setEnabled(customised && store_.folders().size() > 1);
  colorWell_->setColor(selected ? folderColor(*selected) : platform::DynamicColor(platform::NamedColor::controlAccent));
  std::optional<platform::Icon> glyph;
  // A stored glyph name that the catalogue does not have is treated like none, and the button
  // shows its title. The folder still counts as customised, so Reset stays available for it.
  if (selected && selected->glyph && platform::SymbolCatalogue::has(*selected->glyph)) {
    glyph = platform::SymbolCatalogue::symbol(*selected->glyph);
  }
  if (glyph) {
    glyphButton_->setImage(glyph);
    // The title is emptied for the picture, so the glyph's name takes over as the accessible
    // label; the other branch undoes all four settings.
    glyphButton_->setAccessibilityLabel(*selected->glyph);
    glyphButton_->setTitle("");
    glyphButton_->setImagePosition(platform::ImagePosition::imageOnly);
  } else {
    glyphButton_->setImage(std::nullopt);
    glyphButton_->setAccessibilityLabel("");
    glyphButton_->setTitle("Glyph\u2026");
    glyphButton_->setImagePosition(platform::ImagePosition::noImage);
  }
  const platform::ImageRef preview = selected ? folderAppearanceImage(*selected, 18) : nullptr;
  previewView_->setImage(preview ? std::optional<platform::Icon>(platform::Icon{preview, false, {}}) : std::nullopt);
}

void FolderManagerViewController::searchChanged() {
  // Filters the complete list each time, not the previous result, so shortening the search brings
  // applications back. The reload has to follow at once, since the table's rows are indexes into
  // filtered_.
  filtered_ = FolderManagerLogic::filteredApps(installed_, searchField_->stringValue());
  appTable_->reloadData();
}

void FolderManagerViewController::placementChanged() {
  const int segment = placement_->selectedSegment();
  // Guards the array access: no selected segment gives a negative number.
  if (segment < 0 || segment >= static_cast<int>(std::size(kPlacements))) return;
  const FolderPlacement chosen = kPlacements[segment];
  // Choosing the placement already in force does not touch the store.
  if (chosen != store_.placement()) store_.setPlacement(chosen);
}

void FolderManagerViewController::colorChanged() {
  const auto selected = selectedFolder();
  if (!selected) return;
  // A colour the well cannot write as hex changes nothing.
  const auto hex = folderHexString(colorWell_->color());
  if (!hex) return;
  // A folder without a glyph gets "folder.fill" along with the colour; one that has a glyph keeps
  // it.
  store_.setAppearance(selected->id, selected->glyph.value_or("folder.fill"), hex);
  refreshFolders();
}

void FolderManagerViewController::resetAppearance() {
  const auto selected = selectedFolder();
  if (!selected) return;
  // Clearing both values takes the folder back to the accent colour in the well and the plain
  // title on the glyph button.
  store_.setAppearance(selected->id, std::nullopt, std::nullopt);
  refreshFolders();
}

void FolderManagerViewController::applyToAll() {
  const auto selected = selectedFolder();
  // Repeats the button's condition, so a call without a customised folder cannot wipe the look of
  // all the others.
  if (!selected || !(selected->glyph || selected->colorHex)) return;
  // Both values are passed as they are: a folder with a colour but no glyph hands on the colour
  // and no glyph.
  store_.setAppearanceForAll(selected->glyph, selected->colorHex);
  refreshFolders();
}

// Builds the picker anew at each opening: one borderless button per glyph in rows of seven, put in
// a grid over a popover background. With 16 glyphs the rows hold 7, 7 and 2, and the last is
// filled up with five empty views.
void FolderManagerViewController::showGlyphPicker() {
  if (!selectedFolder()) return;
  std::vector<std::vector<std::unique_ptr<platform::View>>> rows;
  platform::WeakRef<platform::ViewController> weak(this);
  for (const std::string& name : folderGlyphChoices()) {
    if (rows.empty() || rows.back().size() == kGlyphsPerRow) rows.emplace_back();
    auto button = std::make_unique<platform::Button>();
    button->setBordered(false);
    button->setButtonType(platform::ButtonType::momentaryPushIn);
    button->setImage(platform::SymbolCatalogue::symbol(name));
    button->setImagePosition(platform::ImagePosition::imageOnly);
    button->setAccessibilityLabel(name);
    // glyphPicked reads the chosen glyph's name from this identifier; the tooltip and the label
    // are only for the user.
    button->setIdentifier(name);
    button->setToolTip(name);
    button->setFixedWidth(kGlyphButtonSide);
    button->setFixedHeight(kGlyphButtonSide);
    platform::Button* sender = button.get();
    // The plain pointer to the button is good here because the button owns this action and so
    // exists whenever it is clicked.
    button->setAction([this, weak, sender] {
      if (weak) glyphPicked(*sender);
    });
    rows.back().push_back(std::move(button));
  }
  // A short last row is padded so the columns stay aligned.
  while (!rows.empty() && rows.back().size() < kGlyphsPerRow) rows.back().push_back(std::make_unique<platform::View>());
  const auto rowCount = static_cast<double>(rows.size());
  auto grid = std::make_unique<platform::GridView>(std::move(rows));
  grid->setRowSpacing(4);
  grid->setColumnSpacing(4);

  // A row takes 34 points, 30 for the button and 4 for the spacing, and the margins add 20: three
  // rows make 122. The grid below is inset by 10 on each side.
  auto effect = std::make_unique<platform::VisualEffectView>(platform::Rect::make(0, 0, 258, rowCount * 34 + 20));
  effect->setMaterial(platform::VisualMaterial::popover);
  effect->setBlendingMode(platform::BlendingMode::behindWindow);
  effect->setState(platform::VisualEffectState::active);
  effect->addSubviewAtBack(std::make_unique<PanelSolidBase>(effect->bounds()));
  grid->setFrame(platform::Rect::make(10, 10, 258 - 20, rowCount * 34 + 20 - 20));
  grid->setAutoresizingMask(platform::Autoresizing::widthSizable | platform::Autoresizing::heightSizable);
  effect->addSubview(std::move(grid)).layout();
  // Read now, because the view is moved into its controller a few lines further on.
  const platform::Size size = effect->frame().size;

  if (glyphPopover_) glyphPopover_->close();
  auto controller = std::make_unique<HostedViewController>(std::move(effect));
  auto popover = std::make_unique<platform::Popover>();
  popover->setBehavior(platform::PopoverBehavior::transient);
  // The popover gets only a plain pointer to the controller, so glyphPickerController_ has to keep
  // it alive for as long as the popover is in use.
  popover->setContentViewController(controller.get());
  popover->setContentSize(size);
  // The popover is replaced before the controller, so an earlier popover lets go before the
  // controller it points to is destroyed.
  glyphPopover_ = std::move(popover);
  glyphPickerController_ = std::move(controller);
  glyphPopover_->show(glyphButton_->bounds(), *glyphButton_, platform::RectEdge::maxY);
}

void FolderManagerViewController::glyphPicked(const platform::View& sender) {
  const auto selected = selectedFolder();
  if (selected && !sender.identifier().empty()) {
    // A folder without its own colour takes the one in the well, which refreshAppearance set to
    // the accent. Picking a glyph thus stores that colour, and the folder no longer follows a
    // later change of accent.
    const auto hex = selected->colorHex ? selected->colorHex : folderHexString(colorWell_->color());
    store_.setAppearance(selected->id, sender.identifier(), hex);
    refreshFolders();
  }
  // The picker closes even when no folder was selected any more and nothing was stored.
  if (!glyphPopover_) return;
  glyphPopover_->close();
  // The picked button lives in the picker: both go on the next turn, after its click ends.
  std::shared_ptr<platform::Popover> popover = std::move(glyphPopover_);
  std::shared_ptr<platform::ViewController> controller = std::move(glyphPickerController_);
  (void)platform::MainQueue::async([popover, controller] {});
}

// Shows a modal alert with a text field and returns the trimmed entry. Cancel and a blank entry
// both give none, so callers treat a blank name as a cancel.
std::optional<std::string> FolderManagerViewController::promptForName(const std::string& title, const std::string& message,
                                                                      const std::string& initial) {
  auto field = std::shared_ptr<platform::TextField>(platform::TextField::field(initial));
  field->setFrame(platform::Rect::make(0, 0, 240, 24));
  platform::Alert alert;
  alert.messageText = title;
  alert.informativeText = message;
  // The field is shared with the alert, so its text can still be read here after the dialog has
  // ended.
  alert.accessoryView = field;
  alert.buttons = {"Save", "Cancel"};
  platform::SharedApplication::activateIgnoringOtherApps();
  // 0 stands for the first button in the list, so the confirming one has to stay first; the same
  // holds for the other alerts below.
  if (alert.runModal() != 0) return std::nullopt;
  return FolderManagerLogic::folderName(field->stringValue());
}

void FolderManagerViewController::selectFolderRow(const platform::Uuid& id) {
  // An id the store does not know leaves the selection as it is.
  if (const auto index = store_.index(id)) folderTable_->selectRow(static_cast<int>(*index));
}

void FolderManagerViewController::addFolder() {
  const auto name = promptForName("New Folder", "Name this folder.", "");
  if (!name) return;
  const platform::Uuid id = store_.createFolder(*name);
  // The table has to learn of the new row before it can be selected. Selecting it lets the user go
  // straight on to ticking applications.
  refreshFolders();
  selectFolderRow(id);
}

void FolderManagerViewController::deleteFolder() {
  const auto selected = selectedFolder();
  if (!selected) return;
  platform::Alert alert;
  alert.messageText = "Delete the folder \u201C" + selected->name + "\u201D?";
  alert.informativeText = "The apps stay installed - only this folder grouping is removed.";
  alert.buttons = {"Delete", "Cancel"};
  platform::SharedApplication::activateIgnoringOtherApps();
  if (alert.runModal() != 0) return;
  // The id comes from the copy taken before the dialog, so the folder named in the question is the
  // one deleted, even if the selection changed meanwhile.
  store_.deleteFolder(selected->id);
  refreshFolders();
}

void FolderManagerViewController::renameFolder() {
  const auto selected = selectedFolder();
  if (!selected) return;
  // The field starts with the present name, so the user edits it instead of typing it afresh.
  const auto name = promptForName("Rename Folder", "New name for \u201C" + selected->name + "\u201D.", selected->name);
  if (!name) return;
  store_.renameFolder(selected->id, *name);
  refreshFolders();
}

void FolderManagerViewController::moveSelected(int offset) {
  const auto selected = selectedFolder();
  if (!selected) return;
  store_.moveFolder(selected->id, offset);
  refreshFolders();
  // The folder now sits in another row, so it is selected again by its id. Repeated clicks on an
  // arrow therefore keep moving the same folder.
  selectFolderRow(selected->id);
}

void FolderManagerViewController::autoOrganize() {
  std::set<std::string> filed;
  // Gathers the members of all folders, so the proposals can leave out what is already filed.
  for (const auto& folder : store_.folders()) filed.insert(folder.members.begin(), folder.members.end());
  const auto proposals = AppCategories::proposedFolders(installed_, filed);
  platform::Alert alert;
  if (proposals.empty()) {
    alert.messageText = "Nothing to auto-organize";
    alert.informativeText = "Your apps either don't declare a category or are already filed into folders.";
    alert.buttons = {"OK"};
    platform::SharedApplication::activateIgnoringOtherApps();
    (void)alert.runModal();
    return;
  }
  alert.messageText = FolderManagerLogic::autoOrganizeMessage(proposals.size());
  alert.informativeText = FolderManagerLogic::autoOrganizeInformative(proposals);
  alert.buttons = {"Create Folders", "Cancel"};
  platform::SharedApplication::activateIgnoringOtherApps();
  if (alert.runModal() != 0) return;
  for (const auto& proposal : proposals) {
    // A folder that already bears the name takes the applications instead of getting a twin.
    std::optional<platform::Uuid> target;
    // The store's list is read again for each proposal, so a folder created for an earlier one is
    // found too. Names must match exactly: "games" does not stop a new "Games" from being created.
    for (const auto& folder : store_.folders()) {
      if (folder.name == proposal.name) {
        target = folder.id;
        break;
      }
    }
    if (!target) target = store_.createFolder(proposal.name);
    // Members are added by the folder's id, which was copied out of the loop, so nothing here
    // points into the store's list while it changes.
    for (const auto& member : proposal.members) store_.addMember(member, *target);
  }
  refreshFolders();
}

// Brings the controls in line with isEnabled. Before the view is loaded there is nothing to dim,
// and the call returns. The cast relies on loadView having made the view a RootView.
void FolderManagerViewController::applyEnabled() {
  if (!isViewLoaded()) return;
  view().setAlphaValue(isEnabled ? 1.0 : 0.45);
  static_cast<RootView&>(view()).takesClicks = isEnabled;
  for (platform::Button* button : {addButton_, deleteButton_, renameButton_, upButton_, downButton_, autoOrganizeButton_,
                                   glyphButton_, applyAllButton_, resetAppearanceButton_}) {
    // First sets every button alike; which of them suit the selection is settled by updateButtons
    // at the end.
    button->setEnabled(isEnabled);
  }
  // takesClicks stops only the mouse. Refusing first responder also keeps keyboard focus out of
  // the tables while the pane is off.
  folderTable_->setRefusesFirstResponder(!isEnabled);
  appTable_->setRefusesFirstResponder(!isEnabled);
  searchField_->setEnabled(isEnabled);
  colorWell_->setEnabled(isEnabled);
  placement_->setEnabled(isEnabled);
  // Runs last, to narrow down what was enabled above: with no folder selected, Delete goes off
  // again. It is left out when disabling, because it would switch buttons back on for a selected
  // folder.
  if (isEnabled) updateButtons();
}
