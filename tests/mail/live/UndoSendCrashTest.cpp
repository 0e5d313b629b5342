#include "tests/mail/live/LiveMailTest.h"

#include "mail/controller/send/OutboxStore.h"
#include "platform/Files.h"
#include "tests/support/ProgramCopy.h"

#include <gtest/gtest.h>

#include <chrono>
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

class UndoSendCrashTest : public livemail::LiveMailTest {};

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
  const std::string stored = readFile(mail::OutboxStore::fileURL());
  const auto contents = mail::OutboxStore::decode(stored);
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->holds.size(), subjects.size());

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
  const auto left = mail::OutboxStore::decode(readFile(mail::OutboxStore::fileURL()));
  ASSERT_TRUE(left);
  EXPECT_TRUE(left->holds.empty() && left->outbox.empty());
  again.kill();
}

}  // namespace
