// The Notes and Quick Search panes.
#include "app/AppSettings.h"
#include "platform/Defaults.h"
#include "platform/PopUpButton.h"
#include "platform/StackView.h"
#include "platform/Switch.h"
#include "platform/TextField.h"
#include "settings/FeaturePaneLogic.h"
#include "settings/IconPickerView.h"
#include "settings/SettingsShortcutSection.h"

namespace {

// Both panes start their shortcut caption with this text. It has no trailing space, so a sentence
// appended to it brings its own gap.
constexpr const char* kShortcutCaption = "Needs no special permission.  Click the field, then press a new combination.";

}  // namespace

// Builds the pane from top to bottom, since sections appear in the order they join the stack. The
// handlers made here hold a weak reference to the controller and do nothing once it is gone.
std::unique_ptr<platform::View> SettingsDetailController::notesPane() {
  platform::WeakRef<SettingsDetailController> weak(this);
  auto stack = paneStack();
  platform::TextField& intro =
      stack->addArrangedSubview(caption("A quick menu bar scratchpad: jot something down and it saves instantly."));
  stack->setCustomSpacing(sectionGap, intro);

  // Rows are move-only pointers, so they are pushed into a vector one by one; a braced list would
  // have to copy them.
  std::vector<std::unique_ptr<platform::View>> iconRows;
  iconRows.push_back(cardRow(iconRow("notes")));
  addSection(*stack, "Menu Bar Icon", std::move(iconRows));

  std::vector<std::unique_ptr<platform::View>> editing;
  editing.push_back(
      cardRow("Auto-Save Edits:", makeSwitch(settings_.flag("settings.notesAutoSaveOnLeave"), [weak](bool on) {
                if (auto* self = weak.get()) self->settings_.store().set("settings.notesAutoSaveOnLeave", on);
              })));
  addSection(*stack, "Editing", std::move(editing),
             "Plain notes save back to Apple Notes on close (like ⌘S); formatted notes stay read-only.");

  auto pin = std::make_unique<platform::PopUpButton>();
  // The pop-up's action needs the pop-up itself, and an owning capture would make it keep itself
  // alive. Moving the unique_ptr into the row later does not move the object, so this pointer
  // stays valid.
  platform::PopUpButton* pinSender = pin.get();
  pin->setAction([weak, pinSender] {
    if (auto* self = weak.get()) self->notesPinChanged(*pinSender);
  });
  // Recorded before the move into the row below, which leaves the local pointer null.
  // rebuildNotesPinPopup finds the pop-up through this member.
  notesPinPopup_ = pin.get();
  std::vector<std::unique_ptr<platform::View>> opening;
  opening.push_back(cardRow("Open Dropdown To:", std::move(pin)));
  addSection(*stack, "Opening", std::move(opening),
             "Left-click opens straight into this note; choose “Notes List” to keep the searchable list.");
  // Fills the pop-up without notes at first. It has to come after notesPinPopup_ is set, because
  // the rebuild returns early without a pop-up.
  rebuildNotesPinPopup({});

  addShortcutSection(*stack, ShortcutSection{
                                 .header = "Quick Capture",
                                 .enabledKey = "settings.notesHotkeyEnabled",
                                 .keyCodeKey = "settings.notesHotkeyKeyCode",
                                 .modifiersKey = "settings.notesHotkeyModifiers",
                                 .hotKeyChange = &AppSettings::onNotesHotKeyChange,
                                 .caption = kShortcutCaption,
                                 .clashName = "Notes",
                                 .clashTail = "Notes is still reachable from the menu bar icon.",
                                 .conflict = &AppSettings::notesHotkeyConflict,
                             });
  return paneRoot(std::move(stack));
}

// Needs no weak reference of its own: its one interactive part is the shared shortcut section,
// which guards its own handlers.
std::unique_ptr<platform::View> SettingsDetailController::quickSearchPane() {
  auto stack = paneStack();
  platform::TextField& intro = stack->addArrangedSubview(
      caption("A Spotlight-style search: press the shortcut to find apps, menu bar icons, System Settings panes, app "
              "folders and clipboard items, and open one instantly."));
  stack->setCustomSpacing(sectionGap, intro);
  addShortcutSection(*stack, ShortcutSection{
                                 .header = "Quick Access",
                                 .enabledKey = "settings.quickSearchHotkeyEnabled",
                                 .keyCodeKey = "settings.quickSearchHotkeyKeyCode",
                                 .modifiersKey = "settings.quickSearchHotkeyModifiers",
                                 .hotKeyChange = &AppSettings::onQuickSearchHotKeyChange,
                                 .caption = std::string(kShortcutCaption) +
                                            "  Default is ⌥Space; change it if another app already uses that.",
                                 .clashName = "Quick Search",
                                 .clashTail = "",
                                 .conflict = &AppSettings::quickSearchHotkeyConflict,
                             });
  return paneRoot(std::move(stack));
}

// Replaces the whole menu with what pinItems makes of the given notes and the saved pin. The saved
// title goes in beside the id; notesPinChanged stores the two together.
void SettingsDetailController::rebuildNotesPinPopup(std::vector<NotePick> items) {
  platform::PopUpButton* pin = notesPinPopup_.get();
  // Without a pop-up the notes passed in are dropped and notesPinIDs_ keeps its contents.
  if (!pin) return;
  const auto built = FeaturePaneLogic::pinItems(std::move(items), settings_.notesPinnedNoteID(),
                                                settings_.store().string("settings.notesPinnedNoteTitle"));
  // Cleared first so that a second call does not append to the old titles and push menu positions
  // out of step with the ids.
  pin->removeAllItems();
  for (const auto& title : built.titles) pin->addItem(title);
  // Kept in step with the titles: notesPinChanged takes the id at the chosen menu position, so
  // position 2 must mean notesPinIDs_[2].
  notesPinIDs_ = built.ids;
  pin->selectItem(built.selected);
  // Measured after the new titles are in, so the size fits them and not the previous menu.
  pin->setFrameSize(pin->intrinsicContentSize());
  // The notes come after the pane was laid out: the row places the wider pop-up again, so it
  // keeps to the row's right edge instead of running past it.
  if (platform::View* row = pin->superview()) row->layoutSubtreeIfNeeded();
}

void SettingsDetailController::notesPinChanged(const platform::PopUpButton& popup) {
  const int index = popup.indexOfSelectedItem();
  // The test comes before the cast to an unsigned index, where -1 would turn into a huge number.
  // With three ids, 0 to 2 pass; other values leave the saved pin as it was.
  if (index < 0 || index >= static_cast<int>(notesPinIDs_.size())) return;
  const std::string& id = notesPinIDs_[static_cast<std::size_t>(index)];
  settings_.store().set("settings.notesPinnedNoteID", id);
  // For an entry with an empty id the menu text is not a note's title, so an empty title is stored
  // with it.
  settings_.store().set("settings.notesPinnedNoteTitle", id.empty() ? std::string() : popup.titleOfSelectedItem());
}
