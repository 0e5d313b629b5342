#include "tests/support/ProgramCopy.h"
#include "tests/support/TestWorld.h"

#include "platform/posix/Pty.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// A copy of the real executable with pipes on its standard streams.
class RunningCopy {
 public:
  RunningCopy(const std::string& home, const std::vector<std::string>& extraArguments) {
    const auto copy = testsupport::startProgramCopy(QUORVEL_EXECUTABLE, home, extraArguments);
    pid_ = copy.pid;
    input_ = copy.input;
    output_ = ::fdopen(copy.output, "r");
    errors_ = ::fdopen(copy.errors, "r");
  }
  ~RunningCopy() {
    if (input_ >= 0) ::close(input_);
    if (output_) ::fclose(output_);
    if (errors_) ::fclose(errors_);
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  void send(const std::string& line) { (void)!::write(input_, (line + "\n").data(), line.size() + 1); }
  void closeInput() {
    ::close(input_);
    input_ = -1;
  }
  // Block until the copy prints a line that contains `text`, or ends.
  bool waitForOutput(const std::string& text) { return waitForLine(output_, text, nullptr); }
  // The next printed line that contains `text`; empty when the copy ends first.
  std::string outputLineWith(const std::string& text) {
    char buffer[4096];
    while (::fgets(buffer, sizeof buffer, output_)) {
      if (std::string(buffer).find(text) != std::string::npos) return buffer;
    }
    return "";
  }
  bool waitForErrors(const std::string& text) { return waitForLine(errors_, text, &errorsSeen_); }
  int waitForExit() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Everything printed on standard error so far and until the copy ends.
  std::string readErrors() {
    char buffer[4096];
    while (::fgets(buffer, sizeof buffer, errors_)) errorsSeen_ += buffer;
    return errorsSeen_;
  }

 private:
  static bool waitForLine(FILE* stream, const std::string& text, std::string* seen) {
    char buffer[4096];
    while (::fgets(buffer, sizeof buffer, stream)) {
      if (seen) *seen += buffer;
      if (std::string(buffer).find(text) != std::string::npos) return true;
    }
    return false;
  }

  pid_t pid_ = 0;
  bool exited_ = false;
  int input_ = -1;
  FILE* output_ = nullptr;
  FILE* errors_ = nullptr;
  std::string errorsSeen_;
};

class ExecutableTest : public testsupport::WorldTest {};

TEST_F(ExecutableTest, SecondCopyBringsTheFirstForwardAndQuits) {
  RunningCopy first(home(), {});
  first.send("screens");
  ASSERT_TRUE(first.waitForOutput("display 1"));  // its loop runs, so it holds the lock

  RunningCopy second(home(), {});
  second.closeInput();
  EXPECT_EQ(second.waitForExit(), 0);
  EXPECT_THAT(second.readErrors(), HasSubstr("another copy holds the single-instance lock - quitting"));

  // The request to come forward arrives by signal; wait for it before asking the copy to quit.
  EXPECT_TRUE(first.waitForErrors("brought to the front by another copy"));
  first.send("quit");
  EXPECT_EQ(first.waitForExit(), 0);
  EXPECT_THAT(first.readErrors(), HasSubstr("LAUNCH pid"));
}

TEST_F(ExecutableTest, ScriptRunsCommandsAndWritesASnapshot) {
  const std::string script = writeFile("script.txt", "screens\nshot " + home() + "/desk.png\nquit\n");
  RunningCopy copy(home(), {"--script", script});
  EXPECT_TRUE(copy.waitForOutput("display 1"));
  EXPECT_EQ(copy.waitForExit(), 0);
  const std::string png = readFile(home() + "/desk.png");
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

// Counts, display indexes and process ids take plain whole numbers; anything else is
// refused with a line that names the argument, and nothing happens.
TEST_F(ExecutableTest, ConsoleTakesOnlyWholeNumbers) {
  struct Case {
    std::string command;
    std::string answer;
  };
  const std::string png = home() + "/bad.png";
  const std::vector<Case> cases = {
      {"launch Drawer 2.5", "launch: N must be a whole number from 0 to 200, not \"2.5\""},
      {"launch Drawer 1e2", "launch: N must be a whole number from 0 to 200, not \"1e2\""},
      {"launch Drawer -1", "launch: N must be a whole number from 0 to 200, not \"-1\""},
      {"launch Drawer +3", "launch: N must be a whole number from 0 to 200, not \"+3\""},
      {"launch Drawer 201", "launch: N must be a whole number from 0 to 200, not \"201\""},
      {"launch Drawer 99999999999999999999999", "not \"99999999999999999999999\""},
      {"launch Drawer", "usage: launch NAME N"},
      {"shot " + png + " 1.5", "shot: DISPLAY must be a whole number (0 for the first display), not \"1.5\""},
      {"shot " + png + " 1e30", "not \"1e30\""},
      {"shot " + png + " 0x1", "not \"0x1\""},
      {"shot " + png + " 1", "could not write " + png + ": no display 1"},
      {"ax 12.0", "ax: PID must be a whole number from 0 to 2147483647, not \"12.0\""},
      {"ax -5", "not \"-5\""},
      {"ax 4294967296", "not \"4294967296\""},
      {"ax", "usage: ax PID"},
      {"launch Drawer 3", "launched Drawer as"},
      {"shot " + home() + "/good.png 0", "wrote " + home() + "/good.png"},
  };
  std::string script;
  for (const Case& c : cases) script += c.command + "\n";
  RunningCopy copy(home(), {"--script", writeFile("numbers.txt", script + "quit\n")});
  // Answers come in order, so each is looked for after the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_TRUE(copy.waitForOutput(c.answer));
  }
  EXPECT_EQ(copy.waitForExit(), 0);
  EXPECT_EQ(::access(png.c_str(), F_OK), -1);
  EXPECT_EQ(::access((home() + "/good.png").c_str(), F_OK), 0);
}

// Out-of-range numbers, extra words and bad sub-verbs are refused with a line that says what
// the command takes; nothing is clamped or ignored in silence.
TEST_F(ExecutableTest, ConsoleRefusesWhatItCannotDo) {
  struct Case {
    std::string command;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"wait 99999999999", "wait: SECONDS must be a number from 0 to 3600, not \"99999999999\""},
      {"wait 3601", "not \"3601\""},
      {"spacing 999", "spacing: N must be a whole number from 2 to 30, not \"999\""},
      {"spacing -4", "spacing: N must be a whole number from 2 to 30, not \"-4\""},
      {"spacing 1", "not \"1\""},
      {"mail count -5", "mail count: N must be a whole number from 0 to 1000000, not \"-5\""},
      {"click 99999999 99999999", "click: 99999999,99999999 is off every display (see screens)"},
      {"click 1440 10", "click: 1440,10 is off every display"},
      {"click a b", "click: X and Y must be numbers of points"},
      {"hide extra", "usage: hide (it takes no words after it)"},
      {"quit now", "usage: quit (it takes no words after it)"},
      {"wallpaper 9 colour red", "wallpaper: no display 9 (see screens)"},
      {"panel bogus", "usage: panel rows|hub|apps|folders [FILE.png]"},
      {"usage bogus", "history|subscription"},
      {"display bogus", "usage: display add W H [X Y] | display remove N | display move N X Y"},
      {"overlay bogus", "usage: overlay X Y W H | overlay N LAYER"},
      {"launch Helper 1 daemon", "usage: launch NAME N [agent|background] [menus=A,B,...] (N from 0 to 200)"},
      {"launch Helper 1 agent menus=A menus=B", "usage: launch NAME N [agent|background]"},
      {"launch Helper 1 agent", "launched Helper as"},
      {"bar", "  menus  "},
      {"spacing 8", "spacing 8"},
  };
  std::string script;
  for (const Case& c : cases) script += c.command + "\n";
  RunningCopy copy(home(), {"--script", writeFile("refusals.txt", script + "quit\n")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_TRUE(copy.waitForOutput(c.answer));
  }
  EXPECT_EQ(copy.waitForExit(), 0);
}

// The hide commands each say what became of the other applications' icons. On a display
// without a notch and without Screen Recording, the hide is refused with the notice that
// asks for it; the hot key does nothing while no hide is armed.
TEST_F(ExecutableTest, ManagerCommandsSayWhatHappened) {
  const std::string script = writeFile("hide.txt", "trust on\nlaunch Busy 3\nhide\nreveal\nhotkey\nwake\nshowall\nquit\n");
  RunningCopy copy(home(), {"--macos", "27", "--script", script});
  for (const char* answer : {"hide: refused - Screen Recording Needed", "reveal: shown",
                             "hotkey: no hot key registered, toggled - shown", "wake: woke - shown",
                             "showall: shown, hide disarmed"}) {
    SCOPED_TRACE(answer);
    EXPECT_TRUE(copy.waitForOutput(answer));
  }
  EXPECT_EQ(copy.waitForExit(), 0);
}

// With the hide hot key switched on and a hide armed, `hotkey` presses the registered key,
// which hides and shows in turn under the plain cover of a notched display.
TEST_F(ExecutableTest, HotKeyCommandPressesTheRegisteredKey) {
  writeFile("Library/Preferences/com.ovtek.Quorvel.json",
            "{\"settings.declutterHotkeyEnabled\": true, \"dodirer.dropdown.armed\": true}\n");
  const std::string script =
      writeFile("hotkey.txt", "trust on\nnotch 1 180 33\nlaunch Busy 3\nwait 2\nhotkey\nhotkey\nquit\n");
  RunningCopy copy(home(), {"--macos", "27", "--script", script});
  // The armed hide is restored at launch, so the first press reveals and the second hides.
  EXPECT_TRUE(copy.waitForOutput("hotkey: pressed - shown"));
  EXPECT_TRUE(copy.waitForOutput("hotkey: pressed - hidden"));
  EXPECT_EQ(copy.waitForExit(), 0);
}

// `panel rows` clicks the chevron and lists what its own rows panel shows, hidden applications
// included, and pictures it; in another hidden-icons style it says so and clicks nothing.
TEST_F(ExecutableTest, PanelRowsOpensTheChevronsRowsPanel) {
  const std::string png = home() + "/rows.png";
  const std::string script = writeFile(
      "rows.txt", "trust on\nlaunch Busy 2\nwait 1\nhide\npanel rows " + png +
                      "\nkey escape\nstyle floating\npanel rows\nrows\nquit\n");
  RunningCopy copy(home(), {"--script", script});
  for (const char* answer : {"rows panel at", "Hide Left Of", "Busy - ", "Show All Icons", "Quit Quorvel",
                             "wrote ", "hidden icons show as floating, not as rows",
                             "nothing is open under the chevron"}) {
    SCOPED_TRACE(answer);
    EXPECT_TRUE(copy.waitForOutput(answer));
  }
  EXPECT_EQ(copy.waitForExit(), 0);
  EXPECT_EQ(readFile(png).substr(1, 3), "PNG");
}

// Under the packed cover the chevron is clicked where the cover draws it, not at the real
// button's place, which the cover hands to whatever icon it draws there.
TEST_F(ExecutableTest, PanelRowsClicksTheChevronWhereThePackedCoverDrawsIt) {
  const std::string script = writeFile(
      "packed.txt", "trust on\nrecording on\nlaunch Busy 2\nwait 1\nhide\nwait 1\nanchors\npanel rows\nquit\n");
  RunningCopy copy(home(), {"--macos", "27", "--script", script});
  for (const char* answer : {"hide: hidden", " drawn at ", "rows panel at", "Hide Icons", "Busy - "}) {
    SCOPED_TRACE(answer);
    EXPECT_TRUE(copy.waitForOutput(answer));
  }
  EXPECT_EQ(copy.waitForExit(), 0);
}

// `panel hub` says when nothing is folded into the hub, and otherwise clicks the hub item and
// lists the features folded into it.
TEST_F(ExecutableTest, PanelHubListsTheFoldedFeatures) {
  writeFile("Library/Preferences/com.ovtek.Quorvel.json",
            "{\"settings.clipboardInHub\": true, \"settings.notesInHub\": true}\n");
  RunningCopy copy(home(), {"--script", writeFile("hub.txt", "wait 1\npanel hub\nquit\n")});
  for (const char* answer : {"hub panel at", "Search", "Clipboard", "Notes", "Settings", "Quit Quorvel"}) {
    SCOPED_TRACE(answer);
    EXPECT_TRUE(copy.waitForOutput(answer));
  }
  EXPECT_EQ(copy.waitForExit(), 0);
}

// The open verbs mean the same in every feature: `popover` and `panel` open the feature's popover
// or panel as a click on its item does when it is closed, leave an open one open, and say what
// shows.
// `mail compose` says what it opened: with no account signed in, the web page.
TEST_F(ExecutableTest, PopoverVerbsOpenTheirPopoverAndComposeSaysWhatOpened) {
  const std::string script = writeFile(
      "popovers.txt",
      "notes seed\nwait 1\nnotes popover\nnotes popover\nkey escape\nwait 0.5\nusage popover\nusage popover\n"
      "usage click\nmail compose\npanel apps\npanel apps\nkey escape\nwait 0.5\npanel folders\npanel folders\n"
      "key escape\nwait 0.5\nclipboard panel\nclipboard panel\nquit\n");
  RunningCopy copy(home(), {"--script", script});
  for (const char* answer : {"notes popover at", "notes popover at", "usage: popover shown", "usage: popover shown",
                             "usage: popover closed",
                             "mail compose: no account to send from, so the web compose page opened in the browser",
                             "Apps panel at", "Apps panel at", "Folders panel at", "Folders panel at",
                             "clipboard panel at", "clipboard panel at"}) {
    SCOPED_TRACE(answer);
    EXPECT_TRUE(copy.waitForOutput(answer));
  }
  EXPECT_EQ(copy.waitForExit(), 0);
}

// A browser's redirect reaches the console's listener; what it prints says a code came and
// never shows the code itself.
TEST_F(ExecutableTest, OAuthListenSaysACodeCameWithoutPrintingIt) {
  RunningCopy copy(home(), {});
  copy.send("oauth listen s1");
  const std::string listening = copy.outputLineWith("listening on ");
  ASSERT_FALSE(listening.empty());
  const int port = std::stoi(listening.substr(listening.find("listening on ") + 13));
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(socket, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string request = "GET /?code=SECRETCODE42&state=s1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  ASSERT_EQ(::write(socket, request.data(), request.size()), static_cast<ssize_t>(request.size()));
  const std::string answer = copy.outputLineWith("oauth: ");
  ::close(socket);
  EXPECT_THAT(answer, HasSubstr("oauth: code received (12 characters)"));
  EXPECT_THAT(answer, Not(HasSubstr("SECRETCODE42")));
  copy.send("quit");
  EXPECT_EQ(copy.waitForExit(), 0);
}

// The sample notes are read through the bridge, Notes opening hidden on the way; once the
// permission is refused a list read says so.
TEST_F(ExecutableTest, NotesCommandsListThroughTheBridge) {
  const std::string script =
      writeFile("notes.txt", "notes seed\nnotes list\nnotes access deny\nnotes list\nquit\n");
  RunningCopy copy(home(), {"--script", script});
  for (const char* answer : {"notes: 4 sample notes in Notes; Automation granted", "Groceries — eggs, milk and bread",
                             "Trip plans — Flights booked for Friday", "[locked] Door codes", "notes access: deny",
                             "denied"}) {
    SCOPED_TRACE(answer);
    EXPECT_TRUE(copy.waitForOutput(answer));
  }
  EXPECT_EQ(copy.waitForExit(), 0);
}

// At a terminal the prompt keeps the screen: the system log's lines go to the log file.
TEST_F(ExecutableTest, InteractiveConsoleKeepsTheSystemLogOffTheTerminal) {
  auto pty = posix::Pty::spawn(posix::Pty::Options{
      QUORVEL_EXECUTABLE, {"--home", home()}, {{"HOME", home()}, {"TMPDIR", home()}, {"TZ", "UTC"}}, home()});
  ASSERT_TRUE(pty.has_value()) << pty.error();
  std::string screen;
  const auto readUntil = [&](const std::string& text) {
    for (int turn = 0; turn < 200 && screen.find(text) == std::string::npos; ++turn) {
      if (auto bytes = pty->read(0.1)) screen += *bytes;
    }
    return screen.find(text) != std::string::npos;
  };
  ASSERT_TRUE(readUntil("quorvel> "));
  ASSERT_TRUE(pty->write("screens\n"));
  ASSERT_TRUE(readUntil("display 1"));
  ASSERT_TRUE(pty->write("quit\n"));
  EXPECT_TRUE(pty->waitForExit(20));
  EXPECT_THAT(screen, HasSubstr("The system log is written to " + home() + "/Library/Logs/Quorvel.log"));
  EXPECT_THAT(screen, Not(HasSubstr("LAUNCH pid")));
  EXPECT_THAT(readFile(home() + "/Library/Logs/Quorvel.log"), HasSubstr("LAUNCH pid"));
}

// A slip on the command line is refused with the usage and exit status 2, before anything
// starts: an unknown option, an option without its value, a home that is not a folder.
TEST_F(ExecutableTest, CommandLineSlipsPrintTheUsageAndExitTwo) {
  struct Case {
    std::vector<std::string> arguments;  // after "--home HOME"
    std::string error;
  };
  const std::string file = writeFile("plain.txt", "not a folder\n");
  const std::vector<Case> cases = {
      {{"--bogus"}, "quorvel: unknown option \"--bogus\""},
      {{"stray"}, "quorvel: unknown option \"stray\""},
      {{"--home"}, "quorvel: --home needs a value"},
      {{"--script"}, "quorvel: --script needs a value"},
      {{"--macos"}, "quorvel: --macos needs a value"},
      {{"--home", home() + "/no-such-folder"}, "quorvel: --home: no folder " + home() + "/no-such-folder"},
      {{"--home", file}, "quorvel: --home: " + file + " is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    RunningCopy copy(home(), c.arguments);
    copy.closeInput();
    EXPECT_EQ(copy.waitForExit(), 2);
    const std::string errors = copy.readErrors();
    EXPECT_THAT(errors, HasSubstr(c.error));
    EXPECT_THAT(errors, HasSubstr("usage: quorvel [--home DIR] [--script FILE]"));
  }
  EXPECT_EQ(::access((home() + "/no-such-folder").c_str(), F_OK), -1) << "a missing home is not made";
}

// The hand's inputs: a press held and let go, keys held with a click, the wheel; and the
// refusals that say what each takes. A picture is written only as PNG.
TEST_F(ExecutableTest, ConsolePressesHoldsAndScrollsAsAHandWould) {
  struct Case {
    std::string command;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"up 300 300", "up: the left button is not held (press it with down)"},
      {"down 300 300", "pressed at 300,300"},
      {"move 320 310", "pointer at 320,310"},
      {"up 320 310", "let go at 320,310"},
      {"click 300 300 cmd+shift", "clicked at 300,300"},
      {"click 300 300 right opt", "right-clicked at 300,300"},
      {"click 300 300 hyper", "click: MODS must be cmd, shift, opt or ctrl joined by +, not \"hyper\""},
      {"down 300 300 cmd+", "down: MODS must be cmd, shift, opt or ctrl joined by +, not \"cmd+\""},
      {"down 300", "usage: down X Y [MODS]"},
      {"up 99999 5", "up: 99999,5 is off every display (see screens)"},
      {"scroll 0 -40", "scrolled 0,-40"},
      {"scroll down", "usage: scroll DX DY"},
      {"scroll 0 1e9", "usage: scroll DX DY"},
      {"shot " + home() + "/desk.jpg", "shot: pictures are written as PNG: name the file FILE.png, not " + home() + "/desk.jpg"},
      {"shot " + home() + "/desk.PNG", "wrote " + home() + "/desk.PNG"},
  };
  std::string script;
  for (const Case& c : cases) script += c.command + "\n";
  RunningCopy copy(home(), {"--script", writeFile("hand.txt", script + "quit\n")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_TRUE(copy.waitForOutput(c.answer));
  }
  EXPECT_EQ(copy.waitForExit(), 0);
  EXPECT_EQ(::access((home() + "/desk.jpg").c_str(), F_OK), -1);
}

// A left click on a pop-up opens its menu and the console goes on reading: the next commands
// reach the open menu, a click on a row or keys pick from it, and the script ends as usual.
// (The welcome's "Not Now" at 720,699; in the Clipboard pane the Size pop-up sits at 1016,708,
// its menu opening with the shown choice lit over it: "No Limit" there, "500 MB" at 1017,773.
// Opened again, "500 MB" is lit, and Down takes the one after it.)
TEST_F(ExecutableTest, APopUpOpenedByAClickTakesThePickThatFollows) {
  const std::string open = home() + "/open.png";
  const std::string script = writeFile(
      "popup.txt", "click 720 699\nwait 0.5\nsettings clipboard\nclick 1016 708\nshot " + open +
                       "\nclick 1017 773\nwait 0.3\nsettings clipboard\nclick 1016 708\nkey down\nkey return\n"
                       "wait 0.3\nsettings clipboard\nquit\n");
  RunningCopy copy(home(), {"--script", script});
  for (const std::string& answer : std::vector<std::string>{"clicked at 1016,708", "wrote " + open, "clicked at 1017,773", "Size:  [500 MB",
                                   "clicked at 1016,708", "Size:  [1 GB"}) {
    SCOPED_TRACE(answer);
    EXPECT_TRUE(copy.waitForOutput(answer));
  }
  EXPECT_EQ(copy.waitForExit(), 0);
  EXPECT_EQ(readFile(open).substr(1, 3), "PNG");
}

// `controls` tells where the shown windows' controls are, so a user's clicks can be aimed: on a
// first start the welcome card is the key window, with "Not Now" where the tour clicks it
// (720,700, under "Tidy My Menu Bar" at about 720,673); a click on the point it gives presses
// that button, and the card moves on.
TEST_F(ExecutableTest, ControlsTellsWhereAClickReachesEachButton) {
  RunningCopy copy(home(), {});
  // `screens` after each listing marks where it ends.
  const auto listing = [&copy] {
    copy.send("wait 1");
    copy.send("controls");
    copy.send("screens");
    std::vector<std::string> lines;
    for (std::string line = copy.outputLineWith(""); !line.empty() && line.find("display 1") == std::string::npos;
         line = copy.outputLineWith("")) {
      lines.push_back(line);
    }
    return lines;
  };
  const auto lineWith = [](const std::vector<std::string>& lines, const std::string& text) {
    const auto found = std::ranges::find_if(lines, [&text](const std::string& line) { return line.contains(text); });
    return found == lines.end() ? std::string() : *found;
  };
  const auto pointOf = [](const std::string& line) {
    double x = 0;
    double y = 0;
    EXPECT_EQ(std::sscanf(line.c_str(), " %lf,%lf", &x, &y), 2) << line;
    return std::pair{x, y};
  };

  const auto first = listing();
  EXPECT_THAT(lineWith(first, "\"Welcome To Quorvel\""), HasSubstr("(key)"));
  const auto [tidyX, tidyY] = pointOf(lineWith(first, "\"Tidy My Menu Bar\""));
  const auto [x, y] = pointOf(lineWith(first, "\"Not Now\""));
  EXPECT_NEAR(tidyX, 720, 3);
  EXPECT_NEAR(tidyY, 673, 3);
  EXPECT_NEAR(x, 720, 3);
  EXPECT_NEAR(y, 700, 3);

  copy.send("click " + std::to_string(std::lround(x)) + " " + std::to_string(std::lround(y)));
  const auto after = listing();
  EXPECT_FALSE(lineWith(after, "\"Welcome To Quorvel\"").empty());
  EXPECT_TRUE(lineWith(after, "\"Tidy My Menu Bar\"").empty());
  copy.send("quit");
  EXPECT_EQ(copy.waitForExit(), 0);
}

}  // namespace
