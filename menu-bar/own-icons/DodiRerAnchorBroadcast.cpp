/*
 * Tells other processes, over the distributed notification centre, which anchors belong to which
 * item keys, and hears from them when a glyph changed. One process-wide state keeps the published
 * set apart from the anchors noted as items were opened; `payload` merges the two, and that merge
 * is what goes out after a change or when a request comes in. `begin` must run before requests and
 * glyph notices are heard. Incoming notices are bounded in size and checked before the callback
 * sees them.
 */
#include "menu-bar/own-icons/DodiRerAnchorBroadcast.h"

#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"

#include <algorithm>
#include <cmath>

namespace DodiRerAnchorBroadcast {
namespace {

struct State {
  AnchorSet last;
  AnchorSet openedFrom;
  bool observing = false;
  GlyphChangedCallback onForeignGlyphChanged;
};

State& state() {
  // Never freed, so an observer called while the process exits still finds it.
  static State* shared = new State();
  return *shared;
}

// Sends the whole set each time, not the difference; an empty set is posted too.
void post(const AnchorSet& anchors) {
  platform::ValueDictionary userInfo;
  for (const auto& [key, numbers] : anchors) {
    platform::ValueArray values;
    for (const double number : numbers) values.emplace_back(number);
    userInfo.emplace(key, std::move(values));
  }
  platform::DistributedCenter::shared().post(platform::Notification{changed, {}, std::move(userInfo)}, true);
}

// Splits at '|' and drops empty pieces: "a||1" gives "a" and "1". A text over the limit gives
// none.
std::vector<std::string> parts(const std::string& object) {
  std::vector<std::string> out;
  if (object.size() > kMaxNoticeText) return out;
  std::size_t start = 0;
  while (start <= object.size()) {
    const std::size_t bar = object.find('|', start);
    const std::size_t end = bar == std::string::npos ? object.size() : bar;
    if (end > start) out.push_back(object.substr(start, end - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

// A number's truth; Booleans count as numbers, as they do in a property list.
std::optional<bool> numberFlag(const platform::Value& value) {
  if (const bool* flag = value.as<bool>()) return *flag;
  if (const std::int64_t* integer = value.as<std::int64_t>()) return *integer != 0;
  if (const double* real = value.as<double>()) {
    // No answer for NaN or infinity, so the caller falls back to the notice's object text.
    if (!std::isfinite(*real)) return std::nullopt;
    return *real != 0;
  }
  return std::nullopt;
}

// Any item key may come back, "exe:" keys with their executable's name included; only control
// characters are refused, as the identifier is written into our log.
bool usableBundleIdentifier(const std::string& text) {
  if (text.empty() || text.size() > kMaxBundleIdentifier) return false;
  return std::ranges::none_of(text, [](const char c) {
    // `char` may be signed; without the cast a UTF-8 byte such as 0xC3 would be negative and count
    // as a control character.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

void answerRequest() { post(payload()); }

void heardGlyphNotice(const platform::Notification& notice) {
  const auto parsed = parseGlyphNotice(notice);
  if (!parsed) return;
  // Observers already run on the main queue; the callback may be replaced while we wait.
  if (const auto& callback = state().onForeignGlyphChanged) callback(parsed->bundleIdentifier, parsed->layout);
}

}  // namespace

void begin() {
  State& s = state();
  // A second registration would answer each request twice.
  if (s.observing) return;
  s.observing = true;
  auto& center = platform::DistributedCenter::shared();
  center.addObserver(request, [](const platform::Notification&) { answerRequest(); });
  center.addObserver(glyphChanged, [](const platform::Notification& notice) { heardGlyphNotice(notice); });
}

void publish(const AnchorSet& anchors) {
  State& s = state();
  if (anchors == s.last) return;
  s.last = anchors;
  post(payload());
}

void clear() {
  State& s = state();
  // With opened anchors present, `last` may already be empty; `publish` would then see no change
  // and post nothing, so the empty set is posted directly.
  if (s.openedFrom.empty()) {
    publish({});
    return;
  }
  s.openedFrom.clear();
  s.last.clear();
  post({});
}

void noteOpened(const std::string& key, const platform::Rect& under) {
  State& s = state();
  // A published anchor wins in the merge, so noting this one would change nothing that is sent.
  if (s.last.contains(key)) return;
  const std::vector<double> anchor{under.minX(), under.minY(), under.width(), under.height()};
  const auto known = s.openedFrom.find(key);
  if (known != s.openedFrom.end() && known->second == anchor) return;
  // The limit holds for new keys only; a known key can still move when the set is full.
  if (known == s.openedFrom.end() && s.openedFrom.size() >= kMaxOpenedFrom) return;
  s.openedFrom[key] = anchor;
  post(payload());
}

GlyphChangedCallback& onForeignGlyphChanged() { return state().onForeignGlyphChanged; }

AnchorSet payload() {
  const State& s = state();
  AnchorSet out = s.openedFrom;
  // Written over the opened anchors, so the published one stands where both know a key.
  for (const auto& [key, anchor] : s.last) out[key] = anchor;
  return out;
}

const AnchorSet& last() { return state().last; }
const AnchorSet& openedFrom() { return state().openedFrom; }
bool observing() { return state().observing; }

// The dictionary's entries come first, the object text "identifier|flag" fills in what they lack:
// with no entries, "abc|1" gives "abc" and true, plain "abc" gives false.
std::optional<GlyphNotice> parseGlyphNotice(const platform::Notification& notice) {
  if (notice.userInfo.size() > kMaxNoticeEntries) return std::nullopt;
  const std::vector<std::string> pieces = parts(notice.object);
  std::optional<std::string> bundleIdentifier;
  if (const auto entry = notice.userInfo.find("bundleID"); entry != notice.userInfo.end()) {
    if (const std::string* text = entry->second.as<std::string>()) bundleIdentifier = *text;
  }
  // An empty "bundleID" entry still counts as given: it is not replaced here, and the check below
  // refuses the notice.
  if (!bundleIdentifier && !pieces.empty()) bundleIdentifier = pieces.front();
  std::optional<bool> layout;
  if (const auto entry = notice.userInfo.find("layout"); entry != notice.userInfo.end()) {
    layout = numberFlag(entry->second);
  }
  if (!layout) layout = pieces.size() >= 2 && pieces[1] == "1";
  if (!bundleIdentifier || !usableBundleIdentifier(*bundleIdentifier)) return std::nullopt;
  return GlyphNotice{*bundleIdentifier, *layout};
}

void resetForTesting() { state() = State{}; }

}  // namespace DodiRerAnchorBroadcast
