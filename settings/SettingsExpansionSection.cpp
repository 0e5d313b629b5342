// The text-expansion section of the Clipboard pane: the switch, the policy, the permission
// row and the snippet list with its entry row.
#include <algorithm>
#include <array>
#include <utility>

#include "app/AppRestart.h"
#include "app/AppSettings.h"
#include "app/PermissionGuide.h"
#include "app/RawValue.h"
#include "app/TextTrim.h"
#include "expansion/TextExpansion.h"
#include "expansion/TextExpansionController.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "platform/Accessibility.h"
#include "platform/Button.h"
#include "platform/Defaults.h"
#include "platform/ImageView.h"
#include "platform/InputMonitoring.h"
#include "platform/PopUpButton.h"
#include "platform/ProcessInfo.h"
#include "platform/StackView.h"
#include "platform/Switch.h"
#include "platform/SymbolCatalogue.h"
#include "platform/TextField.h"
#include "platform/Uuid.h"
#include "platform/Window.h"
#include "settings/FeaturePaneLogic.h"
#include "settings/SettingsCardMath.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsDetailLayout.h"
#include "settings/SettingsInputField.h"

namespace {

constexpr const char* kInputMonitoringPage =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent";
constexpr const char* kFillInTooltip =
    "Adds a fill-in to the Expands To box: today's date, the current time, the clipboard's text, where the cursor "
    "lands, or a blank you type each time the shortcut expands.";
constexpr const char* kExpansionCaption =
    "Type a shortcut in any app and it expands to the text, for example “ob” → “obviously”.  The menu above adds "
    "today's date, the time, the clipboard, where the cursor lands, or a blank you type each time.  Needs "
    "Accessibility + Input Monitoring permission (macOS asks once).  Use short, distinctive shortcuts.";
constexpr std::array<std::pair<const char*, const char*>, 5> kFillInMenu = {{
    {"Today's Date", "{date}"},
    {"Current Time", "{time}"},
    {"Clipboard Text", "{clipboard}"},
    {"Cursor Lands Here", "{cursor}"},
    {"Blank To Fill In…", "{fill:Name}"},
}};

bool isMac27() { return platform::ProcessInfo::operatingSystemVersion().majorVersion > 26; }

std::unique_ptr<platform::TextField> rowText(const std::string& text, platform::FontWeight weight,
                                             platform::NamedColor color) {
  auto label = platform::TextField::label(text);
  label->setFont(platform::Font{12, weight});
  label->setTextColor(color);
  label->setFrameSize(label->intrinsicContentSize());
  return label;
}

}  // namespace

void SettingsDetailController::addTextExpansionSection(platform::StackView& stack) {
  platform::WeakRef<SettingsDetailController> weak(this);
  constexpr auto kPolicies = allCases<TextExpansion::TriggerPolicy>();
  const auto policy = std::find(kPolicies.begin(), kPolicies.end(), settings_.textExpansionPolicy());
  auto policyPopup =
      popup({"Expand Immediately", "Expand After A Space Or Punctuation", "Require A Prefix (e.g. ;keyword)"},
            policy == kPolicies.end() ? 0 : static_cast<int>(policy - kPolicies.begin()), [weak, kPolicies](int index) {
              auto* self = weak.get();
              if (!self || index < 0 || index >= static_cast<int>(kPolicies.size())) return;
              self->settings_.store().set("settings.textExpansionPolicy",
                                          std::string(rawValue(kPolicies[static_cast<std::size_t>(index)])));
            });
  auto [policyRow, setPolicyEnabled] = dependentRow("When To Expand:", std::move(policyPopup));

  const auto makeField = [&](const char* placeholder, double width) {
    auto field = std::make_unique<SettingsInputField>();
    field->setPlaceholderString(placeholder);
    field->setTextColor(platform::NamedColor::text);
    field->setFixedWidth(width);
    field->setFrameSize({width, field->intrinsicContentSize().height});
    // Only Return adds: the field's action runs on Return alone.
    bindField(*field, [weak](const std::string&) {
      if (auto* self = weak.get()) self->addExpansion();
    });
    return field;
  };
  auto keywordField = makeField("Shortcut", 120);
  auto textField = makeField("Expands To…", 280);
  expansionKeywordField_ = keywordField.get();
  expansionTextField_ = textField.get();
  auto entry = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  entry->setSpacing(8);
  entry->setAlignment(platform::StackAlignment::center);
  // The wells' widths are required: a row short of room takes it from the button, whose
  // compression resistance is the default.
  entry->setCompressionResistance(1000, entry->addArrangedSubview(std::move(keywordField)));
  entry->setCompressionResistance(1000, entry->addArrangedSubview(std::move(textField)));
  entry->addArrangedSubview(button("Add", false, [weak] {
    if (auto* self = weak.get()) self->addExpansion();
  }));

  std::vector<std::string> fillInTitles = {"Add A Fill-In"};
  for (const auto& [title, token] : kFillInMenu) fillInTitles.emplace_back(title);
  auto fillIns = popup(fillInTitles, 0, [weak](int index) {
    auto* self = weak.get();
    if (!self || index < 1 || index > static_cast<int>(kFillInMenu.size())) return;
    self->insertFillIn(kFillInMenu[static_cast<std::size_t>(index - 1)].second);
  });
  fillIns->setPullsDown(true);
  fillIns->setToolTip(kFillInTooltip);

  auto list = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  list->setAlignment(platform::StackAlignment::leading);
  list->setSpacing(4);
  expansionListStack_ = list.get();

  // The permission row: status icon and text, the button, and the steps under them.
  auto rowLabel = platform::TextField::label("Permission:");
  rowLabel->setFont(platform::Font{14, platform::FontWeight::regular});
  rowLabel->setFrameSize(rowLabel->intrinsicContentSize());
  expansionPermRowLabel_ = rowLabel.get();
  auto permission = permissionRowParts(std::move(rowLabel), "Open System Settings…", [weak] {
    if (auto* self = weak.get()) self->expansionPermissionButtonTapped();
  });
  expansionPermIcon_ = permission.icon;
  expansionPermLabel_ = permission.label;
  expansionPermButton_ = permission.button;
  expansionPermSteps_ = permission.steps;

  auto toggle = makeSwitch(settings_.flag("settings.textExpansionEnabled"), [weak, setPolicyEnabled](bool on) {
    auto* self = weak.get();
    if (!self) return;
    self->settings_.store().set("settings.textExpansionEnabled", on);
    if (self->settings_.onTextExpansionChange) self->settings_.onTextExpansionChange();
    setPolicyEnabled(on);
    if (on) {
      DodiRerCapture::askAccessibility();
      (void)platform::InputMonitoring::requestListenAccess();
    }
    if (weak.get()) self->refreshExpansionPermission();
  });

  std::vector<std::unique_ptr<platform::View>> rows;
  rows.push_back(cardRow("Expand Shortcuts As I Type:", std::move(toggle)));
  rows.push_back(std::move(permission.row));
  rows.push_back(std::move(policyRow));
  rows.push_back(cardRow(std::move(entry)));
  rows.push_back(cardRow("Fill-Ins:", std::move(fillIns)));
  rows.push_back(boundedList(std::move(list), 132));
  addSection(stack, "Text Expansion", std::move(rows), kExpansionCaption);
  setPolicyEnabled(settings_.flag("settings.textExpansionEnabled"));
  rebuildExpansionList();
  refreshExpansionPermission();
}

void SettingsDetailController::addExpansion() {
  platform::TextField* keywordField = expansionKeywordField_.get();
  platform::TextField* textField = expansionTextField_.get();
  if (!keywordField || !textField) return;
  // Refusals are silent and keep what was typed.
  const auto keyword = TextExpansion::normalizedKeyword(keywordField->stringValue());
  if (!keyword) return;
  const std::string text = textField->stringValue();
  if (TextTrim::whitespaceAndNewlines(text).empty()) return;
  auto snippets = settings_.textExpansionSnippets();
  std::erase_if(snippets, [&](const TextExpansion::Snippet& snippet) {
    return TextExpansion::normalizedKeyword(snippet.keyword) == keyword;
  });
  snippets.push_back(TextExpansion::Snippet{platform::Uuid::random(), *keyword, text});
  settings_.setTextExpansionSnippets(snippets);
  keywordField->setStringValue("");
  textField->setStringValue("");
  rebuildExpansionList();
}

void SettingsDetailController::insertFillIn(const std::string& token) {
  platform::TextField* field = expansionTextField_.get();
  platform::Window* window = field ? field->window() : nullptr;
  if (!field || !window) return;
  if (window->firstResponder() != field) {
    if (window->makeFirstResponder(field) && window->firstResponder() == field) {
      field->setSelection({field->stringValue().size(), 0});
    } else {
      field->setStringValue(field->stringValue() + token);
      return;
    }
  }
  const std::size_t start = field->insertText(token);
  // A blank's placeholder name is left selected, so typing renames it.
  if (const auto name = token.find("Name"); name != std::string::npos) field->setSelection({start + name, 4});
}

void SettingsDetailController::rebuildExpansionList() {
  platform::StackView* list = expansionListStack_.get();
  if (!list) return;
  while (!list->arrangedSubviews().empty()) (void)list->removeArrangedSubview(*list->arrangedSubviews().front());
  const auto snippets = settings_.textExpansionSnippets();
  for (const auto& snippet : snippets) list->addArrangedSubview(expansionRow(snippet));
  if (snippets.empty())
    list->addArrangedSubview(caption("No shortcuts yet.  Add one above, for example “ob” → “obviously”."));
  // The bounded list, its card and the pane below it grow or shrink with the rows.
  placePaneAgainIfShown(builtPane(PreferencesTab::clipboard));
}

std::unique_ptr<platform::View> SettingsDetailController::expansionRow(const TextExpansion::Snippet& snippet) {
  auto row = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  row->setAlignment(platform::StackAlignment::center);
  row->setSpacing(6);
  row->addArrangedSubview(rowText(snippet.keyword.empty() ? "-" : snippet.keyword, platform::FontWeight::semibold,
                                  platform::NamedColor::label));
  row->addArrangedSubview(rowText("→", platform::FontWeight::regular, platform::NamedColor::secondaryLabel));
  auto preview = rowText(FeaturePaneLogic::snippetPreview(snippet.text), platform::FontWeight::regular,
                         platform::NamedColor::secondaryLabel);
  preview->setLineBreakMode(platform::LineBreakMode::truncatingTail);
  row->addArrangedSubview(std::move(preview));
  row->addArrangedSubview(SettingsDetailLayout::spacer());
  platform::WeakRef<SettingsDetailController> weak(this);
  row->addArrangedSubview(button("✕", true, [weak, id = snippet.id] {
    if (auto* self = weak.get()) self->removeExpansion(id);
  }));
  // As wide as the list inside its card, so the remove button sits at the card's inner edge.
  row->setFixedWidth(kPaneWidth - 2 * SettingsDetailLayout::PaneRootView::kSideMargin - 2 * SettingsCardMath::kRowInsetX);
  return row;
}

void SettingsDetailController::removeExpansion(const platform::Uuid& id) {
  auto snippets = settings_.textExpansionSnippets();
  std::erase_if(snippets, [&](const TextExpansion::Snippet& snippet) { return snippet.id == id; });
  settings_.setTextExpansionSnippets(snippets);
  rebuildExpansionList();
}

void SettingsDetailController::refreshExpansionPermission() {
  if (!expansionPermLabel_.get()) return;
  const bool trusted = platform::Accessibility::isProcessTrusted();
  const bool monitoring = TextExpansionController::hasInputMonitoring();
  const bool on = settings_.flag("settings.textExpansionEnabled");
  bool active = TextExpansionController::engineActive();
  if (trusted && monitoring && on && !active) {
    // One attempt to start the engine before telling the user to reopen.
    if (settings_.onTextExpansionChange) settings_.onTextExpansionChange();
    active = TextExpansionController::engineActive();
  }
  using Status = TextExpansion::PermissionStatus;
  const Status status = !trusted        ? Status::needsAccessibility
                        : !monitoring   ? Status::needsInputMonitoring
                        : on && !active ? Status::needsReopen
                                        : Status::ready;
  paintExpansionPermission(status, on);
}

void SettingsDetailController::paintExpansionPermission(TextExpansion::PermissionStatus status, bool expansionOn) {
  platform::ImageView* icon = expansionPermIcon_.get();
  platform::TextField* label = expansionPermLabel_.get();
  platform::Button* permissionButton = expansionPermButton_.get();
  if (!icon || !label || !permissionButton) return;
  using Status = TextExpansion::PermissionStatus;
  expansionPermStatus_ = status;
  if (platform::TextField* rowLabel = expansionPermRowLabel_.get()) {
    rowLabel->setTextColor(expansionOn ? platform::NamedColor::label : platform::NamedColor::tertiaryLabel);
  }
  permissionButton->setEnabled(expansionOn);
  const bool ready = status == Status::ready;
  const std::string statusText = ready                                    ? "Granted"
                                 : status == Status::needsAccessibility   ? "Accessibility is off"
                                 : status == Status::needsInputMonitoring ? "Input Monitoring is off"
                                                                          : "Reopen Quorvel to start";
  icon->setImage(platform::SymbolCatalogue::symbol(ready ? "checkmark.circle.fill" : "exclamationmark.triangle.fill",
                                                   12, platform::FontWeight::regular));
  platform::NamedColor tint = platform::NamedColor::tertiaryLabel;
  platform::NamedColor textColor = platform::NamedColor::tertiaryLabel;
  if (expansionOn) {
    tint = ready ? platform::NamedColor::systemGreen : platform::NamedColor::systemOrange;
    textColor = ready ? platform::NamedColor::secondaryLabel : platform::NamedColor::systemOrange;
  }
  icon->setContentTintColor(platform::DynamicColor(tint));
  icon->setAccessibilityLabel(statusText);
  label->setStringValue(statusText);
  label->setTextColor(textColor);
  label->setFrameSize(label->intrinsicContentSize());
  const std::string tip = TextExpansion::steps(status);
  label->setToolTip(tip);
  permissionButton->setToolTip(tip);
  permissionButton->setHidden(ready);
  const std::string buttonTitle = status == Status::needsReopen ? "Quit and Reopen" : "Open System Settings…";
  if (!ready && permissionButton->title() != buttonTitle) {
    permissionButton->setTitle(buttonTitle);
    permissionButton->setFrameSize(permissionButton->intrinsicContentSize());
  }
  std::string steps;
  if (expansionOn && status == Status::needsAccessibility) {
    steps = PermissionGuide::steps(PermissionGuide::Page::accessibility, isMac27());
  } else if (expansionOn && status == Status::needsInputMonitoring) {
    steps = PermissionGuide::steps(PermissionGuide::Page::inputMonitoring, isMac27());
  }
  SettingsDetailLayout::setSteps(expansionPermSteps_.get(), steps);
}

void SettingsDetailController::expansionPermissionButtonTapped() {
  switch (expansionPermStatus_) {
    case TextExpansion::PermissionStatus::needsAccessibility:
      DodiRerCapture::openSettingsPage(DodiRerCapture::kAccessibilityPage);
      break;
    case TextExpansion::PermissionStatus::needsInputMonitoring:
      DodiRerCapture::openSettingsPage(kInputMonitoringPage);
      break;
    case TextExpansion::PermissionStatus::needsReopen:
      AppRestart::quitAndReopen("text expansion could not start");
      break;
    case TextExpansion::PermissionStatus::ready:
      break;
  }
}
