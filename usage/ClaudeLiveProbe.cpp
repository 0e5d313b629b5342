#include "usage/ClaudeLiveProbe.h"

#include "app/TextTrim.h"
#include "app/UnicodeText.h"
#include "platform/BackgroundQueue.h"
#include "platform/Clock.h"
#include "platform/DateFormat.h"
#include "platform/Files.h"
#include "platform/JsonNesting.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"
#include "platform/RunLoop.h"
#include "platform/posix/Process.h"
#include "platform/posix/Pty.h"
#include "usage/ClaudeProbeLogic.h"
#include "usage/ClaudeScreenLogic.h"

#include <algorithm>
#include <csignal>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

namespace usage {
namespace {

namespace Logic = ClaudeProbeLogic;

constexpr std::size_t kKeptUnreadScreens = 3;

// A login shell says where a command is in well under a second, a heavy profile in one or two;
// one still silent after this waits on something that will not come (a terminal, a stale lock).
constexpr double kLoginShellAnswerSeconds = 4.0;

struct ProbeState {
  std::mutex mutex;
  std::optional<std::string> cachedBinary;
  std::optional<std::string> lookupShell;
  // A shell that could not be asked or did not answer is not asked again in this run: each
  // scan would otherwise wait for it anew.
  bool shellFailed = false;
};

ProbeState& state() {
  static ProbeState* shared = new ProbeState();
  return *shared;
}

// The probe talks to a real process, so its waits are measured on the real clock.
double realSeconds() { return platform::RealTimeSource().uptime(); }

std::optional<std::string> resolveViaLoginShell() {
  std::optional<std::string> injected;
  {
    std::lock_guard lock(state().mutex);
    if (state().shellFailed) return std::nullopt;
    injected = state().lookupShell;
  }
  const auto shell = Logic::lookupShell(injected, posix::loginShell(), platform::Files::isExecutableFile);
  if (!shell) return std::nullopt;
  const auto output = posix::askLoginShell(*shell, "command -v claude", kLoginShellAnswerSeconds);
  if (!output) {
    std::lock_guard lock(state().mutex);
    state().shellFailed = true;
    return std::nullopt;
  }
  if (!UnicodeText::isValidUtf8(*output)) return std::nullopt;
  std::string answer = TextTrim::whitespaceAndNewlines(*output);
  if (answer.empty()) return std::nullopt;
  return answer;
}

// Reads what is left once the terminal hung up, so that a tool that printed and ended at
// once loses nothing still in the terminal.
void drain(posix::Pty& pty, std::string& buffer) {
  while (buffer.size() <= Logic::kLargestReadBytes) {
    auto chunk = pty.readChunk(0, Logic::kReadBytes);
    if (chunk.bytes.empty()) return;
    buffer += chunk.bytes;
    if (chunk.ended) return;
  }
}

std::string readUntilSettled(posix::Pty& pty, double timeout) {
  std::string buffer;
  Logic::AnsweredPrompts answered{};
  const double start = realSeconds();
  const double deadline = Logic::deadline(start, timeout);
  double lastOutput = start;
  bool footerSeen = false;
  bool pending = false;
  while (realSeconds() < deadline) {
    auto chunk = pty.readChunk(Logic::kPollSeconds, Logic::kReadBytes);
    if (chunk.ended) break;
    if (!chunk.bytes.empty()) {
      buffer += chunk.bytes;
      lastOutput = realSeconds();
      const std::string screen = UnicodeText::repaired(Logic::promptWindow(buffer));
      for (std::size_t i = Logic::promptsToAnswer(screen, answered).size(); i > 0; --i) (void)pty.write("\r");
      pending = true;
      if (buffer.size() > Logic::kLargestReadBytes) break;
    }
    if (chunk.hungUp) {
      drain(pty, buffer);
      break;
    }
    if (Logic::nextStep(pending, realSeconds(), lastOutput, buffer.size()) != Logic::Step::judge) continue;
    const auto judgement = ClaudeScreenLogic::claudeUsageJudge(UnicodeText::repaired(buffer), footerSeen);
    if (judgement.settled) break;
    footerSeen = footerSeen || judgement.footerShown;
    pending = false;
  }
  return buffer;
}

// Polite stop, a grace, the hard stop, and a bounded wait; a child that outlives the wait
// is reaped in the background whenever it ends.
void stop(posix::Pty& pty) {
  pty.signalGroup(SIGTERM);
  pty.waitForExit(Logic::kGraceSeconds);
  pty.closeTerminal();
  pty.signalGroup(SIGKILL);
  if (pty.waitForExit(Logic::kReapSeconds)) return;
  const pid_t pid = pty.releaseChild();
  if (pid <= 0) return;
  platform::BackgroundQueue::async(platform::QualityOfService::utility, [pid] { posix::reapChild(pid); });
}

}  // namespace

std::map<std::string, std::string> ClaudeLiveProbe::claudeUsageProbeEnvironment(std::map<std::string, std::string> environment) {
  static constexpr std::string_view kDropped[] = {"CLAUDE_CODE_OAUTH_TOKEN", "CLAUDECODE",
                                                  "CLAUDE_PID",              "CLAUDE_EFFORT",
                                                  "CLAUDE_CODE_CHILD_SESSION", "CLAUDE_CODE_ENTRYPOINT",
                                                  "CLAUDE_CODE_EXECPATH",    "CLAUDE_CODE_SSE_PORT"};
  static constexpr std::string_view kDroppedPrefixes[] = {"CLAUDE_CODE_SESSION_", "CLAUDE_CODE_MESSAGING_"};
  std::erase_if(environment, [](const auto& entry) {
    const std::string& name = entry.first;
    return std::find(std::begin(kDropped), std::end(kDropped), name) != std::end(kDropped) ||
           std::any_of(std::begin(kDroppedPrefixes), std::end(kDroppedPrefixes),
                       [&](std::string_view prefix) { return name.starts_with(prefix); });
  });
  environment.try_emplace("TERM", "xterm-256color");
  return environment;
}

std::string ClaudeLiveProbe::probeDirectory() {
  using platform::PrivateFolder::Creation;
  const std::string folder = platform::Paths::join(platform::Paths::dataFolder(), "Probe");
  // The tool reads its project settings from here: never from a folder someone else can fill.
  if (!platform::PrivateFolder::dataFolderUsable(Creation::ifMissing)) return {};
  if (!platform::PrivateFolder::prepare(folder, Creation::ifMissing)) return {};
  return folder;
}

std::optional<std::string> ClaudeLiveProbe::locateBinary(const std::optional<std::string>& binaryOverride) {
  if (binaryOverride && !binaryOverride->empty() && platform::Files::isExecutableFile(*binaryOverride)) {
    return binaryOverride;
  }
  {
    std::lock_guard lock(state().mutex);
    if (state().cachedBinary) return state().cachedBinary;
  }
  const std::string home = platform::Paths::home();
  const std::string candidates[] = {home + "/.claude/local/claude", "/opt/homebrew/bin/claude", "/usr/local/bin/claude",
                                    home + "/.local/bin/claude"};
  std::optional<std::string> found;
  for (const auto& candidate : candidates) {
    if (platform::Files::isExecutableFile(candidate)) {
      found = candidate;
      break;
    }
  }
  if (!found) {
    // Only an absolute path means the same thing here as in the shell that printed it.
    auto answer = resolveViaLoginShell();
    if (answer && answer->starts_with('/') && platform::Files::isExecutableFile(*answer)) found = std::move(answer);
  }
  if (!found) return std::nullopt;
  std::lock_guard lock(state().mutex);
  state().cachedBinary = found;
  return found;
}

void ClaudeLiveProbe::ensureTrust(const std::string& folder) {
  using Json = nlohmann::ordered_json;
  const std::string path = platform::Paths::join(platform::Paths::home(), ".claude.json");
  // Only a regular file, up to the read cap: a FIFO or a device there is not ours to wait on.
  const auto text = platform::Files::read(path);
  if (!text) return;
  // The parse, the copies below and the dump all recurse per level: a file nested deeper than
  // any real one is left untouched.
  if (!platform::JsonNesting::isWithin(*text)) return;
  Json document = Json::parse(*text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return;
  Json projects = Json::object();
  if (const auto it = document.find("projects"); it != document.end()) {
    if (!it->is_object()) return;
    projects = *it;
  }
  Json entry = Json::object();
  if (const auto it = projects.find(folder); it != projects.end()) {
    if (!it->is_object()) return;
    entry = *it;
  }
  if (const auto it = entry.find("hasTrustDialogAccepted"); it != entry.end() && it->is_boolean() && it->get<bool>()) {
    return;
  }
  entry["hasTrustDialogAccepted"] = true;
  projects[folder] = std::move(entry);
  document["projects"] = std::move(projects);
  std::string written;
  try {
    written = document.dump(2);
  } catch (const Json::exception&) {
    return;
  }
  (void)platform::Files::replaceExisting(path, written);
}

void ClaudeLiveProbe::keepUnreadScreen(std::string_view text) {
  const std::string diagnostics = platform::Paths::diagnosticsFolder();
  using platform::PrivateFolder::Creation;
  if (!platform::PrivateFolder::prepare(diagnostics, Creation::never)) return;
  if (!platform::Files::exists(platform::Paths::join(diagnostics, "ON"))) return;
  const std::string folder = platform::Paths::join(diagnostics, "usage-unread");
  if (!platform::PrivateFolder::prepare(folder, Creation::ifMissing)) return;
  const std::string name = platform::DateFormat::format(platform::Clock::now(), "yyyyMMdd-HHmmss") + ".raw";
  (void)platform::Files::writeAtomically(platform::Paths::join(folder, name), text, platform::Files::kPrivateFile);
  auto names = platform::Files::listFolder(folder);
  if (!names) return;
  std::vector<std::string> screens;
  for (auto& entry : *names) {
    if (entry.ends_with(".raw")) screens.push_back(std::move(entry));
  }
  if (screens.size() <= kKeptUnreadScreens) return;
  std::sort(screens.begin(), screens.end());
  for (std::size_t i = 0; i + kKeptUnreadScreens < screens.size(); ++i) {
    (void)platform::Files::remove(platform::Paths::join(folder, screens[i]));
  }
}

std::optional<std::string> ClaudeLiveProbe::captureUsage(const std::optional<std::string>& binaryOverride, double timeout) {
  const auto binary = locateBinary(binaryOverride);
  if (!binary) return std::nullopt;
  const std::string folder = probeDirectory();
  if (folder.empty()) return std::nullopt;
  ensureTrust(folder);

  posix::Pty::Options options;
  options.executable = *binary;
  options.arguments = {"/usage", "--allowed-tools", "", "--settings", R"({"disableAllHooks":true})"};
  options.environment = claudeUsageProbeEnvironment(posix::processEnvironment());
  options.workingFolder = folder;
  options.rows = Logic::kTerminalRows;
  options.columns = Logic::kTerminalColumns;
  auto pty = posix::Pty::spawn(options);
  if (!pty) return std::nullopt;

  const std::string buffer = readUntilSettled(*pty, timeout);
  stop(*pty);
  if (buffer.empty()) return std::nullopt;
  return UnicodeText::repaired(buffer);
}

void ClaudeLiveProbe::setLookupShellForTesting(std::optional<std::string> shell) {
  std::lock_guard lock(state().mutex);
  state().lookupShell = std::move(shell);
}

void ClaudeLiveProbe::forgetCachedBinaryForTesting() {
  std::lock_guard lock(state().mutex);
  state().cachedBinary.reset();
  state().shellFailed = false;
}

}  // namespace usage
