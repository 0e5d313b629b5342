// The Clipboard pane, the checkbox maker and the foldable section.
#include <algorithm>

#include "app/AppSettings.h"
#include "app/RawValue.h"
#include "clipboard/ClipboardHistoryStore.h"
#include "clipboard/ClipboardSortMode.h"
#include "clipboard/ClipboardTransform.h"
#include "menu-bar/capture/DodiRerCapture.h"
#include "platform/Accessibility.h"
#include "platform/Button.h"
#include "platform/Defaults.h"
#include "platform/ImageView.h"
#include "platform/PopUpButton.h"
#include "platform/StackView.h"
#include "platform/Switch.h"
#include "platform/TextField.h"
#include "settings/FeaturePaneLogic.h"
#include "settings/IconPickerView.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsDetailLayout.h"
#include "settings/SettingsShortcutSection.h"

namespace {

constexpr const char* kClipboardCaption =
    "A searchable history of what you copy: text, images and files.  Passwords from password managers are never "
    "stored.";
constexpr const char* kShortcutCaption = "Needs no special permission.  Click the field, then press a new combination.";
constexpr const char* kPastingCaption =
    "Off by default (⌘↩ pastes on demand).  Turn on to always paste.  macOS asks for Accessibility once.";
constexpr const char* kTransformsFootnote =
    "Choose which transforms appear in a text clip's right-click Paste As menu.";

std::unique_ptr<platform::StackView> horizontalStack(double spacing) {
  auto row = std::make_unique<platform::StackView>(platform::Orientation::horizontal);
  row->setAlignment(platform::StackAlignment::center);
  row->setSpacing(spacing);
  return row;
}

}  // namespace

std::unique_ptr<platform::Button> SettingsDetailController::checkbox(const std::string& title, bool isOn,
                                                                     std::function<void(bool)> action) {
  // Made untitled and titled after, so the title is measured once, in its own font, by the row.
  auto box = std::make_unique<platform::Button>();
  box->setButtonType(platform::ButtonType::checkBox);
  box->setTitle(title);
  box->setFont(platform::Font{11, platform::FontWeight::regular});
  box->setState(isOn ? platform::ControlState::on : platform::ControlState::off);
  platform::WeakRef<SettingsDetailController> weak(this);
  platform::Button* sender = box.get();
  box->setAction([weak, sender] {
    if (auto* self = weak.get()) self->boolChanged(*sender);
  });
  boolActions_[sender] = std::move(action);
  return box;
}

void SettingsDetailController::addCollapsibleSection(const std::string& title,
                                                     std::vector<std::unique_ptr<platform::View>> rows,
                                                     const std::string& footnote, bool expanded,
                                                     std::unique_ptr<platform::View> accessory,
                                                     platform::StackView& stack) {
  auto header = horizontalStack(4);
  auto disclosure = button("", false, {});
  disclosure->setButtonType(platform::ButtonType::pushOnPushOff);
  disclosure->setBordered(false);
  disclosure->setImagePosition(platform::ImagePosition::imageOnly);
  disclosure->setImage(disclosureChevron(expanded));
  disclosure->setAccessibilityLabel(disclosureChevronDescription(expanded));
  disclosure->setState(expanded ? platform::ControlState::on : platform::ControlState::off);
  disclosure->setFrameSize({16, 16});
  disclosure->setHuggingPriority(1000, platform::Orientation::horizontal);
  platform::Button& toggle = header->addArrangedSubview(std::move(disclosure));
  auto titleLabel = platform::TextField::label(title);
  titleLabel->setFont(platform::Font{15, platform::FontWeight::semibold});
  titleLabel->setFrameSize(titleLabel->intrinsicContentSize());
  header->addArrangedSubview(std::move(titleLabel));
  header->addArrangedSubview(SettingsDetailLayout::spacer());
  if (accessory) {
    accessory->setHuggingPriority(1000, platform::Orientation::horizontal);
    header->addArrangedSubview(std::move(accessory));
  }
  platform::View& headerRow = stack.addArrangedSubview(std::move(header));
  stack.setCustomSpacing(headerGap, headerRow);

  auto body = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  body->setAlignment(platform::StackAlignment::fill);
  body->setSpacing(4);
  body->addArrangedSubview(std::make_unique<SettingsCard>(std::move(rows)));
  if (!footnote.empty()) body->addArrangedSubview(caption(footnote));
  body->setHidden(!expanded);
  platform::View& placedBody = stack.addArrangedSubview(std::move(body));
  stack.setCustomSpacing(sectionGap, placedBody);

  platform::WeakRef<platform::View> weakBody(&placedBody);
  platform::WeakRef<platform::Button> weakToggle(&toggle);
  plainActions_[&toggle] = [weakBody, weakToggle] {
    platform::View* folded = weakBody.get();
    platform::Button* disclosureButton = weakToggle.get();
    if (!folded || !disclosureButton) return;
    const bool open = disclosureButton->state() == platform::ControlState::on;
    folded->setHidden(!open);
    disclosureButton->setImage(disclosureChevron(open));
    disclosureButton->setAccessibilityLabel(disclosureChevronDescription(open));
  };
}

std::unique_ptr<platform::View> SettingsDetailController::clipboardPane() {
  platform::WeakRef<SettingsDetailController> weak(this);
  auto stack = paneStack();
  platform::TextField& intro = stack->addArrangedSubview(caption(kClipboardCaption));
  stack->setCustomSpacing(sectionGap, intro);

  std::vector<std::unique_ptr<platform::View>> iconRows;
  iconRows.push_back(cardRow(iconRow("clipboard")));
  addSection(*stack, "Menu Bar Icon", std::move(iconRows));

  addShortcutSection(*stack, ShortcutSection{
                                 .header = "Quick Access",
                                 .enabledKey = "settings.clipboardHotkeyEnabled",
                                 .keyCodeKey = "settings.clipboardHotkeyKeyCode",
                                 .modifiersKey = "settings.clipboardHotkeyModifiers",
                                 .hotKeyChange = &AppSettings::onClipboardHotKeyChange,
                                 .caption = kShortcutCaption,
                                 .clashName = "Clipboard",
                                 .clashTail = "The clipboard is still reachable from the menu bar icon.",
                                 .conflict = &AppSettings::clipboardHotkeyConflict,
                             });

  // Save: each box writes its key and nothing else.
  auto kinds = horizontalStack(16);
  for (const auto& [title, key] :
       {std::pair{"Text", "settings.clipboardSaveText"}, std::pair{"Images", "settings.clipboardSaveImages"},
        std::pair{"Files", "settings.clipboardSaveFiles"}}) {
    kinds->addArrangedSubview(checkbox(title, settings_.flag(key), [weak, key = std::string(key)](bool on) {
      if (auto* self = weak.get()) self->settings_.store().set(key, on);
    }));
  }
  std::vector<std::unique_ptr<platform::View>> saveRows;
  saveRows.push_back(cardRow(std::move(kinds)));
  addSection(*stack, "Save", std::move(saveRows));

  // Storage: a stored cap not offered shows the first item and stays stored until a pick.
  std::vector<std::string> sizeTitles;
  for (const int cap : FeaturePaneLogic::clipboardSizeCaps())
    sizeTitles.push_back(FeaturePaneLogic::clipboardSizeTitle(cap));
  auto size = popup(sizeTitles, FeaturePaneLogic::clipboardSizeIndex(settings_.clipboardMaxMB()), [weak](int index) {
    auto* self = weak.get();
    const auto& caps = FeaturePaneLogic::clipboardSizeCaps();
    if (!self || index < 0 || index >= static_cast<int>(caps.size())) return;
    self->settings_.store().set("settings.clipboardMaxMB",
                                static_cast<std::int64_t>(std::max(caps[static_cast<std::size_t>(index)], 0)));
  });
  constexpr auto kSortModes = allCases<ClipboardSortMode>();
  const auto currentSort = std::find(kSortModes.begin(), kSortModes.end(), settings_.clipboardSortMode());
  auto sort = popup({"Time Of Last Copy", "Time Of First Copy", "Number Of Copies"},
                    static_cast<int>(currentSort - kSortModes.begin()), [weak, kSortModes](int index) {
                      auto* self = weak.get();
                      if (!self || index < 0 || index >= static_cast<int>(kSortModes.size())) return;
                      self->settings_.store().set("settings.clipboardSortMode",
                                                  std::string(rawValue(kSortModes[static_cast<std::size_t>(index)])));
                    });
  std::vector<std::unique_ptr<platform::View>> storageRows;
  storageRows.push_back(cardRow("Size:", std::move(size)));
  storageRows.push_back(cardRow("Sort By:", std::move(sort)));
  addSection(*stack, "Storage", std::move(storageRows),
             FeaturePaneLogic::storageCaption(ClipboardHistoryStore::diskUsageBytes()));

  // Pasting.
  auto permissionTitle = platform::TextField::label("Permission:");
  permissionTitle->setFont(platform::Font{14, platform::FontWeight::regular});
  permissionTitle->setFrameSize(permissionTitle->intrinsicContentSize());
  auto permission = permissionRowParts(std::move(permissionTitle), "Open System Settings…", [] {
    DodiRerCapture::openSettingsPage(DodiRerCapture::kAccessibilityPage);
  });
  pastePermIcon = permission.icon;
  pastePermLabel = permission.label;
  pastePermButton = permission.button;
  pastePermSteps = permission.steps;
  std::vector<std::unique_ptr<platform::View>> pastingRows;
  pastingRows.push_back(
      cardRow("Paste When I Pick An Item:",
              makeSwitch(settings_.flag("settings.clipboardPasteDirectly"), [weak](bool on) {
                auto* self = weak.get();
                if (!self) return;
                self->settings_.store().set("settings.clipboardPasteDirectly", on);
                if (on) DodiRerCapture::askAccessibility();
                if (self->pastePermLabel.get()) self->paintPastePermission(platform::Accessibility::isProcessTrusted());
              })));
  pastingRows.push_back(std::move(permission.row));
  addSection(*stack, "Pasting", std::move(pastingRows), kPastingCaption);
  if (pastePermLabel.get()) paintPastePermission(platform::Accessibility::isProcessTrusted());

  addTextExpansionSection(*stack);

  // Paste Transforms, folded: each box adds or removes its raw value from the stored set.
  auto transforms = std::make_unique<platform::StackView>(platform::Orientation::vertical);
  transforms->setAlignment(platform::StackAlignment::leading);
  transforms->setSpacing(8);
  const std::set<std::string> enabled = settings_.clipboardEnabledTransforms();
  for (const auto& group : FeaturePaneLogic::transformGroups()) {
    for (const auto& rowTransforms : FeaturePaneLogic::rowsOfThree(group)) {
      auto row = horizontalStack(16);
      for (const ClipboardTransform transform : rowTransforms) {
        const std::string raw(rawValue(transform));
        row->addArrangedSubview(checkbox(std::string(label(transform)), enabled.contains(raw), [weak, raw](bool on) {
          auto* self = weak.get();
          if (!self) return;
          std::set<std::string> current = self->settings_.clipboardEnabledTransforms();
          if (on) {
            current.insert(raw);
          } else {
            current.erase(raw);
          }
          self->settings_.setClipboardEnabledTransforms(current);
        }));
      }
      transforms->addArrangedSubview(std::move(row));
    }
  }
  std::vector<std::unique_ptr<platform::View>> transformRows;
  transformRows.push_back(cardRow(std::move(transforms)));
  addCollapsibleSection("Paste Transforms", std::move(transformRows), kTransformsFootnote, false, nullptr, *stack);
  return paneRoot(std::move(stack));
}
