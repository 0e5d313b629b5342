#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace livemail {

// A loopback TCP relay to a server port that a test can cut, as a network failure would:
// every relayed connection is closed at once, and new ones are relayed again.
class TcpProxy {
 public:
  explicit TcpProxy(int targetPort);
  ~TcpProxy();
  TcpProxy(const TcpProxy&) = delete;
  TcpProxy& operator=(const TcpProxy&) = delete;

  int port() const { return port_; }
  void cut();
  // Stops passing the server's bytes on the connections open now, as a server that hangs.
  void hold();
  // Stops passing anything on the connections open now and on those made until `thaw`, as a
  // link that stalls mid-upload; after `thaw` new connections pass again, the stalled stay so.
  void freeze();
  void thaw();
  int connectionsForTesting() const { return accepted_; }

 private:
  void relay();

  int targetPort_;
  int listener_ = -1;
  int wake_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::atomic<bool> cutRequested_ = false;
  std::atomic<bool> holdRequested_ = false;
  std::atomic<bool> freezing_ = false;
  std::atomic<int> accepted_ = 0;
  struct Pair {
    int client;
    int server;
    bool held = false;
    bool frozen = false;
  };
  std::vector<Pair> pairs_;  // relay thread only
  std::thread thread_;
};

}  // namespace livemail
