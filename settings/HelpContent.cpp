#include "settings/HelpContent.h"

#include <array>
#include <string_view>

namespace {

std::vector<HelpTopic> buildTopics() {
  return {
      HelpTopic{"menu-bar-hide", "eye.slash", "Hide & Reveal Menu Bar Icons",
                "Tuck the icons you rarely use out of sight and reclaim your menu bar.",
                "In Settings → Menu Bar, choose Set Up…, then ⌘-drag the icons you rarely use to the left of the │ separator and choose Hide Left Of │ in the ‹ dropdown.  After that, open any hidden icon from the ‹ dropdown, or press ⌘⇧B to show them all.  They stay out until you hide again, unless you set Auto-Hide After in the Menu Bar section.",
                "Needs Accessibility permission once so Quorvel can move other apps' icons."},
      HelpTopic{"hub", "dodirer.rectangle", "Hub - Fewer Quorvel Icons",
                "Fold Quorvel's own icons into one hub icon when the bar gets crowded.",
                "In Settings → Menu Bar, turn on Host In The Hub for each feature, or press Collapse All.  Each hosted feature becomes a row in the hub.  Hosting Mail or the RU Raz hides its unread count or percentage.  If Quorvel's icons end up behind the notch, it offers to do this for you once.",
                std::nullopt},
      HelpTopic{"clipboard", "list.clipboard", "Clipboard History",
                "Keep a searchable history of what you copy: text, links, images and files.",
                "Press ⌘⇧V to open the history and type to search.  Press ↩ to copy an item or ⌘↩ to paste it; ⌘1–9 picks one of the first nine.  Pin the ones you reuse, and right-click a text clip for Paste As to reformat it on the way in (UPPERCASE, JSON Escape, Slug, URL Encode and more).",
                std::nullopt},
      HelpTopic{"text-expansion", "character.cursor.ibeam", "Text Expansion",
                "Type a short code anywhere and it turns into your full text.",
                "Add a shortcut and its text in Settings → Clipboard, then turn on Expand Shortcuts As I Type.  For example, “ob” becomes “obviously”.",
                "It needs Accessibility and Input Monitoring, and macOS asks once."},
      HelpTopic{"ai-usage", "gauge.with.dots.needle.50percent", "RU Raz - Coding Usage",
                "See how much of your Claude, Codex and GitHub Copilot limits you've used, in the menu bar.",
                "The bar shows your usage and time until reset, styled per provider in Settings → RU Raz.  Click it for a breakdown by model, or open Usage History for trends.  Track plans Quorvel cannot read, like Cursor or ChatGPT, under Manual Subscriptions, and turn on alerts for 80% and 95% of a limit.",
                "Claude usage is read on your Mac, from Claude Code's logs and its own usage check.  Codex usage comes from ChatGPT using the Codex sign-in already on your Mac, and Copilot usage from GitHub using the token you connect.  Nothing is sent anywhere else."},
      HelpTopic{"apps", "square.grid.2x2", "Apps",
                "Launch your apps from folders in the menu bar.",
                "Group apps into folders in Settings → Apps, then click the Apps icon to open one.  Quick Search finds your app folders too.",
                std::nullopt},
      HelpTopic{"folders", "folder", "Folders",
                "Browse and open your files without leaving the menu bar.",
                "Pin favorite folders, jump to recent ones, or start typing to search.  Press ⇧↩ to search everywhere on your Mac, and Space to Quick Look any file before opening it.",
                std::nullopt},
      HelpTopic{"notes", "note.text", "Quick Notes",
                "A menu bar scratchpad that syncs with Apple Notes.",
                "Click the note glyph to jot something down; it saves instantly.  Search all your notes from the same panel, or pin one in Settings → Notes so a click opens straight into it.  Press ⌘⇧N to open Notes from anywhere.",
                "Needs permission once to control Apple Notes.  macOS asks the first time you open a note."},
      HelpTopic{"mail", "envelope", "Mail",
                "Unread counts and new-mail alerts for Gmail, Outlook, iCloud, Yahoo, Fastmail and other IMAP accounts.",
                "Add one or more accounts to see your inbox, an unread badge, and notifications.  Click a message to read it, or reply right from the menu bar.",
                "If an account shows Sign In Again Needed, click Reconnect in Settings → Mail."},
      HelpTopic{"quick-search", "magnifyingglass", "Quick Search",
                "Search your apps, menu bar icons, System Settings, app folders and clipboard from one box.",
                "Press ⌥Space, type a few letters and press ↩.  Menu bar icons open even while they are hidden, which helps when the bar is crowded.",
                std::nullopt},
      HelpTopic{"permissions", "lock.shield", "Permissions & Setup",
                "What Quorvel asks permission for, and why.",
                "Hiding and rearranging other apps' menu bar icons needs macOS Accessibility permission.  Grant it once in System Settings › Privacy & Security › Accessibility.  Text Expansion also needs Input Monitoring.  Paste When I Pick An Item uses Accessibility.  Notes asks once to control Apple Notes.  Folders works without Full Disk Access, which only stops macOS asking about each protected folder.  Mail and AI alerts use notifications.  Quorvel only watches your typing if you turn on Text Expansion in Settings → Clipboard, and then it keeps only the last few letters it needs.",
                std::nullopt},
  };
}

// The cover form's wording of the topics that differ; id, symbol and title stay.
std::vector<HelpTopic> coverFormTexts() {
  return {
      HelpTopic{"menu-bar-hide", "eye.slash", "Hide & Reveal Menu Bar Icons",
                "Hide other apps' icons out of sight and reclaim your menu bar.",
                "Choose Hide Icons in the ‹ dropdown, or Hide Now in Settings → Menu Bar.  Quorvel hides every other app's icon left of its own icons; the Clock, Control Center and the Battery always stay.  To keep an icon showing, hold Command and drag it to the right of the ‹.  To bring them back, click where they were, press the reveal shortcut, or open any one of them from the ‹ dropdown.  They stay out until you hide again, unless you set Auto-Hide After in the Menu Bar section.  With Tight Icon Spacing on, the hidden icons leave the bar for real, the icons that stay sit closer together, and your other displays hide the same icons.  To stop hiding, choose Show All Icons in the ‹ dropdown.",
                "Needs Accessibility permission once so Quorvel can find other apps' icons.  Tight Icon Spacing also needs Screen Recording, and so does hiding on a Mac without a notch."},
      HelpTopic{"permissions", "lock.shield", "Permissions & Setup",
                "Why Quorvel asks for Accessibility and Screen Recording.",
                "Hiding other apps' menu bar icons needs macOS Accessibility permission.  Grant it once in System Settings › Privacy & Security › Accessibility.  Tight Icon Spacing also needs Screen Recording, because Quorvel photographs the menu bar to redraw it with the gaps closed; it asks only when you turn that switch on.  On a Mac without a notch, or with an external display as the main screen, there is no notch edge to hide against, so hiding itself photographs the bar and asks for Screen Recording the first time you hide.  Text Expansion also needs Input Monitoring.  Paste When I Pick An Item uses Accessibility.  Notes asks once to control Apple Notes.  Folders works without Full Disk Access, which only stops macOS asking about each protected folder.  Mail and AI alerts use notifications.  Quorvel only watches your typing if you turn on Text Expansion in Settings → Clipboard, and then it keeps only the last few letters it needs.",
                std::nullopt},
  };
}

}  // namespace

namespace HelpCatalog {

const std::vector<HelpTopic>& topics() {
  static const std::vector<HelpTopic> built = buildTopics();
  return built;
}

std::vector<HelpTopic> topics(bool mac27) {
  std::vector<HelpTopic> list = topics();
  if (!mac27) return list;
  static const std::vector<HelpTopic> cover = coverFormTexts();
  for (HelpTopic& topic : list) {
    for (const HelpTopic& replacement : cover) {
      if (topic.id != replacement.id) continue;
      topic.summary = replacement.summary;
      topic.body = replacement.body;
      topic.caveat = replacement.caveat;
    }
  }
  return list;
}

std::string withHotKeys(const std::string& body, const HotKeyTexts& keys) {
  const std::array<std::pair<std::string_view, const std::string*>, 4> signs = {{
      {"⌘⇧N", &keys.notes},
      {"⌘⇧B", &keys.hiding},
      {"⌘⇧V", &keys.clipboard},
      {"⌥Space", &keys.quickSearch},
  }};
  std::string out;
  out.reserve(body.size());
  std::size_t at = 0;
  while (at < body.size()) {
    bool replaced = false;
    for (const auto& [sign, text] : signs) {
      if (body.compare(at, sign.size(), sign) == 0) {
        out += *text;
        at += sign.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out += body[at++];
  }
  return out;
}

}  // namespace HelpCatalog
