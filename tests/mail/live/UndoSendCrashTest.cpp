#include "tests/mail/live/LiveMailTest.h"

#include "mail/controller/send/OutboxStore.h"
#include "platform/Files.h"
#include "tests/mail/live/TcpProxy.h"
#include "tests/support/ProgramCopy.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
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
    const auto copy = testsupport::startProgramCopy(QUORVEL_EXECUTABLE, home, {},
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
// Each is on disk from the moment Send was pressed, and the next start sends every one, once.
TEST_F(UndoSendCrashTest, MessagesHeldWhenTheProgramIsKilledAreSentAtTheNextStart) {
  clearDelivered();
  const std::vector<std::string> subjects = {"Crash one", "Crash two", "Crash three"};
  {
    RunningProgram program(home());
    program.send("mail servers " + std::string(QUORVEL_MAIL_SERVERS));
    ASSERT_NE(program.waitForLine("mail servers:"), "");
    program.send("mail signin icloud alice@localhost secret");
    ASSERT_NE(program.waitForLine("added ("), "") << "signed in";
    for (const auto& subject : subjects) {
      program.send("mail compose bob@example.com " + subject);
      ASSERT_EQ(program.waitForLine("mail compose:"), "mail compose: accepted");
    }
    // Well within the 5 s hold of the last one.
    program.kill();
  }
  EXPECT_TRUE(delivered().empty()) << "nothing went out before the kill";
  EXPECT_EQ(mail::OutboxStore().loaded().holds.size(), subjects.size());

  RunningProgram again(home());
  again.send("mail servers " + std::string(QUORVEL_MAIL_SERVERS));
  ASSERT_NE(again.waitForLine("mail servers:"), "");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (delivered().size() < subjects.size() && std::chrono::steady_clock::now() < deadline) {
    again.send("mail check");
    again.waitForLine("mail check:", 5);
  }
  const auto sent = delivered();
  ASSERT_EQ(sent.size(), subjects.size());
  for (const auto& subject : subjects) {
    const auto count = std::ranges::count_if(sent, [&](const livemail::Delivered& message) {
      return message.data.find("\r\nSubject: " + subject + "\r\n") != std::string::npos;
    });
    EXPECT_EQ(count, 1) << subject;
  }
  // Delivered, so nothing is left to send a second time.
  const auto left = mail::OutboxStore().loaded();
  EXPECT_TRUE(left.holds.empty() && left.outbox.empty());
  again.kill();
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
