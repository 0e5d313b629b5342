#include "tests/mail/live/LiveMailTest.h"

#include "mail/controller/send/OutboxStore.h"
#include "mail/message/Base64URL.h"
#include "platform/Base64.h"
#include "platform/Files.h"
#include "tests/mail/live/TcpProxy.h"
#include "tests/support/ProgramCopy.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The real program in the test's home, driven through its console on standard input; what it
// logs goes to a file, so a full pipe never stops it.
class RunningProgram {
 public:
  explicit RunningProgram(const std::string& home) {
    // QUORVEL_CRASH_PROGRAM runs the same attacks on another build, an earlier one say.
    const char* other = std::getenv("QUORVEL_CRASH_PROGRAM");
    const auto copy = testsupport::startProgramCopy(other ? other : QUORVEL_EXECUTABLE, home, {},
                                                    home + "/program-" + std::to_string(++started_) + ".log");
    pid_ = copy.pid;
    input_ = copy.input;
    output_ = copy.output;
  }
  ~RunningProgram() {
    kill();
    if (input_ >= 0) ::close(input_);
    if (output_ >= 0) ::close(output_);
  }

  void send(const std::string& line) { (void)!::write(input_, (line + "\n").data(), line.size() + 1); }
  // The first printed line holding `text` within `seconds`; empty when none came.
  std::string waitForLine(const std::string& text, double seconds = 30) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        if (line.find(text) != std::string::npos) return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return "";
      pollfd ready{output_, POLLIN, 0};
      if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      const ssize_t got = ::read(output_, chunk, sizeof chunk);
      if (got <= 0) return "";
      pending_.append(chunk, static_cast<std::size_t>(got));
    }
  }
  // Waits at most `seconds` for the program to end by itself; answers whether it did.
  bool waitForExit(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        return true;
      }
      ::poll(nullptr, 0, 5);
    }
    return false;
  }
  // The program's peak resident memory so far.
  double peakMegabytes() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024;
    }
    return 0;
  }
  // As a crash: no chance to save or send anything.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  static inline int started_ = 0;
  pid_t pid_ = 0;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;
};

class UndoSendCrashTest : public livemail::LiveMailTest {
 protected:
  // The servers as the program sees them, its IMAP through `proxy`.
  std::string proxiedServers(const livemail::TcpProxy& proxy) {
    std::ifstream file(QUORVEL_MAIL_SERVERS);
    auto json = nlohmann::json::parse(file);
    json["imaps"] = proxy.port();
    const std::string path = home() + "/servers.json";
    std::ofstream(path) << json.dump();
    return path;
  }
  // QUIT commands the SMTP server has seen: a client says it right after its message was taken.
  int smtpQuits() const {
    int quits = 0;
    for (const auto& entry : std::filesystem::directory_iterator(servers.smtpOutbox)) {
      quits += entry.path().extension() == ".quit";
    }
    return quits;
  }
  // Messages the running program's outbox still keeps, read without a store of the test's own.
  static int recordsLeft() {
    int records = 0;
    std::error_code missing;
    for (const auto& entry : std::filesystem::directory_iterator(mail::OutboxStore::folderURL(), missing)) {
      records += entry.path().extension() == ".json";
    }
    return records;
  }
  int deliveredWithSubject(const std::string& subject) const {
    const auto sent = delivered();
    return static_cast<int>(std::ranges::count_if(sent, [&](const livemail::Delivered& message) {
      return message.data.find("\r\nSubject: " + subject + "\r\n") != std::string::npos;
    }));
  }
};

// Messages the user sent are held for the undo delay; the program is killed before it ends.
// Each is on disk from the moment Send was pressed, and the next start sends every one, once,
// reading them one at a time. QUORVEL_OUTBOX_MEGABYTES sets the attachments' size (1 MB here;
// the hold benchmark and tools/bench/outbox-start-memory.sh take the large ones).
TEST_F(UndoSendCrashTest, MessagesHeldWhenTheProgramIsKilledAreSentAtTheNextStart) {
  clearDelivered();
  const char* size = std::getenv("QUORVEL_OUTBOX_MEGABYTES");
  const std::size_t megabytes = size ? std::strtoul(size, nullptr, 10) : 1;
  const std::string attachment = home() + "/attachment.bin";
  {
    std::string bytes(megabytes * 1000 * 1000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    std::ofstream(attachment, std::ios::binary) << bytes;
  }
  // A long hold, so that every message is still held at the kill whatever its size.
  std::filesystem::create_directories(home() + "/Library/Preferences");
  std::ofstream(home() + "/Library/Preferences/com.ovtek.Quorvel.json") << R"({"settings.gmailUndoSendSeconds": 600})";
  const std::vector<std::string> subjects = {"Crash one", "Crash two", "Crash three", "Crash four", "Crash five", "Crash six"};
  {
    RunningProgram program(home());
    program.send("mail servers " + std::string(QUORVEL_MAIL_SERVERS));
    ASSERT_NE(program.waitForLine("mail servers:"), "");
    program.send("mail signin icloud alice@localhost secret");
    ASSERT_NE(program.waitForLine("added ("), "") << "signed in";
    for (const auto& subject : subjects) {
      program.send("mail compose --attach " + attachment + " bob@example.com " + subject);
      ASSERT_EQ(program.waitForLine("mail compose:", 60), "mail compose: accepted");
    }
    program.kill();
  }
  EXPECT_TRUE(delivered().empty()) << "nothing went out before the kill";
  EXPECT_EQ(mail::OutboxStore().loaded().holds.size(), subjects.size());

  RunningProgram again(home());
  again.send("mail servers " + std::string(QUORVEL_MAIL_SERVERS));
  ASSERT_NE(again.waitForLine("mail servers:"), "");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while ((delivered().size() < subjects.size() || recordsLeft() > 0) && std::chrono::steady_clock::now() < deadline) {
    ::poll(nullptr, 0, 100);
  }
  const auto sent = delivered();
  ASSERT_EQ(sent.size(), subjects.size());
  for (const auto& subject : subjects) {
    const auto count = std::ranges::count_if(sent, [&](const livemail::Delivered& message) {
      return message.data.find("\r\nSubject: " + subject + "\r\n") != std::string::npos;
    });
    EXPECT_EQ(count, 1) << subject;
  }
  std::printf("six held messages of %zu MB delivered at start: peak %.0f MB\n", megabytes, again.peakMegabytes());
  // Delivered, so nothing is left to send a second time.
  again.kill();
  const auto left = mail::OutboxStore().loaded();
  EXPECT_TRUE(left.holds.empty() && left.outbox.empty());
}

}  // namespace

namespace {

// A message the server has taken is never sent again, whatever ends the program: a kill or a
// Quit the moment the server took it (at the client's next word, its QUIT), or while its copy
// goes up to Sent (the IMAP link stalled). Each arrives once and is filed in Sent once the
// program runs again; nothing stays behind.
TEST_F(UndoSendCrashTest, AMessageTheServerTookIsNeverSentAgainAndReachesSent) {
  enum class Moment { accepted, sentUpload };
  enum class End { kill, quit };
  struct Case {
    std::size_t bytes;
    Moment moment;
    End end;
  };
  const std::vector<Case> cases = {
      {10 * 1024, Moment::accepted, End::kill},         {10 * 1024, Moment::accepted, End::quit},
      {10 * 1024, Moment::sentUpload, End::kill},       {10 * 1024, Moment::sentUpload, End::quit},
      {20 * 1024 * 1024, Moment::accepted, End::kill},  {20 * 1024 * 1024, Moment::accepted, End::quit},
      {20 * 1024 * 1024, Moment::sentUpload, End::kill},
      // A Quit during a stalled upload goes on at its limit whatever the size: once is enough.
  };
  livemail::TcpProxy proxy(servers.imaps);
  const std::string where = proxiedServers(proxy);
  const std::string user = "alice@localhost";
  bool signedIn = false;
  int number = 0;
  for (const auto& c : cases) {
    const std::string subject = "Taken " + std::to_string(++number);
    SCOPED_TRACE(subject + ", " + std::to_string(c.bytes) + " bytes" +
                 (c.moment == Moment::accepted ? ", at acceptance" : ", during the Sent upload") +
                 (c.end == End::kill ? ", killed" : ", quit"));
    clearDelivered();
    emptyMailboxes(user);
    const std::string attachment = home() + "/attachment-" + std::to_string(number) + ".bin";
    {
      std::string bytes(c.bytes, '\0');
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
      std::ofstream(attachment, std::ios::binary) << bytes;
    }
    {
      RunningProgram program(home());
      program.send("mail servers " + where);
      ASSERT_NE(program.waitForLine("mail servers:"), "");
      if (!std::exchange(signedIn, true)) {
        program.send("mail signin icloud " + user + " " + servers.users.at(user));
        ASSERT_NE(program.waitForLine("added ("), "") << "signed in";
      }
      if (c.moment == Moment::sentUpload) proxy.freeze();
      const int quitsBefore = smtpQuits();
      program.send("mail compose --attach " + attachment + " bob@example.com " + subject);
      ASSERT_EQ(program.waitForLine("mail compose:"), "mail compose: accepted");
      program.send("mail sendnow");
      ASSERT_EQ(program.waitForLine("mail sendnow:"), "mail sendnow: pressed");
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (smtpQuits() == quitsBefore && std::chrono::steady_clock::now() < deadline) ::poll(nullptr, 0, 1);
      ASSERT_GT(smtpQuits(), quitsBefore) << "the server took the message";
      if (c.end == End::kill) {
        program.kill();
      } else {
        program.send("quit");
        // A stalled Sent upload holds the quit at most its 10 s.
        EXPECT_TRUE(program.waitForExit(15)) << "the quit went on";
      }
      proxy.thaw();
    }
    EXPECT_EQ(deliveredWithSubject(subject), 1);

    RunningProgram again(home());
    again.send("mail servers " + where);
    ASSERT_NE(again.waitForLine("mail servers:"), "");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto settled = [&] { return !uids(user, "Sent").empty() && recordsLeft() == 0; };
    while (!settled() && std::chrono::steady_clock::now() < deadline) ::poll(nullptr, 0, 50);
    EXPECT_EQ(deliveredWithSubject(subject), 1) << "never sent twice";
    // Killed as the server took it, the copy may already have been on its way: then it is filed
    // again, never sent again.
    const std::size_t filed = uids(user, "Sent").size();
    EXPECT_GE(filed, 1u) << "filed in Sent";
    if (c.moment == Moment::sentUpload || c.end == End::quit) {
      EXPECT_EQ(filed, 1u);
    }
    EXPECT_EQ(recordsLeft(), 0) << "nothing left to do";
    again.kill();
  }
}

}  // namespace

namespace {

// What the outbox keeps of a draft: the sum the console shows for an attachment's bytes.
std::string bytesSum(const std::string& bytes) {
  std::uint64_t sum = 14695981039346656037ull;
  for (const char byte : bytes) sum = (sum ^ static_cast<std::uint8_t>(byte)) * 1099511628211ull;
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(sum));
  return text;
}

std::string patterned(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(((i + seed) * 2654435761u) >> 13);
  return bytes;
}

std::string readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

void writeAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string outboxPath(const std::string& name) { return mail::OutboxStore::folderURL() + "/" + name; }

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class OutboxWorldTest : public UndoSendCrashTest {
 protected:
  void startSignedIn(RunningProgram& program, bool signIn) {
    program.send("mail servers " + std::string(QUORVEL_MAIL_SERVERS));
    ASSERT_NE(program.waitForLine("mail servers:"), "");
    if (!signIn) return;
    program.send("mail signin icloud alice@localhost " + servers.users.at("alice@localhost"));
    ASSERT_NE(program.waitForLine("added ("), "") << "signed in";
  }
  // The open compose windows as the console lists them, once `wanted` shows (at most 15 s).
  std::string draftsShowing(RunningProgram& program, const std::string& wanted) {
    std::string listing;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      program.send("mail drafts");
      listing = program.waitForLine("mail drafts:", 5);
      const int open = std::atoi(listing.substr(listing.find(": ") + 2).c_str());
      for (int line = 0; line < open * 2; ++line) listing += "\n" + program.waitForLine("", 5);
      if (listing.find(wanted) != std::string::npos) return listing;
      ::poll(nullptr, 0, 100);
    }
    return listing;
  }
  // Waits until the SMTP server has `count` messages with the subject (at most 30 s).
  bool waitForDelivered(const std::string& subject, int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (deliveredWithSubject(subject) < count && std::chrono::steady_clock::now() < deadline) ::poll(nullptr, 0, 50);
    return deliveredWithSubject(subject) >= count;
  }
  bool waitForNoRecords() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (recordsLeft() > 0 && std::chrono::steady_clock::now() < deadline) ::poll(nullptr, 0, 50);
    return recordsLeft() == 0;
  }
  // A held message of the program's own, left on disk by a kill within the undo delay: its id.
  std::string heldAndKilled(const std::string& subject, bool signIn) {
    RunningProgram program(home());
    startSignedIn(program, signIn);
    program.send("mail compose bob@example.com " + subject);
    EXPECT_EQ(program.waitForLine("mail compose:"), "mail compose: accepted");
    program.kill();
    for (const auto& entry : std::filesystem::directory_iterator(mail::OutboxStore::folderURL())) {
      if (entry.path().extension() != ".json") continue;
      const std::string text = readAll(entry.path());
      if (text.find("\"subject\":\"" + subject + "\"") != std::string::npos) return entry.path().stem().string();
    }
    ADD_FAILURE() << "no record of " << subject;
    return "";
  }
  // A copy of a kept message under another id and subject: its record and its message text.
  struct Copy {
    std::string record;
    std::string message;
  };
  static Copy copyOf(const std::string& id, const std::string& subject, const std::string& newId,
                     const std::string& newSubject) {
    Copy copy{readAll(outboxPath(id + ".json")), readAll(outboxPath(id + ".eml"))};
    const auto replace = [](std::string& text, const std::string& from, const std::string& to) {
      for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    };
    replace(copy.record, id, newId);
    replace(copy.record, subject, newSubject);
    replace(copy.message, "Subject: " + subject, "Subject: " + newSubject);
    return copy;
  }
};

// Undo brings the draft back in a compose window; it stays the user's draft, with its
// attachment, however often the program starts or the mail item starts again, until it is sent.
TEST_F(OutboxWorldTest, AnUndoneDraftComesBackWithItsAttachmentAtEveryStartUntilSent) {
  clearDelivered();
  const std::string bytes = patterned(300 * 1024, 7);
  const std::string attachment = home() + "/plans.bin";
  writeAll(attachment, bytes);
  const std::string shown = "plans.bin " + std::to_string(bytes.size()) + " bytes, sum " + bytesSum(bytes);
  {
    RunningProgram program(home());
    startSignedIn(program, true);
    program.send("mail compose --attach " + attachment + " bob@example.com Taken back");
    ASSERT_EQ(program.waitForLine("mail compose:"), "mail compose: accepted");
    program.send("mail undo");
    ASSERT_EQ(program.waitForLine("mail undo:"), "mail undo: pressed");
    EXPECT_NE(draftsShowing(program, shown).find(shown), std::string::npos) << "the draft is back";
    program.send("quit");
    EXPECT_TRUE(program.waitForExit(15));
  }
  // Three starts, ended by a quit, a kill and a quit; the first also restarts the mail item.
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    RunningProgram program(home());
    startSignedIn(program, false);
    std::string listing = draftsShowing(program, shown);
    EXPECT_NE(listing.find("\"Taken back\" with 1 attachments"), std::string::npos) << listing;
    EXPECT_NE(listing.find(shown), std::string::npos) << listing;
    EXPECT_EQ(recordsLeft(), 1) << "its record and message stay";
    if (start == 1) {
      program.send("mail servers " + std::string(QUORVEL_MAIL_SERVERS));
      ASSERT_NE(program.waitForLine("the mail item started again"), "");
      listing = draftsShowing(program, shown);
      EXPECT_NE(listing.find(shown), std::string::npos) << "after the mail item started again: " << listing;
    }
    if (start == 2) {
      program.kill();
    } else {
      program.send("quit");
      EXPECT_TRUE(program.waitForExit(15));
    }
  }
  EXPECT_EQ(deliveredWithSubject("Taken back"), 0) << "an undone draft is never sent";

  // Sent at last: once, with the attachment as it was, and nothing stays behind.
  RunningProgram program(home());
  startSignedIn(program, false);
  ASSERT_NE(draftsShowing(program, shown).find(shown), std::string::npos);
  program.send("mail drafts send");
  ASSERT_EQ(program.waitForLine("mail drafts:"), "mail drafts: send pressed");
  program.send("mail sendnow");
  // The countdown may not show yet when the console asks: ask until it is pressed.
  for (int tries = 0; tries < 50 && program.waitForLine("mail sendnow:") != "mail sendnow: pressed"; ++tries) {
    ::poll(nullptr, 0, 100);
    program.send("mail sendnow");
  }
  ASSERT_TRUE(waitForDelivered("Taken back", 1));
  const auto sent = delivered();
  const auto message = std::ranges::find_if(sent, [](const livemail::Delivered& m) {
    return m.data.find("\r\nSubject: Taken back\r\n") != std::string::npos;
  });
  ASSERT_NE(message, sent.end());
  EXPECT_NE(message->data.find(platform::base64Encode(bytes.substr(0, 57))), std::string::npos) << "the attachment went";
  EXPECT_TRUE(waitForNoRecords());
  EXPECT_EQ(deliveredWithSubject("Taken back"), 1);
  program.kill();
}

// The outbox folder as a hostile world leaves it: another spelling of a kept message's id, a
// record only under another spelling, records and messages that are links to files outside,
// and an old outbox.json that is a link. Only the program's own message goes, once; nothing
// through a link is read, sent or changed, and every message whose record is kept aside stays.
TEST_F(OutboxWorldTest, OtherSpellingsAndLinksAreSetAsideAndNeverSent) {
  clearDelivered();
  const std::string id = heldAndKilled("Own message", true);
  ASSERT_FALSE(id.empty());
  // The same id in lower case, with the same message: one message, sent once.
  const std::string lower = lowerCase(id);
  writeAll(outboxPath(lower + ".json"), readAll(outboxPath(id + ".json")));
  writeAll(outboxPath(lower + ".eml"), readAll(outboxPath(id + ".eml")));
  // Another id only in lower case; and a message of its own beside it in upper case.
  const std::string other = "0F0E0D0C-0B0A-4908-8706-050403020100";
  const auto lowerOnly = copyOf(id, "Own message", lowerCase(other), "Lower only");
  writeAll(outboxPath(lowerCase(other) + ".json"), lowerOnly.record);
  writeAll(outboxPath(lowerCase(other) + ".eml"), lowerOnly.message);
  writeAll(outboxPath(other + ".eml"), lowerOnly.message);
  // A record that is a link, and a message that is a link, each to a file outside.
  const std::string linkedRecord = "1A1B1C1D-1E1F-4A2B-8C3D-4E5F60718293";
  const auto viaRecord = copyOf(id, "Own message", linkedRecord, "Record link");
  writeAll(home() + "/outside-record.json", viaRecord.record);
  writeAll(outboxPath(linkedRecord + ".eml"), viaRecord.message);
  ASSERT_EQ(::symlink((home() + "/outside-record.json").c_str(), outboxPath(linkedRecord + ".json").c_str()), 0);
  const std::string linkedMessage = "2A2B2C2D-2E2F-4A3B-8C4D-5E6F708192A3";
  const auto viaMessage = copyOf(id, "Own message", linkedMessage, "Message link");
  writeAll(outboxPath(linkedMessage + ".json"), viaMessage.record);
  writeAll(home() + "/outside.eml", viaMessage.message);
  ASSERT_EQ(::symlink((home() + "/outside.eml").c_str(), outboxPath(linkedMessage + ".eml").c_str()), 0);
  // The old single file as a link to one outside.
  mail::OutboxStore::Contents old;
  mail::QueuedSend queued;
  queued.id = platform::Uuid::random();
  queued.accountId = "icloud:alice@localhost";
  queued.accountEmail = "alice@localhost";
  queued.raw = mail::Base64URL::encode(viaMessage.message);
  queued.subject = "Old file link";
  old.outbox.push_back(queued);
  writeAll(home() + "/outside-outbox.json", mail::OutboxStore::encode(old));
  ASSERT_EQ(::symlink((home() + "/outside-outbox.json").c_str(), mail::OutboxStore::fileURL().c_str()), 0);
  const std::string outsideBefore = readAll(home() + "/outside.eml") + readAll(home() + "/outside-record.json") +
                                    readAll(home() + "/outside-outbox.json");

  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    RunningProgram program(home());
    startSignedIn(program, false);
    if (start == 1) EXPECT_TRUE(waitForDelivered("Own message", 1));
    EXPECT_TRUE(waitForNoRecords());
    program.send("quit");
    EXPECT_TRUE(program.waitForExit(15));
  }
  EXPECT_EQ(deliveredWithSubject("Own message"), 1) << "one id, one message, sent once";
  for (const std::string subject : {"Lower only", "Record link", "Message link", "Old file link"}) {
    EXPECT_EQ(deliveredWithSubject(subject), 0) << subject;
  }
  EXPECT_EQ(readAll(home() + "/outside.eml") + readAll(home() + "/outside-record.json") +
                readAll(home() + "/outside-outbox.json"),
            outsideBefore)
      << "what the links name is untouched";
  const auto aside = [](const std::string& name) { return platform::Files::entryKind(outboxPath(name + ".unreadable")); };
  using Kind = platform::Files::EntryKind;
  EXPECT_EQ(aside(lower + ".json"), Kind::regular);
  EXPECT_EQ(aside(lower + ".eml"), Kind::regular);
  EXPECT_EQ(aside(lowerCase(other) + ".json"), Kind::regular);
  EXPECT_EQ(aside(lowerCase(other) + ".eml"), Kind::regular);
  EXPECT_EQ(platform::Files::entryKind(outboxPath(other + ".eml")), Kind::regular)
      << "a message whose id has a record aside is never deleted";
  EXPECT_EQ(aside(linkedRecord + ".json"), Kind::link);
  EXPECT_EQ(aside(linkedRecord + ".eml"), Kind::regular);
  EXPECT_EQ(aside(linkedMessage + ".json"), Kind::regular);
  EXPECT_EQ(aside(linkedMessage + ".eml"), Kind::link);
  EXPECT_EQ(platform::Files::entryKind(mail::OutboxStore::fileURL() + ".unreadable"), Kind::link);
}

// A write cut short by a kill leaves a temporary file; the next start removes it, and only the
// names the outbox's own writes make. A place in the outbox at the very end of the counting
// range reads and sends as any other.
TEST_F(OutboxWorldTest, LeftoversOfWritesCutShortAreRemovedAtStart) {
  clearDelivered();
  const std::string attachment = home() + "/big.bin";
  writeAll(attachment, patterned(12 * 1024 * 1024, 3));
  bool caught = false;
  {
    RunningProgram program(home());
    startSignedIn(program, true);
    // Killed while the message is being written.
    program.send("mail compose --attach " + attachment + " bob@example.com Cut short");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!caught && std::chrono::steady_clock::now() < deadline) {
      std::error_code missing;
      for (const auto& entry : std::filesystem::directory_iterator(mail::OutboxStore::folderURL(), missing)) {
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) caught = true;
      }
    }
    program.kill();
  }
  const std::string id = heldAndKilled("At the end", false);
  ASSERT_FALSE(id.empty());
  std::string record = readAll(outboxPath(id + ".json"));
  const std::size_t order = record.find("\"order\":");
  ASSERT_NE(order, std::string::npos);
  record.replace(order, record.find_first_of(",}", order) - order, "\"order\":9223372036854775807");
  writeAll(outboxPath(id + ".json"), record);
  // Leftovers of the store's own writes, and names it never writes.
  const std::string own = "3A3B3C3D-3E3F-4A4B-8C5D-6E7F8091A2B3";
  const std::vector<std::string> ours = {own + ".eml.tmp-Ab12Cd", own + ".json.tmp-xY98zW"};
  const std::vector<std::string> others = {"notes.tmp-abcdef", lowerCase(own) + ".eml.tmp-abcdef", own + ".eml.tmp",
                                           "readme.txt"};
  for (const auto& name : ours) writeAll(outboxPath(name), std::string(1024 * 1024, 'x'));
  for (const auto& name : others) writeAll(outboxPath(name), "not the outbox's");

  RunningProgram program(home());
  startSignedIn(program, false);
  EXPECT_TRUE(waitForDelivered("At the end", 1));
  EXPECT_TRUE(waitForNoRecords());
  program.send("mail compose bob@example.com After the end");
  ASSERT_EQ(program.waitForLine("mail compose:"), "mail compose: accepted");
  program.send("mail sendnow");
  EXPECT_EQ(program.waitForLine("mail sendnow:"), "mail sendnow: pressed");
  EXPECT_TRUE(waitForDelivered("After the end", 1)) << "the next place counts on";
  EXPECT_TRUE(waitForNoRecords());
  program.kill();
  EXPECT_TRUE(caught) << "the kill came while a file was being written";
  for (const auto& entry : std::filesystem::directory_iterator(mail::OutboxStore::folderURL())) {
    const std::string name = entry.path().filename().string();
    if (std::ranges::find(others, name) != others.end()) continue;
    EXPECT_EQ(name.find(".tmp"), std::string::npos) << "left over: " << name;
  }
  for (const auto& name : others) EXPECT_EQ(readAll(outboxPath(name)), "not the outbox's") << name;
  // Its window had not closed: sent only if its record was on disk by the kill.
  EXPECT_LE(deliveredWithSubject("Cut short"), 1);
  EXPECT_EQ(deliveredWithSubject("At the end"), 1);
}

}  // namespace
