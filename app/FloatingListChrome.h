#pragma once

#include <memory>
#include <string>

namespace platform {
class Button;
class ScrollView;
class SearchField;
class TableView;
class TableViewDelegate;
class TextField;
class View;
class VisualEffectView;
}  // namespace platform

class PanelSolidBase;

// The frosted chrome of the floating list panels (Apps, Folders, Notes, clipboard, quick search):
// a search field with an optional settings button right of it, a separator, the list (a table in
// a scroll view with an empty label over it), a separator and a footer, in a rounded frosted
// content view laid out from the top for a given list height. The views are made with the chrome
// and move into the content when it is built; the panel keeps its own texts, fonts and keys.
// Main thread only.
class FloatingListChrome {
 public:
  static constexpr double kCornerRadius = 12;
  static constexpr double kFieldTop = 10;
  static constexpr double kSideInset = 12;
  static constexpr double kSettingsSide = 22;
  static constexpr double kSettingsGap = 6;
  static constexpr double kSeparatorGap = 9;
  static constexpr double kFooterGap = 6;
  static constexpr double kFooterBottom = 8;

  struct Parts {
    double width = 360;
    double fieldHeight = 28;
    double listHeight = 0;  // until the first layout
    std::unique_ptr<platform::TableView> table;  // a plain one when none is given
    std::unique_ptr<platform::Button> settingsButton;  // none: the field reaches the right inset
    std::string emptyText;
    std::string footerText;
  };

  explicit FloatingListChrome(Parts parts);
  ~FloatingListChrome();
  FloatingListChrome(const FloatingListChrome&) = delete;
  FloatingListChrome& operator=(const FloatingListChrome&) = delete;

  // The gear button the Apps, Folders and Notes panels show: its tooltip and accessibility label.
  static void styleSettingsButton(platform::Button& button, const std::string& description, const std::string& toolTip);
  // The list's shared look: clear rows of `rowHeight` without spacing, the regular selection,
  // a table that leaves the keyboard to the field, a scroller without background, a centred
  // secondary empty label and a small centred secondary footer.
  void styleList(const std::string& columnIdentifier, double rowHeight, platform::TableViewDelegate& delegate);

  // Made once; the views move into it, after the field and its button any `accessory` (in front
  // of the separators). The caller owns it from then on.
  std::unique_ptr<platform::VisualEffectView> makeContent(std::unique_ptr<platform::View> accessory = nullptr);
  bool hasContent() const { return content_ != nullptr; }

  // The content's height for a list of `listHeight`.
  double height(double listHeight) const;
  // The frames from the top down (the content is not flipped); the field starts at `fieldLeft`.
  void layout(double listHeight, double fieldLeft = kSideInset);

  platform::SearchField& searchField() const { return *searchField_; }
  platform::Button* settingsButton() const { return settingsButton_; }
  platform::TableView& table() const { return *table_; }
  platform::ScrollView& scroll() const { return *scroll_; }
  platform::View& container() const { return *container_; }
  platform::TextField& emptyLabel() const { return *emptyLabel_; }
  platform::TextField& footer() const { return *footer_; }
  platform::VisualEffectView* content() const { return content_; }

 private:
  double width_;
  double fieldHeight_;
  // Held here until the content takes them.
  std::unique_ptr<platform::SearchField> ownedSearchField_;
  std::unique_ptr<platform::Button> ownedSettingsButton_;
  std::unique_ptr<platform::View> ownedContainer_;
  std::unique_ptr<platform::TextField> ownedFooter_;
  platform::SearchField* searchField_ = nullptr;
  platform::Button* settingsButton_ = nullptr;
  platform::View* container_ = nullptr;
  platform::ScrollView* scroll_ = nullptr;
  platform::TableView* table_ = nullptr;
  platform::TextField* emptyLabel_ = nullptr;
  platform::TextField* footer_ = nullptr;
  platform::View* topLine_ = nullptr;
  platform::View* bottomLine_ = nullptr;
  PanelSolidBase* solidBase_ = nullptr;
  platform::VisualEffectView* content_ = nullptr;
};
