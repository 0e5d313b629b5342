#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace livemail {

// A plain-text SMTP server on loopback that answers from a script, for the failures the real
// one never gives. It is made down: its port is taken but refuses connections until `open`.
// Every step answers as a willing server would ("220", "250", "235", "354") unless the
// script holds a reply for it. Steps: "greeting", "EHLO", "AUTH", "MAIL", "RCPT", "DATA"
// and "message" (the answer after the final dot).
class ScriptedSmtpServer {
 public:
  ScriptedSmtpServer();
  ~ScriptedSmtpServer();
  ScriptedSmtpServer(const ScriptedSmtpServer&) = delete;
  ScriptedSmtpServer& operator=(const ScriptedSmtpServer&) = delete;

  int port() const { return port_; }
  // Starts accepting connections.
  void open();
  // The next time `step` comes, answer `reply` (e.g. "451 4.3.0 Try again later").
  void answerOnce(const std::string& step, const std::string& reply);
  int connections() const { return connections_; }
  // The bytes of every message the server accepted, dot-stuffing undone.
  std::vector<std::string> accepted() const;

 private:
  void serve();
  void converse(int client);
  std::string replyFor(const std::string& step, const std::string& willing);

  int listener_ = -1;
  int wake_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::atomic<int> connections_ = 0;
  mutable std::mutex mutex_;
  std::map<std::string, std::deque<std::string>> script_;
  std::vector<std::string> accepted_;
  std::thread thread_;
};

}  // namespace livemail
