/*
 * Turns console words into key presses for the simulated keyboard, and also grants a permission
 * and starts or ends the sample editor. Text goes to the driver as one string, while a key
 * combination is first parsed into a key code and modifier bits. After a press the command
 * finishes through the main queue and not directly, so work that the press queued there runs
 * before the next command.
 */
#include "tools/quorvel/KeyboardConsole.h"

#include "platform/Event.h"
#include "platform/MainQueue.h"
#include "platform/sim/Driver.h"
#include "platform/sim/UsKeyboardLayout.h"

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One key with its modifier bits. Key code 0 is a real key (A), so it cannot mean "no key"; the
// parser returns an empty optional for that.
struct Press {
  std::uint16_t keyCode = 0;
  std::uint64_t flags = 0;
};

// The words joined by spaces; "\s" stands for a space, so a text can end with one.
std::string joined(const std::vector<std::string>& args) {
  std::string text;
  // Starts at 1 to leave out the command's own name.
  for (std::size_t i = 1; i < args.size(); ++i) text += (i > 1 ? " " : "") + args[i];
  // Runs on the joined text, so `type a\s b` gives two spaces between a and b. Each replacement
  // leaves one character, and the search goes on right behind it, so `\s\s` gives two spaces.
  for (std::size_t at = text.find("\\s"); at != std::string::npos; at = text.find("\\s", at + 1)) text.replace(at, 2, " ");
  return text;
}

// "cmd+shift+v", "return", "left", "a": modifiers joined by "+" and one key, by name or as the
// character it types on a US layout. None for anything else.
std::optional<Press> parseCombo(const std::string& combo) {
  using namespace platform::ModifierFlag;
  // Several spellings share one bit; naming a modifier twice changes nothing, since the bits are
  // combined with OR.
  static const std::map<std::string, std::uint64_t> modifiers = {
      {"cmd", command}, {"command", command}, {"shift", shift}, {"opt", option},
      {"option", option}, {"alt", option},     {"ctrl", control}, {"control", control}};
  // Mac virtual key codes. `delete` is the backspace key, and the one that deletes forwards has a
  // name of its own.
  static const std::map<std::string, std::uint16_t> named = {
      {"return", 36},   {"enter", 76}, {"tab", 48},   {"space", 49},  {"delete", 51},       {"escape", 53},
      {"esc", 53},      {"home", 115}, {"pageup", 116}, {"forwarddelete", 117}, {"end", 119}, {"pagedown", 121},
      {"left", 123},    {"right", 124}, {"down", 125}, {"up", 126}};
  std::vector<std::string> parts;
  std::stringstream stream(combo);
  // "cmd+shift+v" becomes cmd, shift, v. A plus sign is a separator here: "cmd++" ends in an empty
  // part and is refused below, as is an empty combination, which has no parts.
  for (std::string part; std::getline(stream, part, '+');) parts.push_back(part);
  if (parts.empty() || parts.back().empty()) return std::nullopt;
  Press press;
  // Covers the parts before the last one. A single unknown modifier refuses the whole combination,
  // so no press goes out with part of its modifiers.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const auto found = modifiers.find(parts[i]);
    if (found == modifiers.end()) return std::nullopt;
    press.flags |= found->second;
  }
  const std::string& key = parts.back();
  // Names come before the layout lookup, which would take "return" as text to be typed letter by
  // letter.
  if (const auto found = named.find(key); found != named.end()) {
    press.keyCode = found->second;
    return press;
  }
  const auto strokes = sim::UsKeyboardLayout::strokesFor(key);
  // The key has to be exactly one stroke. Code 0 is accepted for the letter A alone, since that is
  // its real code; for other characters it counts as not found.
  const bool onTheLayout = strokes.size() == 1 && (strokes[0].keyCode != 0 || key == "a" || key == "A");
  if (!onTheLayout) return std::nullopt;
  press.keyCode = strokes[0].keyCode;
  // Adds the modifiers the character itself needs, so a capital letter brings its Shift along with
  // those named in the combination.
  press.flags |= strokes[0].flags;
  return press;
}

// The command ends after the presses' listeners had their turn.
void finishAfterATurn(Console::Done done) { (void)platform::MainQueue::async(std::move(done)); }

}  // namespace

void addKeyboardCommands(Console& console, Console::Output output) {
  console.addCommand("type", "type TEXT…", "type the text on the keyboard, into whatever has it (\\s: a space, kept at either end)",
                     [output](const auto& args, Console::Done done) {
                       if (args.size() < 2) {
                         output("usage: type TEXT…");
                         return done();
                       }
                       sim::Driver().typeText(joined(args));
                       finishAfterATurn(std::move(done));
                     });
  console.addCommand("key", "key COMBO", "press one key with modifiers (return, cmd+1, cmd+shift+v)",
                     [output](const auto& args, Console::Done done) {
                       const auto press = args.size() == 2 ? parseCombo(args[1]) : std::nullopt;
                       if (!press) {
                         // `press` is empty both for a wrong word count and for a combination that
                         // did not parse; the count tells which message fits.
                         output(args.size() == 2 ? "key: unknown key combination " + args[1] : "usage: key COMBO");
                         return done();
                       }
                       sim::Driver().pressKey(press->keyCode, press->flags);
                       finishAfterATurn(std::move(done));
                     });
  console.addCommand("grant", "grant input-monitoring", "grant the Input Monitoring permission",
                     [output](const auto& args, Console::Done done) {
                       if (args.size() != 2 || args[1] != "input-monitoring") {
                         output("usage: grant input-monitoring");
                         return done();
                       }
                       sim::Driver().setInputMonitoring(platform::InputMonitoring::Access::granted);
                       output("Input Monitoring granted");
                       done();
                     });
  console.addCommand("editor", "editor [quit]",
                     "start the sample editor in front; typed text lands in its window (quit: end it again)",
                     [output](const std::vector<std::string>& args, Console::Done done) {
                       // Static, so a later `editor quit` knows which process to end. 0 means
                       // there is none to quit.
                       static pid_t editor = 0;
                       const bool quit = args.size() == 2 && args[1] == "quit";
                       if (args.size() > 2 || (args.size() == 2 && !quit)) {
                         output("usage: editor [quit]");
                       } else if (quit && editor == 0) {
                         output("editor: none is running");
                       } else if (quit) {
                         sim::Driver().quitApp(editor);
                         output("editor: pid " + std::to_string(editor) + " quit");
                         // Cleared so that a second `quit` answers that none is running.
                         editor = 0;
                       } else {
                         editor = sim::Driver().launchEditor();
                         output("editor: pid " + std::to_string(editor) + " in front");
                       }
                       done();
                     });
}
