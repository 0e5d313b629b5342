#pragma once

#include "expansion/TextExpansion.h"
#include "expansion/TextExpansionFillIns.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class EventTap;
class RunLoopSource;
struct SystemEvent;
}  // namespace platform

class TextExpansionFillPanel;

// The running side of text expansion: a listen-only tap on key presses and clicks feeds a
// rolling buffer of typed characters; when they end in a keyword, the keyword is erased and
// the snippet typed in its place with events marked as the program's own. Main thread only.
class TextExpansionController {
 public:
  TextExpansionController();
  // The tap refers to the engine without owning it, so the engine never outlives its tap.
  ~TextExpansionController();
  TextExpansionController(const TextExpansionController&) = delete;
  TextExpansionController& operator=(const TextExpansionController&) = delete;

  // Set by the owner: the current keyword map.
  std::function<TextExpansion::KeywordMap()> keywordProvider;
  // What typing is matched against; replaced by `start` and by the owner's keyword refresh.
  TextExpansion::KeywordMap cachedKeywords;

  // Installs the tap and the observers unless a tap exists; needs Accessibility and Input
  // Monitoring and logs why it stays stopped.
  void start();
  // Removes the tap and the observers, and closes an open fill-in panel with nothing typed.
  void tearDown();

  // Whether Input Monitoring counts as granted: the system's answer, or a listen tap that
  // could be made once (never prompts).
  static bool hasInputMonitoring();
  // Whether an engine's tap is running.
  static bool engineActive();

  // The tap's callback hands each event here.
  void handle(std::uint32_t type, const platform::SystemEvent& event);

  int startsForTesting() const { return starts_; }
  TextExpansionFillPanel* fillPanelForTesting() const { return fillPanel_.get(); }
  // Forgets what the process learnt: the proven listen tap and the running engine.
  static void resetProcessStateForTesting();

 private:
  struct Observer {
    enum class Centre { local, distributed } centre;
    std::uint64_t token;
  };

  void refreshInputSource();
  void refreshFrontmost();
  void expand(const TextExpansion::Match& match, TextExpansion::TriggerPolicy policy, int deleteCount);
  void finishFillIn(const TextExpansion::Match& match, TextExpansion::TriggerPolicy policy, int deleteCount,
                    std::optional<int> previous, std::optional<std::map<std::string, std::string>> values);
  void waitForPrevious(const TextExpansion::Match& match, TextExpansion::TriggerPolicy policy, int deleteCount,
                       std::optional<int> previous, std::map<std::string, std::string> values, int waits);
  void applyExpansion(const TextExpansion::Edit& edit);
  std::weak_ptr<char> alive() const { return alive_; }

  TextExpansion::RollingBuffer buffer_;
  std::int64_t inputSeq_ = 0;
  std::unique_ptr<platform::EventTap> eventTap_;
  std::shared_ptr<platform::RunLoopSource> runLoopSource_;
  std::vector<Observer> observers_;
  bool frontmostIsSelf_ = false;
  bool inputSourceIsExpandable_ = true;
  std::shared_ptr<TextExpansionFillPanel> fillPanel_;
  int starts_ = 0;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};
