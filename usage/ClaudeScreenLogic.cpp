/*
 * Replays terminal output onto a fixed grid of cells, then searches the resulting lines for
 * percents, reset wording, plan and status. Raw text goes through renderGrid, where Screen applies
 * cursor moves and erasures, and the finished lines go to scrapeLines. The scrape and the judge
 * share both steps and the same grid size, so they see the same screen. Nothing is kept between
 * calls: a caller that judges growing output passes the whole text again and carries the footer
 * flag itself.
 */
#include "usage/ClaudeScreenLogic.h"

#include "app/TextCase.h"
#include "app/TextTrim.h"
#include "app/UnicodeText.h"
#include "usage/TextPattern.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace usage {
namespace {

constexpr char32_t kEscape = 0x1B;
constexpr char32_t kBell = 0x07;
// Far more than any grid has cells; keeps cursor arithmetic away from overflow.
constexpr std::int64_t kLargestMove = 1 << 30;

constexpr std::size_t kPercentWindow = 12;
constexpr std::size_t kResetWindow = 14;

// A grid with one cursor. The cursor changes only through moveTo, which clamps it into the grid,
// so the cell accesses need no bounds checks of their own.
class Screen {
 public:
  // Both sizes must be at least 1, or the clamp in moveTo would get an upper bound below its lower
  // one; renderGrid checks this first.
  Screen(int cols, int rows) : cols_(cols), rows_(rows), cells_(static_cast<std::size_t>(rows), std::u32string(static_cast<std::size_t>(cols), U' ')) {}

  void replay(const std::u32string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
      const char32_t c = s[i];
      if (c == kEscape) {
        // escape moves the index past the sequence itself. On false the replay ends, and what was
        // drawn so far stays.
        if (!escape(s, i)) return;
        continue;
      }
      ++i;
      switch (c) {
        case 0x08: moveTo(row_, col_ - 1); break;
        // Goes to the next multiple of 8: column 3 moves to 8, and column 8 moves to 16.
        case 0x09: moveTo(row_, col_ / 8 * 8 + 8); break;
        // A line feed keeps the column; only a carriage return goes back to column 0. On the last
        // row the cursor stays put, so later text overwrites that row.
        case 0x0A: moveTo(row_ + 1, col_); break;
        case 0x0D: moveTo(row_, 0); break;
        default:
          if (c < 0x20) break;  // the bell and every other control character
          cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(col_)] = c;
          // At the right edge the clamp holds the cursor, so further characters replace the last
          // cell: "abcdefg" on five columns leaves "abcdg".
          moveTo(row_, col_ + 1);
      }
    }
  }

  // Only the empty lines at the end go. Those in between stay, because the label windows count
  // screen rows.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    out.reserve(cells_.size());
    for (const auto& row : cells_) {
      const auto last = row.find_last_not_of(U' ');
      out.push_back(last == std::u32string::npos ? std::string() : UnicodeText::utf8(std::u32string_view(row).substr(0, last + 1)));
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }

 private:
  void moveTo(std::int64_t row, std::int64_t col) {
    row_ = std::clamp<std::int64_t>(row, 0, rows_ - 1);
    col_ = std::clamp<std::int64_t>(col, 0, cols_ - 1);
  }

  // Both column ends are inclusive, and the cursor does not move.
  void blank(std::int64_t row, std::int64_t fromCol, std::int64_t toCol) {
    auto& cells = cells_[static_cast<std::size_t>(row)];
    for (std::int64_t c = fromCol; c <= toCol; ++c) cells[static_cast<std::size_t>(c)] = U' ';
  }

  // At an ESC: consumes the sequence. False when the rest of the text is to be dropped.
  bool escape(const std::u32string& s, std::size_t& i) {
    // A lone ESC at the end of the text has no kind to read; it is skipped and the replay ends
    // normally.
    if (i + 1 >= s.size()) {
      ++i;
      return true;
    }
    const char32_t kind = s[i + 1];
    switch (kind) {
      case U'(':
      case U')':
      case U'*':
      // These take one more character after the kind, three in all. The minimum covers text that
      // ends before the third.
      case U'+': i = std::min(i + 3, s.size()); return true;
      case U'7':
        savedRow_ = row_;
        savedCol_ = col_;
        i += 2;
        return true;
      // Without an earlier save this goes to the top left cell, where the saved position starts.
      case U'8':
        moveTo(savedRow_, savedCol_);
        i += 2;
        return true;
      case U'M':
        moveTo(row_ - 1, col_);
        i += 2;
        return true;
      case U'[': return control(s, i);
      case U']': skipOperatingSystemCommand(s, i); return true;
      default: i += 2; return true;
    }
  }

  // Skips up to a bell or ESC backslash, so that window titles and the like are not drawn as text.
  // Without a terminator the rest of the text is skipped.
  void skipOperatingSystemCommand(const std::u32string& s, std::size_t& i) {
    for (std::size_t j = i + 2; j < s.size(); ++j) {
      if (s[j] == kBell) {
        i = j + 1;
        return;
      }
      if (s[j] == kEscape && j + 1 < s.size() && s[j + 1] == U'\\') {
        i = j + 2;
        return;
      }
    }
    i = s.size();
  }

  // Collects digits and semicolons; the first character that is neither these nor one of the
  // private marks is the command. The index ends just after it.
  bool control(const std::u32string& s, std::size_t& i) {
    std::string parameters;
    bool isPrivate = false;
    std::size_t j = i + 2;
    for (; j < s.size(); ++j) {
      const char32_t c = s[j];
      if ((c >= U'0' && c <= U'9') || c == U';') {
        parameters.push_back(static_cast<char>(c));
        continue;
      }
      if (c == U'=' || c == U'>' || c == U'?') {
        isPrivate = true;
        continue;
      }
      break;
    }
    // The text stops inside the sequence, so there is no command to apply.
    if (j >= s.size()) {
      i = s.size();
      return false;
    }
    const char32_t final = s[j];
    i = j + 1;
    // Private sequences such as ESC[?25l, which hides the cursor, are consumed without touching
    // the grid.
    if (isPrivate) return true;
    apply(final, split(parameters));
    return true;
  }

  static std::vector<std::int64_t> split(const std::string& parameters) {
    std::vector<std::int64_t> out;
    std::size_t start = 0;
    while (start <= parameters.size()) {
      const auto end = std::min(parameters.find(';', start), parameters.size());
      if (end > start) {
        std::int64_t value = 0;
        const auto result = std::from_chars(parameters.data() + start, parameters.data() + end, value);
        // A figure too large for 64 bits counts as 0 instead of leaving the list short.
        if (result.ec != std::errc() || result.ptr != parameters.data() + end) value = 0;
        out.push_back(value);
      }
      start = end + 1;
    }
    return out;
  }

  void apply(char32_t final, const std::vector<std::int64_t>& p) {
    const auto p1 = p.empty() ? std::optional<std::int64_t>() : p[0];
    const auto p2 = p.size() < 2 ? std::optional<std::int64_t>() : p[1];
    // Relative moves go at least one cell, so ESC[0A moves up one row just as ESC[A does.
    const std::int64_t n = std::clamp<std::int64_t>(p1.value_or(1), 1, kLargestMove);
    // Positions count from 1 on the wire and from 0 here: ESC[5;10H goes to row 4, column 9. A
    // given 0 becomes -1, which moveTo lifts back to 0.
    const std::int64_t first = std::clamp<std::int64_t>(p1.value_or(1), -kLargestMove, kLargestMove);
    const std::int64_t second = std::clamp<std::int64_t>(p2.value_or(1), -kLargestMove, kLargestMove);
    switch (final) {
      case U'A': moveTo(row_ - n, col_); break;
      case U'B': moveTo(row_ + n, col_); break;
      case U'C': moveTo(row_, col_ + n); break;
      case U'D': moveTo(row_, col_ - n); break;
      case U'E': moveTo(row_ + n, 0); break;
      case U'F': moveTo(row_ - n, 0); break;
      case U'G':
      case U'`': moveTo(row_, first - 1); break;
      case U'H':
      case U'f': moveTo(first - 1, second - 1); break;
      case U'd': moveTo(first - 1, col_); break;
      // The erase commands default to 0, from the cursor onwards, whereas moves and positions
      // default to 1.
      case U'J': eraseDisplay(p1.value_or(0)); break;
      case U'K': eraseLine(p1.value_or(0)); break;
      default: break;  // colours, styles and everything else leave no trace
    }
  }

  // Mode 0 clears from the cursor to the end, mode 1 from the start through the cursor, and any
  // other mode the whole grid. The cursor stays where it is.
  void eraseDisplay(std::int64_t mode) {
    if (mode == 0) {
      blank(row_, col_, cols_ - 1);
      for (std::int64_t r = row_ + 1; r < rows_; ++r) blank(r, 0, cols_ - 1);
      return;
    }
    if (mode == 1) {
      for (std::int64_t r = 0; r < row_; ++r) blank(r, 0, cols_ - 1);
      blank(row_, 0, col_);
      return;
    }
    for (std::int64_t r = 0; r < rows_; ++r) blank(r, 0, cols_ - 1);
  }

  // Unlike eraseDisplay, an unknown mode here acts as mode 0.
  void eraseLine(std::int64_t mode) {
    if (mode == 1) return blank(row_, 0, col_);
    if (mode == 2) return blank(row_, 0, cols_ - 1);
    blank(row_, col_, cols_ - 1);
  }

  std::int64_t cols_;
  std::int64_t rows_;
  std::vector<std::u32string> cells_;
  std::int64_t row_ = 0;
  std::int64_t col_ = 0;
  std::int64_t savedRow_ = 0;
  std::int64_t savedCol_ = 0;
};

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool containsAny(std::string_view text, std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(), [&](std::string_view part) { return contains(text, part); });
}

// The screen lines with their lower-cased twins, made once per scrape.
struct Lines {
  // Both lists share their indices: searches run on the lower-cased line, while text handed out
  // comes from the original at the same index.
  std::vector<std::string> original;
  std::vector<std::string> lower;

  explicit Lines(std::vector<std::string> lines) : original(std::move(lines)) {
    lower.reserve(original.size());
    for (const auto& line : original) lower.push_back(TextCase::lower(line));
  }

  // Calls `look` on the window after each line holding the label, top down, until it answers.
  template <class Look>
  auto firstInWindows(std::string_view label, std::size_t window, Look look) const -> decltype(look(std::size_t{0})) {
    const std::string wanted = TextCase::lower(label);
    for (std::size_t i = 0; i < lower.size(); ++i) {
      // When a window yields nothing the search goes on, so a label drawn twice gets a second
      // chance further down.
      if (!contains(lower[i], wanted)) continue;
      const std::size_t end = std::min(i + window, lower.size());
      for (std::size_t j = i; j < end; ++j) {
        if (auto found = look(j)) return found;
      }
    }
    return {};
  }
};

const TextPattern& percentPattern() {
  static const TextPattern pattern("([0-9]{1,3})\\s*%\\s*(used|left)", TextPattern::Case::insensitive);
  return pattern;
}

const TextPattern& resetsWord() {
  static const TextPattern pattern("resets", TextPattern::Case::insensitive);
  return pattern;
}

// Returns the used share from the first line in the label's window that holds a percent figure.
std::optional<int> percentUsed(std::string_view label, const Lines& lines) {
  return lines.firstInWindows(label, kPercentWindow, [&](std::size_t j) -> std::optional<int> {
    const auto match = percentPattern().firstMatch(lines.original[j]);
    if (!match) return std::nullopt;
    int number = 0;
    const std::string& digits = *match->groups[1];
    std::from_chars(digits.data(), digits.data() + digits.size(), number);
    const bool used = TextCase::lower(*match->groups[2]) == "used";
    // A remaining share is turned round: "30% left" gives 70. The clamp matters because three
    // digits allow figures up to 999.
    return std::clamp(used ? number : 100 - number, 0, 100);
  });
}

std::optional<std::string> resetText(std::string_view label, const Lines& lines) {
  return lines.firstInWindows(label, kResetWindow, [&](std::size_t j) -> std::optional<std::string> {
    if (!contains(lines.lower[j], "reset")) return std::nullopt;
    std::string trimmed = TextTrim::whitespace(lines.original[j]);
    const auto words = resetsWord().allMatches(trimmed);
    // With several "resets" on one line only the last phrase counts: "Resets 5pm Resets 6pm" gives
    // "Resets 6pm". With a single one the whole trimmed line is kept, including any words before
    // it.
    if (words.size() >= 2) return TextTrim::whitespace(std::string_view(trimmed).substr(words.back().begin));
    return trimmed;
  });
}

// The multiplier may stand anywhere on the screen, apart from the plan name. If both appear, "20x"
// wins because it is tested first.
std::optional<std::string> detectPlan(std::string_view screen) {
  const std::string text = TextCase::lower(screen);
  if (contains(text, "claude ultra")) return "Ultra";
  if (!contains(text, "claude max")) return contains(text, "claude pro") ? std::optional<std::string>("Pro") : std::nullopt;
  if (contains(text, "20x")) return "Max 20x";
  if (contains(text, "5x")) return "Max 5x";
  return "Max";
}

// The order decides: subscription and login messages win over a rate limit, and all three win over
// usage figures that were also found. The phrases must be lower case, since the text is lowered
// first.
ClaudeProbeStatus detectStatus(std::string_view screen, bool usageFound) {
  const std::string text = TextCase::lower(screen);
  if (contains(text, "/usage is only available for subscription plans")) return ClaudeProbeStatus::subscriptionOnly;
  if (containsAny(text, {"token has expired", "token_expired", "authentication_error", "not logged in", "please log in",
                         "log in to"})) {
    return ClaudeProbeStatus::needsLogin;
  }
  const bool limited = containsAny(text, {"rate limited", "rate limit exceeded", "endpoint is rate limited", "too many requests"});
  // The words "rate limits are" anywhere on the screen cancel this verdict, and the figures found
  // then decide between ok and parseFailed.
  if (limited && !contains(text, "rate limits are")) return ClaudeProbeStatus::rateLimited;
  return usageFound ? ClaudeProbeStatus::ok : ClaudeProbeStatus::parseFailed;
}

// The line breaks stay in the text, so a phrase that spans two rows is not matched by the status
// or plan checks.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out += lines[i];
  }
  return out;
}

ClaudeScreenLogic::ScrapeResult scrapeLines(std::vector<std::string> rendered) {
  // Must come before the move into Lines, which takes the strings away.
  const std::string screen = joined(rendered);
  const Lines lines(std::move(rendered));
  ClaudeUsageScrape scrape;
  scrape.sessionPercent = percentUsed("Current session", lines);
  scrape.weeklyAllPercent = percentUsed("Current week (all models)", lines);
  scrape.weeklyOpusPercent = percentUsed("Current week (Opus)", lines);
  scrape.weeklySonnetPercent = percentUsed("Current week (Sonnet only)", lines);
  // The longer wording is tried first; the shorter label, with its closing parenthesis, does not
  // match it.
  if (!scrape.weeklySonnetPercent) scrape.weeklySonnetPercent = percentUsed("Current week (Sonnet)", lines);
  scrape.weeklyFablePercent = percentUsed("Current week (Fable)", lines);
  scrape.sessionResets = resetText("Current session", lines);
  // This label is the common start of the weekly labels, so the first reset line below any of them
  // is taken.
  scrape.weeklyResets = resetText("Current week", lines);
  scrape.planLabel = detectPlan(screen);
  const bool usageFound = scrape.sessionPercent || scrape.weeklyAllPercent || scrape.weeklyOpusPercent ||
                          scrape.weeklySonnetPercent || scrape.weeklyFablePercent;
  return {std::move(scrape), detectStatus(screen, usageFound)};
}

// Case matters here, unlike in the label search.
bool anyLineContains(const std::vector<std::string>& lines, std::string_view part) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return contains(line, part); });
}

}  // namespace

std::vector<std::string> ClaudeScreenLogic::renderGrid(std::string_view text, int cols, int rows) {
  if (cols < 1 || rows < 1) return {};
  Screen screen(cols, rows);
  screen.replay(UnicodeText::scalars(text));
  return screen.lines();
}

ClaudeScreenLogic::ScrapeResult ClaudeScreenLogic::scrapeClaudeUsage(std::string_view text) {
  return scrapeLines(renderGrid(text, kScreenColumns, kScreenRows));
}

ClaudeScreenLogic::Judgement ClaudeScreenLogic::claudeUsageJudge(std::string_view text, bool footerSeen) {
  auto lines = renderGrid(text, kScreenColumns, kScreenRows);
  const bool footerShown = anyLineContains(lines, claudeUsagePanelFooter);
  // The footer was there before and is gone now, so this screen does not count as complete. The
  // returned flag describes this screen only; the caller has to remember an earlier sighting.
  if (!footerShown && footerSeen) return {false, false};
  if (anyLineContains(lines, "Refreshing")) return {false, footerShown};
  // Anything but parseFailed settles, so a login or rate limit message ends the wait as well as
  // real figures do.
  const bool settled = scrapeLines(std::move(lines)).status != ClaudeProbeStatus::parseFailed;
  return {settled, footerShown};
}

}  // namespace usage
