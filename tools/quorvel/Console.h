#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace sim {
class ScriptClock;
}  // namespace sim

// The console that drives the simulated desktop from a terminal or a script. Commands run
// on the main thread; each one calls `done` when it has finished (`wait` finishes later).
class Console {
 public:
  using Done = std::function<void()>;
  using Output = std::function<void(const std::string&)>;

  explicit Console(Output output) : output_(std::move(output)) {}

  // Runs one command line on the main thread; answers false for `quit`.
  void run(const std::string& line, Done done);
  // A command of the running program, beside the built-in ones.
  void addCommand(const std::string& name, std::string usage, std::string help,
                  std::function<void(const std::vector<std::string>&, Done)> action);
  // The action a command has now (built in or added), so an added command can pass on what it
  // does not handle itself; none for an unknown name.
  std::function<void(const std::vector<std::string>&, Done)> commandAction(const std::string& name);
  // "usage: " and the usage a command has now: a chained command's last fallback names every
  // sub-verb the chain takes, not only its own.
  std::string usageLine(const std::string& name);
  // The clock `wait` moves, when the run's date follows the script (none: the real date).
  void useClock(sim::ScriptClock* clock) { clock_ = clock; }

 private:
  struct Command {
    std::string usage;
    std::string help;
    std::function<void(const std::vector<std::string>&, Done)> action;
  };
  const std::map<std::string, Command>& commands();
  void say(const std::string& text) const { output_(text); }
  // `down` and `up`: the left button pressed and held, or let go, at a point.
  void holdOrRelease(const std::vector<std::string>& args, bool down, Done done);

  Output output_;
  std::map<std::string, Command> commands_;
  std::size_t happeningsShown_ = 0;
  sim::ScriptClock* clock_ = nullptr;
};
