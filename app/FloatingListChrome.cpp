/*
 * Builds the views of a list panel, hands them to one content view and places them by arithmetic
 * from the list height. The constructor keeps a plain pointer to each view beside its owner, so
 * styling and layout reach the views before and after ownership moves. The normal order is
 * construct, style, build the content once, then lay out whenever the list height or a text
 * changes. The height calculation and the layout share the same constants and must change
 * together.
 */
#include "app/FloatingListChrome.h"

#include "app/FrostMask.h"
#include "app/PanelSolidBase.h"
#include "platform/Button.h"
#include "platform/ScrollView.h"
#include "platform/SearchField.h"
#include "platform/SeparatorBox.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TableView.h"
#include "platform/TextField.h"
#include "platform/TextLayout.h"
#include "platform/VisualEffectView.h"

namespace {

// Before the first layout; every frame is set again from the layout.
constexpr double kUnlaidContentHeight = 320;

}  // namespace

// `parts` is taken by value so its table and button can be moved out. Each plain pointer is read
// before its owner is moved, and stays right because moving a unique_ptr leaves the object where
// it is.
FloatingListChrome::FloatingListChrome(Parts parts) : width_(parts.width), fieldHeight_(parts.fieldHeight) {
  ownedSearchField_ = std::make_unique<platform::SearchField>();
  searchField_ = ownedSearchField_.get();
  ownedSettingsButton_ = std::move(parts.settingsButton);
  settingsButton_ = ownedSettingsButton_.get();

  std::unique_ptr<platform::TableView> table = parts.table ? std::move(parts.table) : std::make_unique<platform::TableView>();
  auto scroll = std::make_unique<platform::ScrollView>(platform::Rect::make(0, 0, width_, parts.listHeight));
  table_ = &scroll->setDocumentView(std::move(table));
  scroll_ = scroll.get();

  // The label is added after the scroll view, so it lies in front of the list.
  ownedContainer_ = std::make_unique<platform::View>(platform::Rect::make(0, 0, width_, parts.listHeight));
  container_ = ownedContainer_.get();
  container_->addSubview(std::move(scroll));
  emptyLabel_ = &container_->addSubview(platform::TextField::label(parts.emptyText));

  ownedFooter_ = platform::TextField::label(parts.footerText);
  footer_ = ownedFooter_.get();
}

// Defined here because the header only forward-declares the view types, and destroying the
// unique_ptr members needs them complete.
FloatingListChrome::~FloatingListChrome() = default;

void FloatingListChrome::styleSettingsButton(platform::Button& button, const std::string& description,
                                             const std::string& toolTip) {
  button.setImage(platform::SymbolCatalogue::symbol("gearshape", 15));
  button.setAccessibilityLabel(description);
  button.setImagePosition(platform::ImagePosition::imageOnly);
  button.setBordered(false);
  button.setBezelStyle(platform::BezelStyle::regularSquare);
  button.setToolTip(toolTip);
  button.setContentTintColor(platform::DynamicColor(platform::NamedColor::secondaryLabel));
}

// Call it before measuring: the footer's font feeds `height`, and the empty label's font feeds its
// frame in `layout`.
void FloatingListChrome::styleList(const std::string& columnIdentifier, double rowHeight,
                                   platform::TableViewDelegate& delegate) {
  table_->setColumnIdentifier(columnIdentifier);
  table_->setRowHeight(rowHeight);
  table_->setBackgroundColor(platform::Color::clear());
  table_->setSelectionHighlightStyle(platform::SelectionHighlightStyle::regular);
  table_->setIntercellSpacing(platform::Size{0, 0});
  table_->setDelegate(&delegate);
  table_->setRefusesFirstResponder(true);
  scroll_->setHasVerticalScroller(true);
  scroll_->setDrawsBackground(false);
  scroll_->setAutomaticallyAdjustsContentInsets(false);
  emptyLabel_->setFont(platform::TextLayout::systemFont());
  emptyLabel_->setTextColor(platform::DynamicColor(platform::NamedColor::secondaryLabel));
  emptyLabel_->setAlignment(platform::TextAlignment::center);
  footer_->setFont(platform::TextLayout::systemFont(11));
  footer_->setTextColor(platform::DynamicColor(platform::NamedColor::secondaryLabel));
  footer_->setAlignment(platform::TextAlignment::center);
}

// Empties the owning members, so a second call would have no views to add. The plain pointers then
// refer to views the returned content owns, so the caller must keep it alive while the chrome is
// in use.
std::unique_ptr<platform::VisualEffectView> FloatingListChrome::makeContent(std::unique_ptr<platform::View> accessory) {
  auto content = std::make_unique<platform::VisualEffectView>(platform::Rect::make(0, 0, width_, kUnlaidContentHeight));
  content->setMaterial(platform::VisualMaterial::popover);
  content->setBlendingMode(platform::BlendingMode::behindWindow);
  content->setState(platform::VisualEffectState::active);
  content->setWantsLayer(true);
  content->layer().cornerRadius = kCornerRadius;
  content->layer().masksToBounds = true;
  // The mask uses the same radius as the layer, so the frost and the clipped subviews share one
  // outline.
  content->setMaskImage(FrostMask::image(kCornerRadius).roundedMask());
  auto base = std::make_unique<PanelSolidBase>(content->bounds());
  solidBase_ = base.get();
  content->addSubviewAtBack(std::move(base));
  content->addSubview(std::move(ownedSearchField_));
  if (ownedSettingsButton_) content->addSubview(std::move(ownedSettingsButton_));
  if (accessory) content->addSubview(std::move(accessory));
  topLine_ = &content->addSubview(std::make_unique<platform::SeparatorBox>());
  content->addSubview(std::move(ownedContainer_));
  bottomLine_ = &content->addSubview(std::make_unique<platform::SeparatorBox>());
  content->addSubview(std::move(ownedFooter_));
  content_ = content.get();
  return content;
}

// Both 1s are separator lines. With a 28-point field, a 200-point list and a 14-point footer: 10 +
// 28 + 9 + 1 + 200 + 1 + 6 + 14 + 8 = 277.
double FloatingListChrome::height(double listHeight) const {
  return kFieldTop + fieldHeight_ + kSeparatorGap + 1 + listHeight + 1 + kFooterGap + footer_->fittingSize().height +
         kFooterBottom;
}

// Does nothing until the content is built, since the base and separators do not exist before that.
void FloatingListChrome::layout(double listHeight, double fieldLeft) {
  if (!content_) return;
  const double footerHeight = footer_->fittingSize().height;
  const double contentHeight = height(listHeight);
  // Resized first, because the solid base copies the content's bounds.
  content_->setFrameSize(platform::Size{width_, contentHeight});
  solidBase_->setFrame(content_->bounds());
  // The origin is at the bottom, so y values fall from the top edge: a height of 277 puts the
  // field at 239, the top line at 229, a 200-point list at 29 and the bottom line at 28.
  const double fieldY = contentHeight - kFieldTop - fieldHeight_;
  const double settingsX = width_ - kSideInset - kSettingsSide;
  // At width 360 the button starts at 326 and the field ends at 320; without a button it ends at
  // 348.
  const double fieldRight = settingsButton_ ? settingsX - kSettingsGap : width_ - kSideInset;
  searchField_->setFrame(platform::Rect::make(fieldLeft, fieldY, fieldRight - fieldLeft, fieldHeight_));
  if (settingsButton_) {
    settingsButton_->setFrame(
        platform::Rect::make(settingsX, fieldY + (fieldHeight_ - kSettingsSide) / 2, kSettingsSide, kSettingsSide));
  }
  const double topLineY = fieldY - kSeparatorGap - 1;
  topLine_->setFrame(platform::Rect::make(0, topLineY, width_, 1));
  const double listY = topLineY - listHeight;
  container_->setFrame(platform::Rect::make(0, listY, width_, listHeight));
  scroll_->setFrame(platform::Rect::make(0, 0, width_, listHeight));
  // Measured on each layout, so a changed text is centred again only at the next one.
  const platform::Size label = emptyLabel_->fittingSize();
  emptyLabel_->setFrame(
      platform::Rect::make((width_ - label.width) / 2, (listHeight - label.height) / 2, label.width, label.height));
  bottomLine_->setFrame(platform::Rect::make(0, listY - 1, width_, 1));
  footer_->setFrame(platform::Rect::make(kSideInset, kFooterBottom, width_ - 2 * kSideInset, footerHeight));
}
