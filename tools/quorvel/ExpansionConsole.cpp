/*
 * Registers two console commands that change text expansion through the shared settings object.
 * One writes the on/off flag to the defaults and runs the settings' change callback; the other
 * copies the snippet list, edits the copy and stores it whole. Both check their words before they
 * touch a setting, and each path through them prints one line and calls `done` once.
 */
#include "tools/quorvel/ExpansionConsole.h"

#include "app/AppSettings.h"
#include "expansion/TextExpansion.h"
#include "expansion/TextExpansionController.h"
#include "platform/Defaults.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Puts one space between words and none in front: {"snippet", "sig", "Best", "regards"} from 2
// gives "Best regards". A `first` past the end gives an empty string.
std::string joinedFrom(const std::vector<std::string>& args, std::size_t first) {
  std::string text;
  for (std::size_t i = first; i < args.size(); ++i) text += (i > first ? " " : "") + args[i];
  return text;
}

}  // namespace

void addExpansionCommands(Console& console, Console::Output output) {
  console.addCommand("expansion", "expansion on|off", "switch text expansion on or off, as its settings switch does",
                     [output](const auto& args, Console::Done done) {
                       if (args.size() != 2 || (args[1] != "on" && args[1] != "off")) {
                         output("usage: expansion on|off");
                         return done();
                       }
                       AppSettings& settings = AppSettings::shared();
                       // Written before the callback runs, so a listener that reads the setting
                       // finds the new value.
                       platform::Defaults::standard().set("settings.textExpansionEnabled", platform::Value(args[1] == "on"));
                       if (settings.onTextExpansionChange) settings.onTextExpansionChange();
                       if (args[1] == "off") {
                         output("text expansion off");
                       } else {
                         // Asked after the callback, so the line tells whether the engine runs now
                         // and not just that the flag was stored.
                         output(TextExpansionController::engineActive()
                                    ? "text expansion on, listening to the keyboard"
                                    : "text expansion on, but the engine is inactive (see the log for why)");
                       }
                       done();
                     });
  // Neither the keyword nor the text is echoed: snippets may hold private text.
  console.addCommand("snippet", "snippet KEYWORD TEXT…", "save a text-expansion snippet",
                     [output](const auto& args, Console::Done done) {
                       if (args.size() < 3) {
                         output("usage: snippet KEYWORD TEXT…");
                         return done();
                       }
                       const auto keyword = TextExpansion::normalizedKeyword(args[1]);
                       if (!keyword) {
                         output("snippet: a keyword has no spaces inside");
                         return done();
                       }
                       AppSettings& settings = AppSettings::shared();
                       auto snippets = settings.textExpansionSnippets();
                       // Stored keywords are normalized too, so spellings that normalize alike
                       // count as one snippet. `keyword` holds a value here, so a stored one that
                       // has no normalized form cannot match.
                       const auto same = std::ranges::find_if(snippets, [&](const TextExpansion::Snippet& s) {
                         return TextExpansion::normalizedKeyword(s.keyword) == keyword;
                       });
                       if (same != snippets.end()) {
                         // Changes the text alone; the snippet keeps its identifier and its place
                         // in the list.
                         same->text = joinedFrom(args, 2);
                       } else {
                         snippets.push_back(TextExpansion::Snippet{platform::Uuid::random(), *keyword, joinedFrom(args, 2)});
                       }
                       // `snippets` is a copy, so nothing above takes effect until the list is
                       // handed back here.
                       settings.setTextExpansionSnippets(snippets);
                       output("snippet saved (" + std::to_string(snippets.size()) + " in all)");
                       done();
                     });
}
