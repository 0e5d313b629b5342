#!/bin/bash
# Walks through Quorvel with every feature on and leaves one picture per step, with an index.
#   tools/tour.sh [--clock UNIX_SECONDS] DIR        (QUORVEL=path/to/quorvel to run another build)
# Each run of the program is cut off after TOUR_RUN_LIMIT seconds (600 unless set), and the tour
# fails when a run fails or hangs, a script line is unknown to the console, or a picture is missing.
# With --clock the demo data are dated from that moment, and each run's clock starts there and
# moves only by the script's waits, so two tours of the same code give the same pictures (the
# bar clock and the ages included) however long their commands take.
# DIR gets the demo homes (DIR/home, DIR/home-pile and the first run's DIR/home-first, the alerts' DIR/home-alerts), the console
# scripts, NN-name.png pictures and index.md.
# Mail runs against real local servers (tools/mail-demo.sh), stopped again when the tour ends.
set -euo pipefail

clock=()
if [ $# -ge 2 ] && [ "$1" = "--clock" ]; then
  if ! [[ "$2" =~ ^[0-9]+$ ]]; then
    echo "$0: --clock takes Unix seconds, not \"$2\"" >&2
    exit 2
  fi
  export DEMO_NOW="$2"
  clock=(--clock-start "$2")
  shift 2
fi
if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 [--clock UNIX_SECONDS] DIR" >&2
  exit 2
fi
run_limit="${TOUR_RUN_LIMIT:-600}"
if ! [[ "$run_limit" =~ ^[1-9][0-9]{0,5}$ ]]; then
  echo "$0: TOUR_RUN_LIMIT takes whole seconds, not \"$run_limit\"" >&2
  exit 2
fi
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)"
quorvel="${QUORVEL:-$repo/build/quorvel}"
if [ ! -x "$quorvel" ]; then
  echo "$0: $quorvel is missing; build it first (./setup.sh)" >&2
  exit 1
fi
mkdir -p "$1"
out="$(cd "$1" && pwd -P)"
home="$out/home"
rm -rf "$home" "$out/home-pile"

# Two mail accounts on local IMAP and SMTP servers with a test CA, their inboxes filled.
mail_state="$out/mail-servers.json"
"$repo/tools/mail-demo.sh" start "$mail_state" > /dev/null
trap '"$repo/tools/mail-demo.sh" stop "$mail_state"' EXIT
"$repo/tools/usage-demo-home.sh" "$home" > /dev/null
"$repo/tools/usage-demo-home.sh" "$out/home-pile" > /dev/null

# Every feature on, over the preferences the usage demo wrote; folder favourites point into the home.
mkdir -p "$home/Documents/Projects" "$home/Downloads"
python3 - "$home" <<'PY'
import json, sys
home = sys.argv[1]
path = home + "/Library/Preferences/com.ovtek.Quorvel.json"
with open(path) as f:
    prefs = json.load(f)
for key in ("usageTrackerEnabled", "codexTrackerEnabled", "usageAlertsEnabled", "mailEnabled", "clipboardEnabled",
            "appsEnabled", "foldersEnabled", "notesEnabled", "textExpansionEnabled", "dodiRerTightSpacingEnabled",
            "declutterHoverRevealEnabled", "clipboardHotkeyEnabled", "notesHotkeyEnabled", "quickSearchHotkeyEnabled",
            "declutterHotkeyEnabled", "codexResetsIndicatorEnabled"):
    prefs["settings." + key] = True
prefs["settings.foldersFavorites"] = [home + "/Documents/Projects", home + "/Downloads"]
with open(path, "w") as f:
    json.dump(prefs, f)
PY
# The macOS 27 home keeps only the usage item of Quorvel's own, so the strip item is the one
# place its Apps and Folders slots show.
python3 - "$out/home-pile" <<'PY'
import json, sys
path = sys.argv[1] + "/Library/Preferences/com.ovtek.Quorvel.json"
with open(path) as f:
    prefs = json.load(f)
for key in ("appsEnabled", "foldersEnabled", "mailEnabled", "clipboardEnabled", "notesEnabled"):
    prefs["settings." + key] = False
with open(path, "w") as f:
    json.dump(prefs, f)
PY
# App folders for the Apps launcher (applications of the simulated disk).
data="$home/Library/Application Support/Tarnfold"
mkdir -p "$data"
cat > "$data/app_folders.json" <<'JSON'
{"placement": "top", "folders": [
 {"id": "6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8", "name": "Work", "members": ["com.apple.iWork.Keynote", "com.apple.iCal", "com.apple.mail"], "glyph": "briefcase", "colorHex": "#3478F6"},
 {"id": "0A1B2C3D-4E5F-4061-8273-9485A6B7C8D9", "name": "Creative", "members": ["com.example.pixelforge", "com.apple.Music", "com.apple.Preview"]}
]}
JSON

# A private runtime and temporary folder, so the run's sockets and files are its own.
runtime="$out/runtime"
rm -rf "$runtime"
mkdir -p "$runtime/tmp"
chmod 700 "$runtime" "$runtime/tmp"

index="$out/index.md"
script="$out/tour.txt"
pile_script="$out/tour-pile.txt"
: > "$script"
: > "$pile_script"
printf '# Quorvel tour\n\nOne picture per step, in order.\n\n' > "$index"
step=0
pictures=()  # the pictures this tour writes, and the only ones it replaces
# shot FILE NAME TEXT [DISPLAY]: a picture step in FILE and its index line.
shot() {
  step=$((step + 1))
  local name
  name="$(printf '%02d-%s.png' "$step" "$2")"
  pictures+=("$out/$name")
  printf 'shot %s %s\n' "$out/$name" "${4:-}" >> "$1"
  printf -- '- `%s`: %s\n' "$name" "$3" >> "$index"
}
say() { printf '%s\n' "$@" >> "$script"; }

# Set-up: permissions, other applications with bar items, the clipboard history, notes, mail.
say "trust on" "grant input-monitoring" "recording on" "notes access grant" "notes seed" \
  "launch Dropbox 1" "launch Slack 1" "launch Spotify 2" "launch Zoom 1" "launch VPN 1" \
  "copy Meeting moved to 3 pm" "wait 0.6" "copy https://example.com/quarterly-report" "wait 0.6" \
  "copy-secret hunter2-not-shown" "wait 0.6" "copy Remember to book the flights" "wait 1" \
  "snippet ;sig Thanks, {fill:Name} - sent {date}" "expansion on" \
  "mail servers $mail_state" "mail signin icloud alice@localhost secret" \
  "mail signin fastmail carol@localhost secret" "wait 1"
shot "$script" welcome "the welcome walk-through a first start presents, on its first card"
say "click 720 700" "wait 1"
shot "$script" welcome-usage "the welcome's usage card (Not Now skips the icon hiding), with the live usage number"
say "click 720 696" "wait 1"
shot "$script" welcome-done "the welcome's last card: Start Using Quorvel, or set up icon hiding now"
say "click 720 674" "wait 1"
shot "$script" bar "the bar with every feature on: the usage, mail, clipboard, Apps, Folders and Notes items beside other applications' icons"
say "hide" "wait 1"
shot "$script" hidden "icons hidden: the other applications' icons and the separator left of Quorvel's items are gone from the bar; the chevron stays where it was, right of Quorvel's own icons"
say "reveal" "wait 1"
shot "$script" revealed "the hidden icons revealed again"
say "hide" "wait 1" "style list" "chevron" "wait 1"
shot "$script" chevron-rows "the chevron's drop-down rows listing the hidden applications' items"
say "key escape" "style floating" "chevron" "wait 1"
shot "$script" chevron-strip "the chevron's floating strip of hidden icons"
say "chevron" "wait 0.5" "reveal" "display add 1280 800" "wait 2"
shot "$script" second-display "a second display (1280 x 800) added: its own bar carries the status items too" 1
say "display remove 2" "wait 1" "usage popover" "wait 1"
shot "$script" usage-popover "the usage popover: Claude Code and Codex windows with their resets"
say "usage click" "usage history" "wait 1"
shot "$script" usage-history "the usage history window"
say "key cmd+w" "wait 0.5" "mail popover" "wait 1"
shot "$script" mail-dropdown "mail's drop-down with the unread messages of two accounts on the local IMAP server"
say "mail open 1" "wait 1"
shot "$script" mail-reader "the newest message open in the reader beside the drop-down (now marked read): its HTML body and two attachments"
say "key cmd+w" "wait 0.5" "mail compose" "wait 1" "type someone@example.com" "wait 0.5"
shot "$script" mail-compose "the compose window opened from the drop-down's Compose row, a recipient typed in its To field"
say "mail compose body" "type Helo world, this is a line of the body long enough to wrap at the window's edge, as mail does." \
  "key cmd+up" "key right" "key right" "key right" "type l" "key cmd+down" "key shift+option+left" "key shift+option+left" "wait 0.5"
shot "$script" mail-compose-body "the compose body: a typo mended at the caret, the line wrapped at the window's edge, the last two words selected"
say "key cmd+w" "wait 0.5" "mail compose someone@example.com Lunch" "wait 1"
shot "$script" mail-undo-send "a message sent: the undo-send toast counts down with Send Now and Undo (then it goes out over SMTP)"
say "wait 6" "mail" "clipboard panel" "wait 1"
shot "$script" clipboard "the clipboard panel with the copied texts, newest first (the concealed copy is not kept)"
say "clipboard close" "panel apps" "wait 1"
shot "$script" apps "the Apps launcher with the Work and Creative folders above the applications"
say "key escape" "panel folders" "wait 1"
shot "$script" folders "the Folders launcher with the favourite folders"
say "key escape" "notes open" "wait 1"
shot "$script" notes "the Notes popover with the sample notes"
say "key return" "wait 1" "key cmd+down" "type , and a line typed long enough to wrap at the popover's edge" "wait 0.3"
shot "$script" notes-editor "the first note open in the editor: a typed line wrapped at the popover's edge, the caret after it"
say "key cmd+z" "wait 0.5" "key escape" "wait 0.5"
say "key escape" "search report" "wait 1"
shot "$script" quick-search "quick search with \"report\" typed: the matching clipboard entry"
# Quick search's first Escape only empties its field; the second closes it, so the typing
# reaches the editor and not the search field.
say "key escape" "key escape" "editor" "wait 0.5" "type ;sig " "wait 1"
shot "$script" expansion-fill-in "a text expansion asking for its fill-in (Name) in the editor"
say "type Ada" "key return" "wait 1"
shot "$script" expansion-done "the expanded snippet typed into the editor"
say "editor quit" "wait 0.5"
# Each pane by its console name and its title in the sidebar.
for pane in general:General dodiRer:"Menu Bar" gmail:Mail aiBar:"RU Raz (usage)" apps:Apps folders:Folders \
  clipboard:Clipboard notes:Notes search:"Quick Search" help:Help about:About; do
  say "settings ${pane%%:*}" "wait 0.5"
  shot "$script" "settings-${pane%%:*}" "the settings window on its ${pane#*:} pane"
done
# Another application's window clicked while the settings window is open: the window server
# brings that application's windows in front of ours, as its activation does.
say "editor" "click 900 182" "wait 0.5"
shot "$script" settings-over-editor "the sample editor started, then the settings window's title bar clicked: settings in front of the editor's window, its title-bar buttons in colour; the editor's window behind has grey title-bar buttons and title and shows no caret"
say "click 150 300" "wait 0.5"
shot "$script" editor-in-front "a click on the part of the editor's window that settings leaves showing: the editor comes in front of the settings window with its title-bar buttons in colour and its menus in the bar; the settings window behind has grey title-bar buttons, title and sidebar selection"
say "editor quit" "click 900 182" "wait 0.3" "key cmd+w" "wait 0.5"
# A Command-drag of an icon held along the bar, then dropped: the last steps, so no
# earlier picture sees the bar rearranged.
say "drag Tarnfold.clipboard 760 hold" "wait 0.5"
shot "$script" bar-command-drag "a Command-drag of the clipboard icon held left of the other icons: the icon is drawn under the pointer and its slot between Quorvel's icons is left open until the drop"
say "up 760 12 cmd" "wait 1"
shot "$script" bar-command-dropped "the Command-drag dropped: the clipboard icon now sits left of every other icon, where the pointer let go"
# A second message opened, after every other picture of this home, as opening it marks it read
# and changes the mail badge. Its plain body is selected with a drag, then the settings window
# opened over the reader is closed with Command-W. The reader opens beside the mail item, which
# the drop above moved: the drag runs along the first line of the body where the reader now is.
say "mail open 3" "wait 1" "down 255 210" "move 360 211" "move 478 211" "up 478 211" "wait 0.5"
shot "$script" reader-plain-selection "a plain-text mail in the reader (Tomás Ortega's \"Lunch on Thursday?\", now read, so the badge counts 3): its first sentence selected by a drag across it, in the selected-text colour"
say "settings general" "wait 0.5"
shot "$script" settings-over-reader "the settings window opened over the reader: settings is key, its title-bar buttons in colour; the reader behind has grey title-bar buttons, title and selection"
say "key cmd+w" "wait 0.5"
shot "$script" reader-key-after-close "Command-W closes the settings window: the reader left behind becomes key, its title-bar buttons in colour and its selection in the selected-text colour again"
say "key cmd+w" "wait 0.5" "quit"

# macOS 27, in a home of its own where only the usage item is on: the strip item the console makes,
# the packed cover, and the pile: the system's overflow arrow gathers icons into a small bar of its
# own once a crowded bar pushes icons past it (at x 356 to 386 on this display).
pile() { printf '%s\n' "$@" >> "$pile_script"; }
pile "trust on" "recording on" "click 720 700" "wait 0.5" "click 720 696" "wait 0.5" "click 720 674" \
  "launch Dropbox 1" "launch Slack 1" "launch Zoom 1" "wait 1" "strip" "wait 0.5"
shot "$pile_script" strip-item "the strip item, which only the console's strip command puts on the bar (the program's own placement never asks for strip slots): one status item drawing the Apps and Folders glyphs side by side as two slots, in a home where the Apps and Folders items themselves are off, so Quorvel's own icons are the strip, the usage item and the chevron"
pile "strip off" "tight on" "hide" "wait 2"
shot "$pile_script" packed-cover "macOS 27, where Tight Icon Spacing exists, with the icons hidden: the packed cover draws Quorvel's and the kept icons close together"
# The pile's contents are learned by a reading of the pile, which a hide starts; Show All Icons
# then puts the small bar up with what the reading found.
# Eight applications of five icons each crowd the bar; each shows its own application icon.
pile "showall" "tight off" "wait 1"
for app in Sync Translate Vault Radio Dictionary Scanner Uptime Stocks; do pile "launch $app 5"; done
pile "wait 2" "agent" "hide" "wait 2" "showall" "wait 1.5" "pilebar"
shot "$pile_script" pile "macOS 27 with a bar crowded by eight applications of five icons each: the icons that no longer fit went into the system's overflow; a hide read the overflow, and after Show All Icons the small bar under the overflow arrow lists them, each drawn with its application's icon, with the More Hidden Icons cell last; while that bar is up the program's shield covers the system's arrow with the empty bar"
printf 'quit\n' >> "$pile_script"

# A new user's first run, in an empty home of its own where Accessibility is not yet granted: the
# welcome's Tidy My Menu Bar, then the Accessibility card's Continue, which puts up the system's
# ask box; its Open System Settings and Quorvel's switch there take the walk-through on, all
# by clicks.
first_home="$out/home-first"
first_script="$out/tour-first.txt"
rm -rf "$first_home"
mkdir -p "$first_home"
: > "$first_script"
first() { printf '%s\n' "$@" >> "$first_script"; }
first "wait 1" "click 720 673" "wait 1"
shot "$first_script" first-run-accessibility "a new user's first run, Tidy My Menu Bar pressed: the welcome's Accessibility card, before the system is asked"
first "click 720 673" "wait 1"
shot "$first_script" first-run-ask-box "the card's Continue pressed: the system's Accessibility ask box in front of the waiting card, naming Quorvel, with Open System Settings and Deny"
first "click 720 452" "wait 1"
shot "$first_script" first-run-system-settings "the box's Open System Settings pressed: the box is gone and System Settings is in front on its Accessibility page, Quorvel listed with its switch off, the welcome behind it"
# The tidy the welcome's button asked for hides once the grant is seen and two looks a second
# apart find the bar safe; the wait lets it finish, so the picture is the same on every run.
first "click 1030 246" "wait 4"
shot "$first_script" first-run-granted "Quorvel's switch on the Accessibility page clicked: the welcome comes back in front of System Settings with Ready To Hide Icons, no ask box is left on screen, and the hide Tidy My Menu Bar asked for has run (the separator left of Quorvel's icons is gone from the bar)"
first "click 720 697" "wait 1"
shot "$first_script" first-run-usage "Ready To Hide Icons' Continue pressed: the welcome goes on to the usage card, System Settings still behind it"
first "quit"

# The system's alerts as a new user meets them, in an empty home of its own: the account-provider
# alert (five stacked buttons), the Gmail app-password form and the Apps pane's New Folder prompt,
# the last two alerts with accessory views.
alerts_home="$out/home-alerts"
alerts_script="$out/tour-alerts.txt"
rm -rf "$alerts_home"
mkdir -p "$alerts_home"
: > "$alerts_script"
alerts() { printf '%s\n' "$@" >> "$alerts_script"; }
alerts "trust on" "wait 1" "click 720 700" "wait 1" "click 720 696" "wait 1" "click 720 674" "wait 1" \
  "settings gmail" "wait 1" "click 643 289" "wait 1"
shot "$alerts_script" account-provider-alert "Add Account… on the Mail pane: the system's narrow alert with the program's icon, the bold message over the informative text, and its five buttons stacked with the default (Gmail) on top"
alerts "click 720 368" "wait 1"
shot "$alerts_script" imap-form "Gmail picked without Sign in with Google set up: the app-password form, an alert with the address and password fields and the two links as its accessory view, Cancel and Add Account side by side"
alerts "key escape" "wait 1" "settings apps" "wait 1" "click 551 680" "wait 1"
shot "$alerts_script" new-folder-prompt "the Apps pane's + button: the New Folder prompt, an alert with its name field, Cancel and Save side by side"
alerts "key escape" "wait 0.5" "key cmd+w" "wait 0.5" "quit"

# run LOG HOME ARGS…: one run of the program, cut off if it hangs.
run() {
  local log="$1" run_home="$2"
  shift 2
  local status=0
  XDG_RUNTIME_DIR="$runtime" TMPDIR="$runtime/tmp" timeout --kill-after=10 "$run_limit" \
    "$quorvel" --home "$run_home" "${clock[@]}" "$@" < /dev/null > "$log" 2>&1 || status=$?
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "$0: the run logged in $log did not end within $run_limit seconds" >&2
    exit 1
  elif [ "$status" -ne 0 ]; then
    echo "$0: the run logged in $log failed with status $status" >&2
    exit 1
  fi
  if grep -q '^unknown command:' "$log"; then
    echo "$0: the script of the run logged in $log has a command the console does not know:" >&2
    grep '^unknown command:' "$log" >&2
    exit 1
  fi
}
# A picture of an earlier tour under one of this tour's names goes; any other file stays.
rm -f "${pictures[@]}"
run "$out/tour.log" "$home" --script "$script"
run "$out/tour-pile.log" "$out/home-pile" --script "$pile_script" --macos 27
run "$out/tour-first.log" "$first_home" --script "$first_script"
run "$out/tour-alerts.log" "$alerts_home" --script "$alerts_script"
missing=()
for picture in "${pictures[@]}"; do
  [ -s "$picture" ] || missing+=("${picture##*/}")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "$0: these pictures were not written (see the tour*.log files in $out): ${missing[*]}" >&2
  exit 1
fi
echo "tour written to $out (index.md lists the pictures)"
