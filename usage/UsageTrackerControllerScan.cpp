// The background half of the refresh cycle: no controller state is touched here.
#include "usage/UsageTrackerController.h"

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/FreedMemory.h"
#include "platform/JsonNesting.h"
#include "platform/Paths.h"
#include "usage/ClaudeLiveProbe.h"
#include "usage/ClaudeResetMath.h"
#include "usage/ClaudeScreenLogic.h"
#include "usage/CodexUsageProbe.h"
#include "usage/ISOParser.h"
#include "usage/ScanConfig.h"
#include "usage/ScanResult.h"
#include "usage/UsageEntryMerge.h"
#include "usage/UsageLogCache.h"
#include "usage/UsageMath.h"
#include "usage/UsageTrackerLogic.h"
#include "usage/WeeklyCapMath.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>
#include <optional>

namespace usage {

namespace {

namespace Logic = UsageTrackerLogic;
constexpr double kWindowHours = 5;

// The extension test is exact: "x.JSONL" is not a log.
bool isLogName(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  return dot != std::string::npos && dot > 0 && name.compare(dot + 1, std::string::npos, "jsonl") == 0;
}

ClaudeView liveView(const ClaudeUsageScrape& scrape, platform::Date now) {
  ClaudeView view;
  view.headlinePercent = scrape.sessionPercent;
  if (scrape.sessionResets) view.sessionResetAt = ClaudeResetMath::claudeResetDate(*scrape.sessionResets, now);
  view.weeklyAllPercent = scrape.weeklyAllPercent;
  view.weeklyOpusPercent = scrape.weeklyOpusPercent;
  view.weeklySonnetPercent = scrape.weeklySonnetPercent;
  view.weeklyFablePercent = scrape.weeklyFablePercent;
  view.sessionResets = scrape.sessionResets;
  view.weeklyResets = scrape.weeklyResets;
  view.planLabel = scrape.planLabel.value_or("Claude");
  view.source = ClaudeSource::live;
  view.capturedAt = now;
  return view;
}

// The entries of the last few walks, kept while nothing they were made of has changed: a
// rescan of unchanged logs, the common case while idle, then merges nothing again.
class WalkMemo {
 public:
  std::optional<SharedUsageEntries> find(const std::vector<UsageLogCache::LogFile>& files, std::uint64_t changes) {
    std::lock_guard guard(lock_);
    for (const Walk& walk : walks_) {
      if (walk.changes == changes && walk.files == files) return walk.entries;
    }
    return std::nullopt;
  }

  void keep(std::vector<UsageLogCache::LogFile> files, std::uint64_t changes, const SharedUsageEntries& entries) {
    std::lock_guard guard(lock_);
    // Kept walks made before a change can never be used again.
    std::erase_if(walks_, [&](const Walk& walk) { return walk.changes != changes || walk.files == files; });
    if (walks_.size() >= kWalks) walks_.erase(walks_.begin());
    walks_.push_back({std::move(files), changes, entries});
  }

 private:
  static constexpr std::size_t kWalks = 3;  // the recent and the eight-day walks, and the month's

  struct Walk {
    std::vector<UsageLogCache::LogFile> files;
    std::uint64_t changes = 0;
    SharedUsageEntries entries;
  };

  std::mutex lock_;
  std::vector<Walk> walks_;
};

std::mutex& walkTurn() {
  static std::mutex* const turn = new std::mutex();  // never destroyed, as the memo
  return *turn;
}

WalkMemo& walkMemo() {
  // Never destroyed: a background scan may still use it while the process exits.
  static WalkMemo* const memo = new WalkMemo();
  return *memo;
}

}  // namespace

ScanResult UsageTrackerController::scan(platform::Date now, const ScanConfig& cfg) {
  ScanResult result;
  if (cfg.claudeEnabled) {
    const auto recent = collectEntries(now - Logic::kRecentWindow);
    const auto blocks = UsageMath::sessionBlocks(recent, kWindowHours);
    const auto current = UsageMath::currentSession(blocks, now, kWindowHours);
    if (current) result.sessionTokens = current->tokens;

    if (cfg.backfillDue) {
      auto week = collectEntries(now - Logic::kBackfillWindow);
      result.backfillBlocks = UsageMath::sessionBlocks(week, kWindowHours);
      const auto cap = UsageMath::resolveCap(UsageMath::capForTier(rateLimitTier()), cfg.learnedCap, cfg.capOverride);
      result.weeklyCapUnits =
          WeeklyCapMath::weeklyCapUnits(week, cfg.historySnapshots, cap, WeeklyCalibrationConfig::defaults()).units;
      result.breakdownEntries = std::move(week);
    }

    std::optional<std::string> note;
    if (cfg.claudeLive) {
      const auto binary = cfg.claudeBinary.empty() ? std::nullopt : std::optional<std::string>(cfg.claudeBinary);
      const auto screen = ClaudeLiveProbe::captureUsage(binary, Logic::kProbeTimeout);
      if (!screen) {
        result.claudeStatus = ClaudeProbeStatus::parseFailed;
        note = Logic::probeNote(ClaudeProbeStatus::parseFailed, false);
      } else {
        const auto scraped = ClaudeScreenLogic::scrapeClaudeUsage(*screen);
        result.claudeStatus = scraped.status;
        if (scraped.status == ClaudeProbeStatus::parseFailed) ClaudeLiveProbe::keepUnreadScreen(*screen);
        if (scraped.status == ClaudeProbeStatus::ok) {
          result.claudeLive = liveView(scraped.scrape, now);
        } else {
          note = Logic::probeNote(scraped.status, true);
        }
      }
    }

    if (!result.claudeLive) {
      const auto peak = UsageMath::historicalPeak(blocks, now, kWindowHours);
      result.learned = peak;
      const auto tier = rateLimitTier();
      const auto cap = UsageMath::resolveCap(UsageMath::capForTier(tier), std::max(peak.value_or(0), cfg.learnedCap),
                                             cfg.capOverride);
      const std::int64_t used = current ? current->used : 0;
      ClaudeView estimate;
      estimate.headlinePercent = Logic::estimatePercent(used, cap);
      if (current) estimate.sessionResetAt = current->start + Logic::kSessionSeconds;
      estimate.planLabel = UsageMath::planLabel(tier);
      estimate.source = ClaudeSource::estimated;
      estimate.note = note;
      estimate.estUsed = used;
      estimate.estCap = cap;
      result.claudeEstimate = std::move(estimate);
    }
  }

  if (cfg.codexEnabled) {
    if (const auto reading = CodexUsageProbe::read()) {
      CodexView view = CodexView::fromCodexUsage(reading->usage);
      if (!view.asOf) view.asOf = reading->fileModified;
      view.resetsAvailable.reset();
      result.codex = std::move(view);
    }
  }
  return result;
}

SharedUsageEntries UsageTrackerController::collectEntries(platform::Date since) {
  const std::string root = platform::Paths::join(platform::Paths::home(), ".claude/projects");
  // Regular files only (a FIFO named *.jsonl would block the scan), hidden names skipped,
  // links to folders not followed.
  const auto walked = platform::Files::walkFiles(root);
  if (!walked) return {};
  std::vector<UsageLogCache::LogFile> files;
  for (const auto& file : *walked) {
    if (!isLogName(file.path) || file.modified < since) continue;
    files.push_back({file.path, file.modified});
  }
  const ISOParser iso;
  UsageLogCache& cache = UsageLogCache::shared();
  // Walks take turns, so every change the cache counts during one is that walk's own, and its
  // lists are what the cache holds at the count read after them.
  std::lock_guard turn(walkTurn());
  // A first walk reads gigabytes of logs into tens of megabytes; what other jobs freed before
  // (a large history parsed at launch) is handed back first so that the two do not add up.
  platform::FreedMemory::handBack();
  // Walk order is kept: one list per file, in the order given. A file gone meanwhile reads empty.
  const auto lists = cache.entries(files, Logic::kMaxBytesPerLog, iso, UsageLogCache::defaultWorkers());
  cache.prune(platform::Clock::now() - Logic::kCachePruneAge);
  const std::uint64_t changes = cache.changes();
  if (auto kept = walkMemo().find(files, changes)) return std::move(*kept);
  // Lines of the same instant and model are merged, so the entries passed on stay few while
  // the logs are large; every sum made of them is the same.
  SharedUsageEntries entries = UsageEntryMerge::merged(lists, UsageLogCache::defaultWorkers());
  walkMemo().keep(std::move(files), changes, entries);
  // The merge's working copies are gone.
  platform::FreedMemory::handBack();
  return entries;
}

std::optional<std::string> UsageTrackerController::rateLimitTier() {
  using Json = nlohmann::json;
  // Read at each use, never written here.
  const auto text = platform::Files::read(platform::Paths::join(platform::Paths::home(), ".claude.json"));
  if (!text || !platform::JsonNesting::isWithin(*text)) return std::nullopt;
  const Json document = Json::parse(*text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return std::nullopt;
  const auto account = document.find("oauthAccount");
  if (account == document.end() || !account->is_object()) return std::nullopt;
  for (const char* key : {"userRateLimitTier", "organizationRateLimitTier"}) {
    const auto tier = account->find(key);
    if (tier != account->end() && tier->is_string()) return tier->get<std::string>();
  }
  return std::nullopt;
}

}  // namespace usage
