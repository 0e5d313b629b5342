/*
 * Builds the keys that tie bar icons to running applications, and supplies fallback names and
 * symbols from plain text. The owner set and the process map build their keys with the same
 * helpers, so a key from the first can be looked up in the second while the application runs. Both
 * read the workspace anew at each call; only the constant word tables outlive one.
 */
#include "menu-bar/census/DodiRerIconOwners.h"

#include "app/TextCase.h"
#include "app/UnicodeText.h"
#include "platform/Workspace.h"

#include <vector>

namespace DodiRerIconOwners {
namespace {

// The words are views, so their text must outlive the rule; the tables below use string literals.
struct WordRule {
  std::vector<std::string_view> words;
  BarRowIcon icon;
};

// Words are plain substrings of the lower-cased text; the first rule with one decides.
std::optional<BarRowIcon> firstMatch(std::string_view text, const std::vector<WordRule>& rules) {
  // Only the text is lower-cased, so a rule word containing a capital would never match.
  const std::string lowered = TextCase::lower(text);
  for (const WordRule& rule : rules) {
    for (const std::string_view word : rule.words) {
      if (lowered.find(word) != std::string::npos) return rule.icon;
    }
  }
  return std::nullopt;
}

// An empty identifier counts as missing; otherwise unrelated applications would share the key "".
bool hasBundleIdentifier(const platform::RunningApplication& app) {
  return app.bundleIdentifier && !app.bundleIdentifier->empty();
}

// Trailing slashes go first, so "/a/Foo/" gives "Foo". A lone "/" survives the loop and gives an
// empty name, as an empty path does.
std::string fileName(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const auto slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::string executableOwnerKey(const platform::RunningApplication& app) {
  const std::string name = app.executablePath ? fileName(*app.executablePath) : std::string();
  // The process id keeps nameless applications apart, but such a key means nothing once that
  // process ends.
  if (name.empty()) return "exe:pid" + std::to_string(app.processIdentifier);
  return "exe:" + name;
}

std::string ownerKey(const platform::RunningApplication& app) {
  return hasBundleIdentifier(app) ? *app.bundleIdentifier : executableOwnerKey(app);
}

std::set<std::string> iconOwners() {
  std::set<std::string> owners;
  for (const auto& app : platform::Workspace::runningApplications()) {
    // Skipped here but not in `runningOwners`, so a key found there need not be in this set.
    if (app.activationPolicy == platform::ActivationPolicy::prohibited) continue;
    owners.insert(ownerKey(app));
  }
  return owners;
}

std::map<std::string, pid_t> runningOwners() {
  std::map<std::string, pid_t> owners;
  for (const auto& app : platform::Workspace::runningApplications()) {
    // emplace keeps the first application under a key.
    if (hasBundleIdentifier(app)) owners.emplace(*app.bundleIdentifier, app.processIdentifier);
    // Added even when there is a bundle identifier, so either key finds the process. If two
    // applications run an executable called "Foo", "exe:Foo" leads to the first one's process id.
    owners.emplace(executableOwnerKey(app), app.processIdentifier);
  }
  return owners;
}

// "com.example.now-playing" is cut to "now-playing", split into "now" and "playing", and becomes
// "Now Playing". Letters after the first keep their case, and an identifier ending in "." gives an
// empty name.
std::string prettifyIdentifier(std::string_view identifier) {
  const auto dot = identifier.find_last_of('.');
  std::string last(dot == std::string_view::npos ? identifier : identifier.substr(dot + 1));
  for (char& c : last) {
    if (c == '-') c = ' ';
  }
  std::string result;
  for (const std::string& word : UnicodeText::splitDroppingEmpty(last, [](char32_t c) { return c == U' '; })) {
    const std::string first = UnicodeText::characterPrefix(word, 1);
    if (!result.empty()) result += ' ';
    result += TextCase::upper(first);
    // The offset is the byte length of the prefix before upper-casing, since the upper-cased form
    // may take a different number of bytes.
    result += std::string_view(word).substr(first.size());
  }
  return result;
}

// Order matters because words match anywhere in the name: "Audio Monitor" gets the display symbol,
// as "monitor" is tested before "audio". Short words reach far too: "Update" contains "date" and
// gets the clock. A new rule has to be placed with the ones above it in mind.
std::optional<BarRowIcon> iconForName(std::string_view name) {
  static const std::vector<WordRule> rules{
      {{"time mac", "timemach"}, BarRowIcon::symbol("externaldrive.badge.timemachine")},
      {{"wi-fi", "wifi"}, BarRowIcon::symbol("wifi")},
      {{"wireless"}, BarRowIcon::symbol("wifi")},
      {{"bluetooth"}, BarRowIcon::bluetooth()},
      {{"menu bar", "dodirer"}, BarRowIcon::symbol("dodirer.rectangle")},
      {{"airplay", "screen mirror"}, BarRowIcon::symbol("airplayvideo")},
      {{"display", "monitor"}, BarRowIcon::symbol("display")},
      {{"sound", "volume", "audio"}, BarRowIcon::symbol("speaker.wave.2")},
      {{"battery", "power"}, BarRowIcon::symbol("battery.100")},
      {{"print"}, BarRowIcon::symbol("printer")},
      {{"note"}, BarRowIcon::symbol("note.text")},
      {{"stage"}, BarRowIcon::symbol("macwindow.on.rectangle")},
      {{"spotlight", "search"}, BarRowIcon::symbol("magnifyingglass")},
      {{"siri"}, BarRowIcon::symbol("mic")},
      {{"keyboard", "input"}, BarRowIcon::symbol("keyboard")},
      {{"focus", "not disturb"}, BarRowIcon::symbol("moon")},
      {{"vpn"}, BarRowIcon::symbol("network")},
      {{"fast user", "switching"}, BarRowIcon::symbol("person.crop.circle")},
      {{"script"}, BarRowIcon::symbol("scroll")},
      {{"accessibility"}, BarRowIcon::symbol("accessibility")},
      {{"shazam", "music", "playing", "media"}, BarRowIcon::symbol("music.note")},
      {{"clock", "date"}, BarRowIcon::symbol("clock")},
  };
  return firstMatch(name, rules);
}

// The whole identifier is searched, not just its last piece, so "com.example.battery.clock" gets
// the battery symbol.
std::optional<BarRowIcon> iconForIdentifier(std::string_view identifier) {
  static const std::vector<WordRule> rules{
      {{"bluetooth"}, BarRowIcon::bluetooth()},
      {{"wifi"}, BarRowIcon::symbol("wifi")},
      {{"airport"}, BarRowIcon::symbol("wifi")},
      {{"battery"}, BarRowIcon::symbol("battery.100")},
      {{"clock"}, BarRowIcon::symbol("clock")},
      {{"now-playing", "nowplaying"}, BarRowIcon::symbol("play.circle")},
      {{"sound"}, BarRowIcon::symbol("speaker.wave.2")},
      {{"volume"}, BarRowIcon::symbol("speaker.wave.2")},
      {{"display"}, BarRowIcon::symbol("display")},
      {{"timemachine", "time-machine"}, BarRowIcon::symbol("externaldrive.badge.timemachine")},
  };
  return firstMatch(identifier, rules);
}

}  // namespace DodiRerIconOwners
