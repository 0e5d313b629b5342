/*
 * Splits a typed line into words and runs the matching entry of a command table against the
 * simulated desktop. The table is filled on the first call of commands(), which the lookups and
 * addCommand both go through, so added commands land on top of the built-in ones. A handler gets
 * all the words, its own name first, checks them before it changes anything, prints through say
 * and finishes by calling done, at once or from a queued block. The commands that press a mouse
 * button print before they post, because the post may return only after a menu or window has
 * closed.
 */
#include "tools/quorvel/Console.h"

#include "tools/quorvel/AXDump.h"
#include "tools/quorvel/ConsoleArguments.h"
#include "tools/quorvel/CursorShot.h"

#include "menu-bar/cover/WallpaperStore.h"
#include "platform/Appearance.h"
#include "platform/Geometry.h"
#include "platform/MainQueue.h"
#include "platform/Screen.h"
#include "platform/SharedApplication.h"
#include "platform/sim/Desktop.h"
#include "platform/sim/Driver.h"
#include "platform/sim/ScriptClock.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <limits>
#include <sstream>
#include <sys/types.h>

using ConsoleArguments::number;
using ConsoleArguments::onOff;
using ConsoleArguments::points;
using ConsoleArguments::seconds;
using ConsoleArguments::wholeNumber;

namespace {

// The most status items one `launch` may ask for; it also keeps the later cast to int exact.
constexpr std::uint64_t kMostItems = 200;
// Far above any arrangement of displays; the snapshot answers for an index with no display.
constexpr std::uint64_t kMostDisplays = 1000;
// The largest value a pid_t can hold, so a number that passes this limit can be cast without
// changing.
constexpr std::uint64_t kMostPid = std::numeric_limits<pid_t>::max();
// An hour is longer than any step of a script needs; a larger number is a slip that would block
// the console for good.
constexpr double kLongestWait = 3600;
// Longer than the quickest repeating timer (the undo-send countdown ticks every 0.1 s).
constexpr double kSettleAfterWait = 0.15;

// Splits at white space: a run of blanks counts as one break, quotes have no meaning, and a blank
// line gives an empty list. `shot  a.png 1` becomes shot, a.png, 1.
std::vector<std::string> words(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> out;
  for (std::string word; stream >> word;) out.push_back(word);
  return out;
}

// The refusal shared by the commands that take a whole number; `range` is worded to read on after
// "whole number". `launch X 300` prints: launch: N must be a whole number from 0 to 200, not
// "300".
std::string notWhole(const std::string& command, const std::string& what, const std::string& range,
                     const std::string& text) {
  return command + ": " + what + " must be a whole number " + range + ", not \"" + text + "\"";
}

// Whether a global point (top-left of the main display, y down) lies on one of the displays.
bool onSomeDisplay(platform::Point global) {
  const auto& displays = sim::Desktop::shared().displays();
  // Without this, front() below would be read from an empty list.
  if (displays.empty()) return false;
  // Display frames count y upward in AppKit's way, while the typed point counts it downward, so
  // each frame is flipped about the height of the first display. A display 600 points high
  // standing on top of a main one of 900 has AppKit y from 900 to 1500 and global y from -600 to
  // 0.
  const double primaryHeight = displays.front().frame.height();
  for (const auto& display : displays) {
    const auto frame = platform::ScreenSpace::globalFromAppKit(display.frame, primaryHeight);
    // The left and top edges belong to a display, the right and bottom ones do not, so a point on
    // the border between two neighbours counts for just one of them. On a display 1440 points wide
    // at x 0, 1439.5 is inside and 1440 is not.
    if (global.x >= frame.minX() && global.x < frame.maxX() && global.y >= frame.minY() && global.y < frame.maxY()) {
      return true;
    }
  }
  return false;
}

// The farthest one scroll command turns the wheel.
constexpr double kLongestScroll = 100000;

// Looks at the last extension alone and ignores case: `a.PNG` passes, `a.png.txt` and a name
// without a dot do not. A file called just `.png` fails too, since the library counts a leading
// dot as part of the name.
bool writesPng(const std::string& file) {
  std::string extension = std::filesystem::path(file).extension().string();
  // std::tolower is undefined for negative values other than EOF, which a byte above 127 would be
  // where char is signed; hence the cast to unsigned char first.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension == ".png";
}

// A mouse command after its words have been checked. The defaults stand for the parts left out: no
// keys held and the left button.
struct Press {
  platform::Point point;
  std::uint64_t modifiers = 0;
  bool right = false;
};

// "NAME X Y [right] [MODS]": a point on some display, perhaps the right button, perhaps keys held.
std::expected<Press, std::string> pressFrom(const std::vector<std::string>& args, bool rightAllowed) {
  const std::string usage = "usage: " + args[0] + " X Y" + (rightAllowed ? " [right]" : "") + " [MODS]";
  // Five words at most with the right button allowed (name, X, Y, right, MODS), otherwise four.
  // This bound alone lets `click 1 2 cmd shift` through; the comparison of `next` with the size
  // further down turns it away.
  if (args.size() < 3 || args.size() > (rightAllowed ? 5u : 4u)) return std::unexpected(usage);
  Press press;
  // Index of the first word not used yet; an optional part moves it on only when it takes a word.
  // For `click 5 6 right cmd` it goes from 3 to 4 to 5, which equals the number of words, so
  // nothing is left over.
  std::size_t next = 3;
  if (rightAllowed && args.size() > next && args[next] == "right") {
    press.right = true;
    ++next;
  }
  if (args.size() > next) {
    const auto held = ConsoleArguments::modifiers(args[next]);
    if (!held) return std::unexpected(args[0] + ": MODS must be cmd, shift, opt or ctrl joined by +, not \"" + args[next] + "\"");
    press.modifiers = *held;
    ++next;
  }
  if (next != args.size()) return std::unexpected(usage);
  const auto x = number(args[1]);
  const auto y = number(args[2]);
  if (!x || !y) return std::unexpected(args[0] + ": X and Y must be numbers of points, not \"" + args[1] + "\" \"" + args[2] + "\"");
  press.point = platform::Point{*x, *y};
  // Comes last because it needs both numbers. Callers can rely on it: a Press they receive has its
  // point on some display, so they do not test that again.
  if (!onSomeDisplay(press.point)) return std::unexpected(args[0] + ": " + args[1] + "," + args[2] + " is off every display (see screens)");
  return press;
}

std::string systemColourNames() {
  std::string names;
  // The separator goes in front of a name and only once there is text before it, so the list does
  // not end in a comma.
  for (const auto& [name, colour] : wallpaperSystemColors()) names += (names.empty() ? "" : ", ") + name;
  return names;
}

// The wallpaper a `wallpaper` command names after its display, or the one line that says why not.
std::expected<sim::Wallpaper, std::string> wallpaperFrom(const std::vector<std::string>& args) {
  // The count and the keyword are tested together: four words for a colour, five for a picture.
  // Any other mix, such as `image` without its placement, falls through to the usage line at the
  // end.
  if (args.size() == 4 && args[2] == "colour") {
    const auto& colours = wallpaperSystemColors();
    const auto found = colours.find(args[3]);
    if (found == colours.end()) {
      return std::unexpected("wallpaper: no system colour \"" + args[3] + "\" (one of " + systemColourNames() + ")");
    }
    return sim::Wallpaper::systemColour(found->first, found->second.r, found->second.g, found->second.b);
  }
  if (args.size() == 5 && args[2] == "image") {
    const auto placement = sim::wallpaperPlacementFromText(args[4]);
    if (!placement) {
      return std::unexpected("wallpaper: PLACEMENT must be Crop, SizeToFit, FillScreen, Centered or Tile, not \"" +
                             args[4] + "\"");
    }
    // This form of absolute() reports trouble through `failed`. The other form throws, and an
    // exception would leave the command's handler before it had called done.
    std::error_code failed;
    const auto path = std::filesystem::absolute(args[3], failed);
    if (failed) return std::unexpected("wallpaper: no absolute path for " + args[3]);
    // An absolute path no longer depends on the working directory. lexically_normal then works on
    // the text alone, without a look at the disk: /a/./b/../c.png becomes /a/c.png.
    return sim::Wallpaper::picture(path.lexically_normal().string(), *placement);
  }
  return std::unexpected(std::string("usage: wallpaper DISPLAY colour NAME | wallpaper DISPLAY image FILE.png PLACEMENT"));
}

}  // namespace

// A table that is not empty counts as built, so nothing may be put into commands_ before this
// function has filled it, or the built-in commands would be left out. Handlers keep `this`, so
// once the table is filled the console has to stay where it is in memory: a copied or moved table
// would still call the old object.
const std::map<std::string, Console::Command>& Console::commands() {
  if (!commands_.empty()) return commands_;
  commands_["help"] = {"help", "list the commands", [this](const auto&, Done done) {
                         // Walks the table when it is asked, not when it is built, so commands
                         // added later are listed as well. The map keeps them sorted by name.
                         for (const auto& [name, command] : commands_) say("  " + command.usage + "  -  " + command.help);
                         done();
                       }};
  commands_["screens"] = {"screens", "list the simulated displays", [this](const auto&, Done done) {
                            for (const auto& screen : platform::Screens::all()) {
                              std::ostringstream line;
                              line << "  display " << (screen.number ? std::to_string(*screen.number) : "?") << "  "
                                   << screen.frame.width() << "x" << screen.frame.height() << " at "
                                   << screen.frame.minX() << "," << screen.frame.minY() << "  scale "
                                   << screen.backingScaleFactor << "  "
                                   << (screen.colorSpace == platform::ColorSpace::displayP3 ? "Display P3"
                                       : screen.colorSpace == platform::ColorSpace::sRGB    ? "sRGB"
                                                                                            : "no colour space")
                                   << "  " << screen.name;
                              say(line.str());
                            }
                            done();
                          }};
  commands_["wait"] = {"wait SECONDS", "let the program run for a while (up to an hour)", [this](const auto& args, Done done) {
                         // An empty value stands for a wrong count as well as for an unreadable
                         // number, which is why the count is looked at again below to choose
                         // between the usage line and the one that quotes the word.
                         const auto delay = args.size() == 2 ? seconds(args[1]) : std::nullopt;
                         if (!delay || *delay > kLongestWait) {
                           say(args.size() == 2 ? "wait: SECONDS must be a number from 0 to 3600, not \"" + args[1] + "\""
                                                : std::string("usage: wait SECONDS (0 to 3600)"));
                           done();
                           return;
                         }
                         // Without a script clock the command is a plain delay: no waited date has
                         // to be marked, and done runs as soon as the delay is over.
                         if (clock_ == nullptr) {
                           platform::MainQueue::asyncAfter(*delay, std::move(done));
                           return;
                         }
                         // The wait is marked on the clock before the timer is set and taken off
                         // first thing when it fires. done follows kSettleAfterWait later, so
                         // after `wait 2` the next command starts about 2.15 s on. The block holds
                         // a plain pointer to the clock, which must therefore live until the wait
                         // is over.
                         clock_->beginWait(*delay);
                         platform::MainQueue::asyncAfter(*delay, [clock = clock_, done = std::move(done)]() mutable {
                           clock->endWait();
                           // Repeating timers tick once more on the waited date, so what they show
                           // (a countdown, say) is the same in every run.
                           platform::MainQueue::asyncAfter(kSettleAfterWait, std::move(done));
                         });
                       }};
  commands_["log"] = {"log", "show what happened on the desktop since the last look", [this](const auto&, Done done) {
                        const auto& happenings = sim::Desktop::shared().happenings();
                        // happeningsShown_ counts the entries that earlier looks have printed:
                        // with 5 shown and 8 in the list, entries 5, 6 and 7 are printed now. A
                        // count larger than the list means that the list has been emptied since,
                        // so it is shown from its start again.
                        if (happeningsShown_ > happenings.size()) happeningsShown_ = 0;
                        for (std::size_t i = happeningsShown_; i < happenings.size(); ++i) say("  " + happenings[i]);
                        happeningsShown_ = happenings.size();
                        done();
                      }};
  commands_["shot"] = {"shot FILE.png [DISPLAY] [cursor]",
                       "write a picture of a display (the first by default); with \"cursor\", the cursor at the pointer too",
                       [this](const auto& given, Done done) {
                         // A copy, because the word `cursor` may be taken off its end and the
                         // given words are const.
                         std::vector<std::string> args(given.begin(), given.end());
                         // Three words are needed, so that the file name itself is not taken for
                         // the option: in `shot cursor` the word stays the file and is refused for
                         // not ending in .png. `shot a.png 1 cursor` loses its last word and is
                         // then read as `shot a.png 1`.
                         const bool withCursor = args.size() >= 3 && args.back() == "cursor";
                         if (withCursor) args.pop_back();
                         if (args.size() != 2 && args.size() != 3) {
                           say("usage: shot FILE.png [DISPLAY] [cursor]");
                           done();
                           return;
                         }
                         if (!writesPng(args[1])) {
                           say("shot: pictures are written as PNG: name the file FILE.png, not " + args[1]);
                           done();
                           return;
                         }
                         // A position counted from 0, unlike `notch` and `wallpaper`, which look a
                         // display up by its number. With DISPLAY left out it is 0, so an empty
                         // value can come only from a word that did not parse, and args[2] is
                         // there to be quoted.
                         const auto index = args.size() == 3 ? wholeNumber(args[2], kMostDisplays) : std::uint64_t{0};
                         if (!index) {
                           say(notWhole("shot", "DISPLAY", "(0 for the first display)", args[2]));
                           done();
                           return;
                         }
                         const auto written = withCursor ? quorvel::writeShotWithCursor(static_cast<std::size_t>(*index), args[1])
                                                         : sim::Driver().snapshotPng(static_cast<std::size_t>(*index), args[1]);
                         say(written ? "wrote " + args[1] : "could not write " + args[1] + ": " + written.error());
                         done();
                       }};
  commands_["bar"] = {"bar",
                      "list the menu titles the bar draws, then the status items on each display's bar, right to "
                      "left, with their frames",
                      [this](const auto&, Done done) {
                        sim::Desktop& desktop = sim::Desktop::shared();
                        std::string menus = "  menus";
                        for (const auto& title : sim::BarWorld::menuTitles(desktop)) menus += "  " + title;
                        say(menus);
                        // A layout holds only ids, places and frames; names and owners come from
                        // the bar's own items, looked up by id.
                        for (const auto& layout : desktop.bar().layouts(desktop)) {
                          say("  display " + (layout.display ? std::to_string(*layout.display) : std::string("?")) +
                              (layout.overflowed ? "  (full)" : ""));
                          for (const auto& placed : layout.items) {
                            const sim::SimStatusItem* item = desktop.bar().item(placed.id);
                            // An id that no longer leads to an item is passed over, as there is no
                            // name to print for it.
                            if (!item) continue;
                            std::ostringstream line;
                            line << "    " << placed.frame.minX() << "," << placed.frame.minY() << " "
                                 << placed.frame.width() << "x" << placed.frame.height() << "  " << item->ownerName
                                 << "  " << (item->autosaveName.empty() ? item->label : item->autosaveName);
                            if (placed.spot == sim::ItemSpot::offLeft) line << "  (off the left end)";
                            if (placed.spot == sim::ItemSpot::pile) line << "  (in the overflow pile)";
                            say(line.str());
                          }
                        }
                        done();
                      }};
  commands_["click"] = {"click X Y [right] [MODS]",
                        "click as the user at a global point (top-left of the main display, y down), holding "
                        "MODS (cmd, shift, opt, ctrl joined by +)",
                        [this](const auto& args, Done done) {
                          const auto press = pressFrom(args, true);
                          if (!press) {
                            say(press.error());
                            done();
                            return;
                          }
                          if (press->right) {
                            // A context menu tracks until it closes: the click comes on the next
                            // turn, so the following commands (a picture, a key) reach the open menu.
                            say("right-clicked at " + args[1] + "," + args[2]);
                            // The Press is copied into the block, because this handler has
                            // returned and its own variables are gone by the time the block runs.
                            platform::MainQueue::async([press = *press] {
                              sim::Driver().postClick(press.point, sim::MouseButton::right, press.modifiers);
                            });
                            done();
                            return;
                          }
                          // Said first: a click that opens a menu or a modal window returns only
                          // once it closes, and the next commands run inside it.
                          say("clicked at " + args[1] + "," + args[2]);
                          sim::Driver().postClick(press->point, sim::MouseButton::left, press->modifiers);
                          done();
                        }};
  commands_["down"] = {"down X Y [MODS]",
                       "press the left button at a global point and hold it (move drags, up lets go), holding MODS",
                       [this](const auto& args, Done done) { holdOrRelease(args, true, std::move(done)); }};
  commands_["up"] = {"up X Y [MODS]", "let the held left button go at a global point, holding MODS",
                     [this](const auto& args, Done done) { holdOrRelease(args, false, std::move(done)); }};
  commands_["scroll"] = {"scroll DX DY",
                         "turn the wheel at the pointer by DX, DY points (positive DY toward the top)",
                         [this](const auto& args, Done done) {
                           // Empty for text that is not a number and for one beyond the limit
                           // either way: -100000 passes, -100001 does not. A NaN would be refused
                           // too, since its comparison is false.
                           const auto within = [](const std::string& text) -> std::optional<double> {
                             const auto value = number(text);
                             return value && std::abs(*value) <= kLongestScroll ? value : std::nullopt;
                           };
                           const auto x = args.size() == 3 ? within(args[1]) : std::nullopt;
                           const auto y = args.size() == 3 ? within(args[2]) : std::nullopt;
                           if (!x || !y) {
                             say("usage: scroll DX DY (points from -100000 to 100000)");
                             done();
                             return;
                           }
                           // The command takes no point of its own, so the wheel turns wherever
                           // earlier commands have left the pointer.
                           const platform::Point at = sim::Desktop::shared().pointer();
                           // The vertical amount goes first in this call, so the typed DX and DY
                           // change places here.
                           sim::Driver().postScroll(at, *y, *x);
                           say("scrolled " + args[1] + "," + args[2]);
                           done();
                         }};
  commands_["launch"] = {"launch NAME N [agent|background] [menus=A,B,...]",
                         "start an application with N status items: an ordinary one, an agent (LSUIElement) or a "
                         "background-only one, with the menus it shows after its application menu",
                         [this](const auto& args, Done done) {
                           const std::string usage =
                               "usage: launch NAME N [agent|background] [menus=A,B,...] (N from 0 to 200)";
                           if (args.size() < 3 || args.size() > 5) {
                             say(usage);
                             done();
                             return;
                           }
                           const auto count = wholeNumber(args[2], kMostItems);
                           if (!count) {
                             say(notWhole("launch", "N", "from 0 to " + std::to_string(kMostItems), args[2]));
                             done();
                             return;
                           }
                           sim::Driver::LaunchOptions options;
                           // The words after N may come in either order. One that is not
                           // understood ends the command inside the loop, before launchApp is
                           // reached, so nothing starts with only part of its options.
                           for (std::size_t i = 3; i < args.size(); ++i) {
                             const std::string& option = args[i];
                             if (option == "agent") {
                               options.role = sim::BundleRole::agent;
                             } else if (option == "background") {
                               options.role = sim::BundleRole::backgroundOnly;
                             } else if (option.starts_with("menus=") && options.menus.empty()) {
                               // 6 is the length of "menus=". Empty titles are left out, so
                               // `menus=File,,Edit` gives File and Edit. Once one such word has
                               // given a title, a second one fails the test above and leads to the
                               // usage line.
                               std::stringstream titles(option.substr(6));
                               for (std::string title; std::getline(titles, title, ',');) {
                                 if (!title.empty()) options.menus.push_back(title);
                               }
                             } else {
                               say(usage);
                               done();
                               return;
                             }
                           }
                           const pid_t pid =
                               sim::Driver().launchApp(args[1], static_cast<int>(*count), {}, options);
                           // The printed number is the one `ax` takes.
                           say("launched " + args[1] + " as " + std::to_string(pid));
                           done();
                         }};
  commands_["ax"] = {"ax PID", "list an application's Accessibility elements", [this](const auto& args, Done done) {
                       const auto pid = args.size() == 2 ? wholeNumber(args[1], kMostPid) : std::nullopt;
                       // Tested before the number, although both are known by now, so that args[1]
                       // is quoted further down only if it was typed.
                       if (args.size() != 2) {
                         say("usage: ax PID");
                       } else if (!pid) {
                         say(notWhole("ax", "PID", "from 0 to " + std::to_string(kMostPid), args[1]));
                       } else {
                         for (const auto& line : AXDump::lines(static_cast<pid_t>(*pid))) say(line);
                       }
                       done();
                     }};
  commands_["trust"] = {"trust on|off", "grant or withdraw the Accessibility permission",
                        [this](const auto& args, Done done) {
                          if (args.size() != 2 || (args[1] != "on" && args[1] != "off")) {
                            say("usage: trust on|off");
                          } else {
                            sim::Driver().setAccessibilityTrusted(args[1] == "on");
                            say(args[1] == "on" ? "trusted for Accessibility" : "no longer trusted for Accessibility");
                          }
                          done();
                        }};
  commands_["notch"] = {"notch DISPLAY WIDTH HEIGHT",
                        "give a display a notch WIDTH points wide and a bar HEIGHT points tall (WIDTH 0: none)",
                        [this](const auto& args, Done done) {
                          if (args.size() != 4) {
                            say("usage: notch DISPLAY WIDTH HEIGHT");
                            done();
                            return;
                          }
                          // All three words are parsed before one is judged. The chain below then
                          // names the first bad one in the order typed, and setNotch is reached
                          // only when the three are good and the display exists.
                          const auto number = wholeNumber(args[1], kMostDisplays);
                          const auto width = points(args[2], 10000);
                          // Only the upper limit is given here. 0 is a good WIDTH but not a good
                          // HEIGHT, so the chain below tests for heights under 1 itself.
                          const auto height = points(args[3], 100);
                          if (!number) {
                            say(notWhole("notch", "DISPLAY", "from 1 to " + std::to_string(kMostDisplays), args[1]));
                          } else if (!width) {
                            say("notch: WIDTH must be a number of points from 0 to 10000, not \"" + args[2] + "\"");
                          } else if (!height || *height < 1) {
                            say("notch: HEIGHT must be a number of points from 1 to 100, not \"" + args[3] + "\"");
                          } else if (!sim::Driver().display(static_cast<std::uint32_t>(*number))) {
                            say("notch: no display " + args[1] + " (see screens)");
                          } else {
                            sim::Driver().setNotch(static_cast<std::uint32_t>(*number), *width, *height);
                            say("display " + args[1] +
                                (*width > 0 ? " has a notch " + args[2] + " points wide" : " has no notch"));
                          }
                          done();
                        }};
  commands_["wallpaper"] = {"wallpaper DISPLAY colour NAME | image FILE.png PLACEMENT",
                            "show a system colour or a PNG (Crop, SizeToFit, FillScreen, Centered, Tile) on a display",
                            [this](const auto& args, Done done) {
                              const auto number = args.size() >= 2 ? wholeNumber(args[1], kMostDisplays) : std::nullopt;
                              if (args.size() < 4) {
                                say("usage: wallpaper DISPLAY colour NAME | wallpaper DISPLAY image FILE.png PLACEMENT");
                                done();
                                return;
                              }
                              if (!number) {
                                say(notWhole("wallpaper", "DISPLAY", "from 1 to " + std::to_string(kMostDisplays), args[1]));
                                done();
                                return;
                              }
                              // Comes before the rest of the words is read, so an unknown display
                              // is reported ahead of a wrong colour or placement.
                              if (!sim::Driver().display(static_cast<std::uint32_t>(*number))) {
                                say("wallpaper: no display " + args[1] + " (see screens)");
                                done();
                                return;
                              }
                              auto wallpaper = wallpaperFrom(args);
                              if (!wallpaper) {
                                say(wallpaper.error());
                              } else if (auto shown = sim::Driver().setWallpaper(static_cast<std::uint32_t>(*number),
                                                                                   std::move(*wallpaper));
                                         !shown) {
                                // The driver may still refuse a wallpaper whose words were all in
                                // order; its own text then says why.
                                say("wallpaper: " + shown.error());
                              } else {
                                // args[3] is the colour's name in one form and the file as typed
                                // in the other, so one line serves both.
                                say("display " + args[1] + " shows " + args[3]);
                              }
                              done();
                            }};
  commands_["dark"] = {"dark on|off", "switch the system to the dark appearance or back", [this](const auto& args, Done done) {
                         const auto on = args.size() == 2 ? onOff(args[1]) : std::nullopt;
                         if (!on) {
                           say("usage: dark on|off");
                         } else {
                           sim::Driver().setDarkMode(*on);
                           say(*on ? "dark appearance" : "light appearance");
                         }
                         done();
                       }};
  commands_["accent"] = {"accent blue|purple|pink|red|orange|yellow|green|graphite",
                         "pick another system accent colour while the program runs", [this](const auto& args, Done done) {
                           using platform::NamedColor;
                           // Built once, on the first use of the command. `graphite` is the one
                           // name that differs from its colour: it stands for systemGray.
                           static const std::map<std::string, NamedColor> kAccents = {
                               {"blue", NamedColor::systemBlue},     {"purple", NamedColor::systemPurple},
                               {"pink", NamedColor::systemPink},     {"red", NamedColor::systemRed},
                               {"orange", NamedColor::systemOrange}, {"yellow", NamedColor::systemYellow},
                               {"green", NamedColor::systemGreen},   {"graphite", NamedColor::systemGray}};
                           const auto found = args.size() == 2 ? kAccents.find(args[1]) : kAccents.end();
                           if (found == kAccents.end()) {
                             say("usage: accent blue|purple|pink|red|orange|yellow|green|graphite");
                           } else {
                             // Resolved for the light appearance whatever the system shows now, so
                             // `accent blue` hands over the same colour before and after `dark
                             // on`.
                             sim::Driver().setAccentColor(platform::Appearance::resolve(found->second, platform::AppearanceName::aqua));
                             say("accent colour " + args[1]);
                           }
                           done();
                         }};
  commands_["options"] = {"options reduce|contrast on|off", "switch Reduce Transparency or Increase Contrast",
                          [this](const auto& args, Done done) {
                            const auto on = args.size() == 3 ? onOff(args[2]) : std::nullopt;
                            // A value in `on` means that there were three words, so args[1] can be
                            // read once the first test has passed.
                            if (!on || (args[1] != "reduce" && args[1] != "contrast")) {
                              say("usage: options reduce|contrast on|off");
                            } else if (args[1] == "reduce") {
                              sim::Driver().setReduceTransparency(*on);
                              say(std::string("Reduce Transparency ") + (*on ? "on" : "off"));
                            } else {
                              sim::Driver().setIncreaseContrast(*on);
                              say(std::string("Increase Contrast ") + (*on ? "on" : "off"));
                            }
                            done();
                          }};
  commands_["battery"] = {"battery PERCENT|none", "give the machine an internal battery at PERCENT, or none",
                          [this](const auto& args, Done done) {
                            if (args.size() != 2) {
                              say("usage: battery PERCENT|none");
                            } else if (args[1] == "none") {
                              // No value means that there is no battery at all, which is not the
                              // same as `battery 0`, a battery that is empty.
                              sim::Driver().setBatteryPercent(std::nullopt);
                              say("no battery");
                            } else if (const auto percent = wholeNumber(args[1], 100); !percent) {
                              say(notWhole("battery", "PERCENT", "from 0 to 100 (or none)", args[1]));
                            } else {
                              sim::Driver().setBatteryPercent(static_cast<int>(*percent));
                              say("battery at " + args[1] + "%");
                            }
                            done();
                          }};
  commands_["quit"] = {"quit", "quit Quorvel", [](const auto&, Done done) {
                         // done still follows, so the command ends like the others should
                         // terminate return.
                         platform::SharedApplication::terminate();
                         done();
                       }};
  return commands_;
}

// Serves `down` and `up`, which differ only in the flag. `right` is not accepted as a word,
// because both work the left button. Refused or not, every path falls through to the one done at
// the end.
void Console::holdOrRelease(const std::vector<std::string>& args, bool down, Done done) {
  const auto press = pressFrom(args, false);
  if (!press) {
    say(press.error());
  } else if (!down && (sim::Desktop::shared().pressedMouseButtons() & 1u) == 0) {
    // Bit 0 of the mask is the left button. An `up` without it held is refused, so no release is
    // posted that has no press before it; `down` has no such test.
    say("up: the left button is not held (press it with down)");
  } else {
    // Said first, as for a click: a press may open a menu that tracks until it closes.
    say((down ? "pressed at " : "let go at ") + args[1] + "," + args[2]);
    if (down) {
      sim::Driver().postMouseDown(press->point, sim::MouseButton::left, press->modifiers);
    } else {
      sim::Driver().postMouseUp(press->point, sim::MouseButton::left, press->modifiers);
    }
  }
  done();
}

// The usage text is more than help: run() looks for a blank in it, and a usage without one makes
// it refuse words after the name. The action has to call done itself on every path, as nothing
// here does it afterwards.
void Console::addCommand(const std::string& name, std::string usage, std::string help,
                         std::function<void(const std::vector<std::string>&, Done)> action) {
  // Built in first, so the added command replaces a built-in one of the same name.
  (void)commands();
  // Replaces the whole entry, its action included. A handler must therefore not replace its own
  // command while it runs, since that would destroy the function being executed.
  commands_[name] = Command{std::move(usage), std::move(help), std::move(action)};
}

// Goes through commands(), so it also works before a first line has been run. For "dark" it gives
// "usage: dark on|off"; an unknown name gives a message of its own instead of an empty text.
std::string Console::usageLine(const std::string& name) {
  const auto& table = commands();
  const auto found = table.find(name);
  return found == table.end() ? "unknown command: " + name : "usage: " + found->second.usage;
}

// Returns a copy, which stays usable after addCommand has replaced the entry, so a caller can wrap
// a command and put the wrapper in its place. The built-in actions that hold the console's pointer
// must not be called after the console is gone. An unknown name gives an empty function; test it
// first, since calling it throws std::bad_function_call.
std::function<void(const std::vector<std::string>&, Console::Done)> Console::commandAction(const std::string& name) {
  const auto& table = commands();
  const auto found = table.find(name);
  if (found == table.end()) return {};
  return found->second.action;
}

// Either the handler gets `done`, or one of the early returns calls it here, so a blank, unknown
// or refused line ends at once and a script can go on to its next line.
void Console::run(const std::string& line, Done done) {
  const auto args = words(line);
  // The test for no words comes first, because front() needs one. A # makes a comment only at the
  // start of the first word; later in the line it goes to the handler like any other word.
  if (args.empty() || args.front().starts_with("#")) {
    done();
    return;
  }
  const auto& table = commands();
  const auto found = table.find(args.front());
  if (found == table.end()) {
    say("unknown command: " + args.front() + " (try help)");
    done();
    return;
  }
  // A command whose usage names no argument takes none: an extra word is a slip, not ignored.
  const bool takesNoWords = found->second.usage.find(' ') == std::string::npos;
  // The usage of `bar` is just "bar", so `bar 1` is refused here. `wait SECONDS` has a blank in
  // its usage, so its handler counts the words itself.
  if (takesNoWords && args.size() > 1) {
    say("usage: " + found->second.usage + " (it takes no words after it)");
    done();
    return;
  }
  // The handler may keep done beyond this call, as `wait` does, so a return from run() does not
  // mean that the command has finished; only done says so.
  found->second.action(args, std::move(done));
}
