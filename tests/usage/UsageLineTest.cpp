/*
 * Checks how a log line becomes a usage entry, from its timestamp and token weights up to the
 * whole line. Tables of fixed cases pin the rules by example. Generated lines then go both to
 * parseUsageLine and to referenceParse, which applies the same rules to a document parsed by
 * nlohmann::json, and the two must agree at every scan width. The reference itself uses ISOParser,
 * usageUnits and CountMath, so a mistake in those has to be caught by the tables.
 */
#include "usage/UsageLine.h"

#include "usage/CountMath.h"
#include "usage/ISOParser.h"

#include "tests/usage/ScanWidths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace usage;

namespace usage {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UsageEntry. Fixed notation keeps large timestamps out of exponent form, and the quotes tell an
// empty model from a missing one, which prints as none.
void PrintTo(const UsageEntry& e, std::ostream* os) {
  *os << "{t=" << std::fixed << e.timestamp << " units=" << e.units << " tokens=(" << e.tokens.input << ","
      << e.tokens.output << "," << e.tokens.cacheCreation << "," << e.tokens.cacheRead << ") model="
      << (e.model ? "\"" + *e.model + "\"" : std::string("none")) << "}";
}
}  // namespace usage

namespace {

// Counts and sums stop at these two ends instead of wrapping round.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// An independent clock for expectations: libc's timegm.
platform::Date utc(int year, int month, int day, int hour, int minute, int second, double fraction = 0) {
  // Zeroed first, so the fields not set below hold no stray values.
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so March 2025 is stored as year 125 and
  // month 2.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // timegm reads the fields as UTC whatever the local zone is. The fraction is added afterwards
  // because std::tm holds whole seconds.
  return platform::dateFromUnixTime(static_cast<double>(::timegm(&tm))) + fraction;
}

TEST(ISOParserTest, ReadsBothZonedFormsAndNothingElse) {
  const ISOParser iso;
  struct Case {
    const char* text;
    std::optional<platform::Date> expected;
  };
  // An offset is taken away to reach UTC: 09:15 at +05:30 is 03:45, and 09:15 at -08:00 is 17:15.
  // The refused forms include a 29 February outside a leap year, the hour 24, an offset without
  // its colon and blanks around the text.
  const Case cases[] = {
      {"2025-03-01T09:15:30Z", utc(2025, 3, 1, 9, 15, 30)},
      {"2025-03-01T09:15:30.250Z", utc(2025, 3, 1, 9, 15, 30, 0.25)},
      {"2025-03-01T09:15:30.5+05:30", utc(2025, 3, 1, 3, 45, 30, 0.5)},
      {"2025-03-01T09:15:30-08:00", utc(2025, 3, 1, 17, 15, 30)},
      {"2025-03-01T09:15:30.123456Z", utc(2025, 3, 1, 9, 15, 30, 0.123456)},
      {"2025-03-01t09:15:30z", utc(2025, 3, 1, 9, 15, 30)},
      {"2024-02-29T23:59:59Z", utc(2024, 2, 29, 23, 59, 59)},
      {"1969-12-31T23:00:00Z", utc(1969, 12, 31, 23, 0, 0)},
      {"2025-03-01T09:15:30", std::nullopt},  // no zone designator
      {"2025-03-01T09:15:30.250", std::nullopt},
      {"2025-03-01 09:15:30Z", std::nullopt},
      {"2025-03-01T09:15:30.Z", std::nullopt},
      {"2025-03-01T09:15:30+0530", std::nullopt},
      {"2025-03-01T09:15:30+05", std::nullopt},
      {"2025-02-29T00:00:00Z", std::nullopt},
      {"2025-13-01T00:00:00Z", std::nullopt},
      {"2025-03-01T24:00:00Z", std::nullopt},
      {"2025-3-01T09:15:30Z", std::nullopt},
      {" 2025-03-01T09:15:30Z", std::nullopt},
      {"2025-03-01T09:15:30Z ", std::nullopt},
      {"", std::nullopt},
      {"1741000000", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = iso.date(c.text);
    // Has to be an ASSERT: if only one side held a value, the comparison below would dereference
    // an empty optional.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
    if (got) {
      // Fractions such as 0.123456 have no exact double, so the two ways of reaching the date may
      // differ in the last bits.
      EXPECT_NEAR(*got, *c.expected, 1e-6) << c.text;
    }
  }
}

TEST(UsageUnitsTest, CacheReadsWeighOneTenthTruncatedAndSumsSaturate) {
  struct Case {
    TokenBreakdown tokens;
    std::int64_t units;
  };
  // The fields are input, output, cache creation and cache reads. In the first case 1234 cache
  // reads weigh 123, and 100 + 20 + 5 + 123 = 248. Truncation goes towards zero, so -19 reads
  // weigh -1 and not -2. Opposite extremes cancel to -1 without being clamped.
  const Case cases[] = {
      {{100, 20, 5, 1234}, 248},
      {{0, 0, 0, 9}, 0},
      {{0, 0, 0, 10}, 1},
      {{0, 0, 0, 19}, 1},
      {{0, 0, 0, -19}, -1},
      {{-5, 2, 0, 0}, -3},
      {{kMax, 1, 0, 0}, kMax},
      {{kMin, -1, 0, 0}, kMin},
      {{kMax, kMin, 0, 0}, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(usageUnits(c.tokens), c.units);
}

TEST(UsageUnitsTest, DictionaryFormReadsNumbersAndBooleansOnly) {
  using platform::Value;
  using platform::ValueDictionary;
  // 12.7 is cut to 12, true counts 1, the string counts 0 although it holds digits, and 25 cache
  // reads weigh 2. The unknown key adds nothing, which makes 15.
  EXPECT_EQ(usageUnits(ValueDictionary{{"input_tokens", Value(12.7)},
                                       {"output_tokens", Value(true)},
                                       {"cache_creation_input_tokens", Value("40")},
                                       {"cache_read_input_tokens", Value(std::int64_t{25})},
                                       {"other", Value(std::int64_t{1000})}}),
            12 + 1 + 0 + 2);
  EXPECT_EQ(usageUnits(ValueDictionary{{"input_tokens", Value(1e300)}}), kMax);
  EXPECT_EQ(usageUnits(ValueDictionary{{"input_tokens", Value(platform::ValueArray{Value(5)})}}), 0);
}

// Builds a log line from its interesting parts.
std::string line(const std::string& usageObject, const std::string& extra = "",
                 const std::string& timestamp = "\"2025-03-01T09:15:30.250Z\"") {
  // The timestamp goes in as raw JSON, so callers bring the quotes themselves and can also pass a
  // bare number. A non-empty extra has to begin with a comma, and it lands at the top level, ahead
  // of the message.
  return "{\"type\":\"assistant\",\"timestamp\":" + timestamp + extra +
         ",\"message\":{\"model\":\"m1\",\"usage\":" + usageObject + "}}";
}

TEST(ParseUsageLineTest, ReadsTheLinesTheLogsHold) {
  const ISOParser iso;
  const platform::Date at = utc(2025, 3, 1, 9, 15, 30, 0.25);
  const std::string full =
      R"({"input_tokens":100,"output_tokens":20,"cache_creation_input_tokens":5,"cache_read_input_tokens":1234})";
  // An expected nullopt means that the line must give no entry at all.
  struct Case {
    const char* name;
    std::string text;
    std::optional<UsageEntry> expected;
  };
  // In the mixed case the string counts 0, 12.7 gives 12 and true gives 1, so the units are 13. In
  // the duplicate case the last top-level usage is the number 5; as it is not an object, the
  // message's usage with 4 tokens is taken, and the earlier object with 3 is not. Lines broken
  // anywhere, even in a member that is otherwise skipped, give no entry.
  const std::vector<Case> cases = {
      {"message usage and model", line(full), UsageEntry{at, 248, {100, 20, 5, 1234}, "m1"}},
      {"whole-second timestamp", line(full, "", "\"2025-03-01T09:15:30Z\""),
       UsageEntry{utc(2025, 3, 1, 9, 15, 30), 248, {100, 20, 5, 1234}, "m1"}},
      {"timestamp without zone", line(full, "", "\"2025-03-01T09:15:30\""), std::nullopt},
      {"timestamp as number", line(full, "", "1740820530"), std::nullopt},
      {"timestamp with escapes", line(full, "", R"("2025-03-01T09:15:30\u002e250Z")"),
       UsageEntry{at, 248, {100, 20, 5, 1234}, "m1"}},
      {"nine cache reads weigh nothing", line(R"({"cache_read_input_tokens":9})"), std::nullopt},
      {"ten cache reads weigh one", line(R"({"cache_read_input_tokens":10})"), UsageEntry{at, 1, {0, 0, 0, 10}, "m1"}},
      {"string digits count 0, fractions truncate, true is 1",
       line(R"({"input_tokens":"500","output_tokens":12.7,"cache_creation_input_tokens":true,"cache_read_input_tokens":false})"),
       UsageEntry{at, 13, {0, 12, 1, 0}, "m1"}},
      {"exponents, negatives and null",
       line(R"({"input_tokens":2.5E+2,"output_tokens":-0.9,"cache_creation_input_tokens":null,"cache_read_input_tokens":[5]})"),
       UsageEntry{at, 250, {250, 0, 0, 0}, "m1"}},
      {"huge numbers saturate",
       line(R"({"input_tokens":99999999999999999999999,"output_tokens":1e30,"cache_read_input_tokens":1e400})"),
       UsageEntry{at, kMax, {kMax, kMax, 0, kMax}, "m1"}},
      {"negative units give nothing", line(R"({"input_tokens":-100,"output_tokens":20})"), std::nullopt},
      {"top-level usage string falls back to the message's", line(full, R"(,"usage":"n/a")"),
       UsageEntry{at, 248, {100, 20, 5, 1234}, "m1"}},
      {"top-level usage object wins", line(full, R"(,"usage":{"output_tokens":7})"), UsageEntry{at, 7, {0, 7, 0, 0}, "m1"}},
      {"top-level model number falls back", line(full, R"(,"model":42)"), UsageEntry{at, 248, {100, 20, 5, 1234}, "m1"}},
      {"top-level model string wins", line(full, R"(,"model":"")"), UsageEntry{at, 248, {100, 20, 5, 1234}, ""}},
      {"no model anywhere",
       R"({"timestamp":"2025-03-01T09:15:30.250Z","usage":{"input_tokens":3},"message":{"model":null}})",
       UsageEntry{at, 3, {3, 0, 0, 0}, std::nullopt}},
      {"message not an object", R"({"timestamp":"2025-03-01T09:15:30.250Z","message":"x","model":"q"})", std::nullopt},
      {"a later duplicate member wins",
       R"({"timestamp":"2025-03-01T09:15:30.250Z","usage":{"input_tokens":3},"usage":5,"message":{"usage":{"input_tokens":4}}})",
       UsageEntry{at, 4, {4, 0, 0, 0}, std::nullopt}},
      {"escaped key names are the same keys",
       R"({"timestamp":"2025-03-01T09:15:30.250Z","us\u0061ge":{"input_tokens":3},"\u006dodel":"\u00e9\ud83d\ude00"})",
       UsageEntry{at, 3, {3, 0, 0, 0}, "\xC3\xA9\xF0\x9F\x98\x80"}},
      {"whitespace and a byte-order mark", "\xEF\xBB\xBF { \"timestamp\" : \"2025-03-01T09:15:30.250Z\" ,\t\"usage\" : { \"input_tokens\" : 3 } }\r",
       UsageEntry{at, 3, {3, 0, 0, 0}, std::nullopt}},
      {"array", "[" + line(full) + "]", std::nullopt},
      {"empty", "", std::nullopt},
      {"cut before the closing brace", line(full).substr(0, line(full).size() - 1), std::nullopt},
      {"trailing garbage", line(full) + "x", std::nullopt},
      {"two objects", line(full) + line(full), std::nullopt},
      {"trailing comma", R"({"timestamp":"2025-03-01T09:15:30Z","usage":{"input_tokens":3},})", std::nullopt},
      {"leading zero", R"({"timestamp":"2025-03-01T09:15:30Z","usage":{"input_tokens":03}})", std::nullopt},
      {"raw control byte in a string", "{\"timestamp\":\"2025-03-01T09:15:30Z\",\"x\":\"a\tb\",\"usage\":{\"input_tokens\":3}}", std::nullopt},
      {"invalid UTF-8 in a string", "{\"timestamp\":\"2025-03-01T09:15:30Z\",\"x\":\"\xC0\xAF\",\"usage\":{\"input_tokens\":3}}", std::nullopt},
      {"lone surrogate escape", R"({"timestamp":"2025-03-01T09:15:30Z","x":"\udc00","usage":{"input_tokens":3}})", std::nullopt},
      {"deep nesting elsewhere is fine",
       R"({"timestamp":"2025-03-01T09:15:30Z","x":)" + std::string(2000, '[') + std::string(2000, ']') +
           R"(,"usage":{"input_tokens":3}})",
       UsageEntry{utc(2025, 3, 1, 9, 15, 30), 3, {3, 0, 0, 0}, std::nullopt}},
      {"unbalanced deep nesting", R"({"timestamp":"2025-03-01T09:15:30Z","x":)" + std::string(2000, '[') +
                                      std::string(1999, ']') + R"(,"usage":{"input_tokens":3}})",
       std::nullopt},
  };
  for (const Case& c : cases) {
    // The case's name is printed rather than its text, which can run to thousands of brackets.
    EXPECT_EQ(parseUsageLine(c.text, iso), c.expected) << c.name;
  }
}

TEST(ParseUsageLineTest, RepeatedLinesGiveEqualEntries) {
  const ISOParser iso;
  const std::string text = line(R"({"input_tokens":3})");
  const auto first = parseUsageLine(text, iso);
  ASSERT_TRUE(first.has_value());
  // Both calls share one ISOParser, so the first must leave nothing behind in it that changes the
  // second.
  EXPECT_EQ(parseUsageLine(text, iso), first);
}

// The same rule over a fully parsed document: the reference the fast reader must agree with.
// Nothing comparable when the document holds a number beyond the double range, which the
// reference refuses and the reader saturates.
struct Reference {
  // While this is true, an empty entry is a real answer: the reader must give none either.
  bool comparable = true;
  std::optional<UsageEntry> entry;
};

// Returning {} means comparable with no entry, which is the answer for a broken line as well as
// for one without usable usage.
Reference referenceParse(const std::string& text, const ISOParser& iso) {
  using nlohmann::json;
  json document;
  try {
    // The handler for out_of_range has to come first, since that type derives from
    // json::exception. In the other order a line holding 1e400 would count as one without an
    // entry, while the reader saturates the number and may return one.
    document = json::parse(text);
  } catch (const json::out_of_range&) {
    return {false, std::nullopt};
  } catch (const json::exception&) {
    return {};
  }
  if (!document.is_object()) return {};
  const auto stamp = document.find("timestamp");
  if (stamp == document.end() || !stamp->is_string()) return {};
  const auto date = iso.date(stamp->get<std::string>());
  if (!date) return {};
  // Points into the document, as does usageObject below, so the document must stay alive and
  // unchanged until the entry is built.
  const json* message = nullptr;
  if (const auto found = document.find("message"); found != document.end() && found->is_object()) message = &*found;
  const json* usageObject = nullptr;
  // A top-level usage counts only if it is an object. With a string or a number there, the
  // message's usage is tried instead.
  if (const auto found = document.find("usage"); found != document.end() && found->is_object()) {
    usageObject = &*found;
  } else if (message != nullptr) {
    if (const auto inner = message->find("usage"); inner != message->end() && inner->is_object()) usageObject = &*inner;
  }
  if (usageObject == nullptr) return {};
  auto count = [&](const char* key) -> std::int64_t {
    const auto found = usageObject->find(key);
    if (found == usageObject->end()) return 0;
    if (found->is_boolean()) return found->get<bool>() ? 1 : 0;
    // Has to be asked before is_number_integer, which is also true for unsigned values. Read as a
    // signed number, 18446744073709551615 would turn into -1 instead of stopping at kMax.
    if (found->is_number_unsigned()) {
      const auto value = found->get<std::uint64_t>();
      return value > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<std::int64_t>(value);
    }
    if (found->is_number_integer()) return found->get<std::int64_t>();
    // Integers too long for 64 bits arrive here as well, because the parser stores them as
    // doubles. 99999999999999999999 ends up as kMax.
    if (found->is_number_float()) return CountMath::fromDouble(found->get<double>());
    return 0;
  };
  const TokenBreakdown tokens{count("input_tokens"), count("output_tokens"), count("cache_creation_input_tokens"),
                              count("cache_read_input_tokens")};
  const std::int64_t units = usageUnits(tokens);
  // Zero is refused along with negatives, so a line with nothing but nine cache reads gives no
  // entry.
  if (units <= 0) return {};
  UsageEntry entry{*date, units, tokens, std::nullopt};
  // The model is looked up apart from the usage, so one can come from the top level and the other
  // from the message. An empty string at the top level still wins, while a number there falls
  // back.
  if (const auto model = document.find("model"); model != document.end() && model->is_string()) {
    entry.model = model->get<std::string>();
  } else if (message != nullptr) {
    if (const auto inner = message->find("model"); inner != message->end() && inner->is_string()) {
      entry.model = inner->get<std::string>();
    }
  }
  return {true, entry};
}

// Random lines shaped like log lines: the members that matter, at random places and of random
// kinds, among noise; then some are damaged.
class LineGenerator {
 public:
  // The standard fixes the engine's sequence but not that of the distributions, so the same seed
  // can give other lines with another standard library.
  explicit LineGenerator(unsigned seed) : random_(seed) {}

  std::string next() {
    std::string text = object(0, true);
    // A damaged line can still be valid JSON, for instance when the change falls inside a string,
    // so damage does not mean that no entry is expected.
    if (chance(0.35)) damage(text);
    return text;
  }

 private:
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random_) < p; }
  // Gives 0 to n - 1, so n has to be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  std::string space() { return chance(0.1) ? std::string(" \t\r\n").substr(static_cast<std::size_t>(pick(4)), 1) : ""; }

  std::string key(const std::string& name) {
    // The escape spells the same name, so the reader has to decode keys before comparing them.
    if (name == "usage" && chance(0.05)) return "\"us\\u0061ge\"";
    return "\"" + name + "\"";
  }

  std::string string() {
    // The pieces are already in JSON form, so joining them in any order gives a valid string. Some
    // look like structure or like the usage key, which must not mislead the reader inside a
    // string.
    static const char* const pieces[] = {"abc", "\\n", "\\\"", "\\\\", "\\/", "\\u00e9", "\\ud83d\\ude00", "\xC3\xA9",
                                         "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "usage", "\\\"usage\\\"", " ", "{", "]"};
    std::string s = "\"";
    const int count = chance(0.2) ? pick(60) : pick(6);  // long ones cross the reader's blocks
    for (int i = 0; i < count; ++i) s += pieces[pick(static_cast<int>(std::size(pieces)))];
    return s + "\"";
  }

  std::string number() {
    // Mixes in strings, literals, an array and an object, since counts and models of the wrong
    // kind have rules of their own.
    static const char* const numbers[] = {"0",    "7",     "-3",   "12.7", "-0.9",  "1e3",  "2.5E+2", "4e-2",
                                          "1234", "true",  "false", "100",  "99999999999999999999", "-9223372036854775808",
                                          "1e25", "\"12\"", "null", "[1]",  "{}"};
    return numbers[pick(static_cast<int>(std::size(numbers)))];
  }

  std::string timestamp() {
    // The last four are unusable: one lacks its zone, one is no date, and two are not strings.
    static const char* const stamps[] = {"\"2025-03-01T09:15:30.250Z\"", "\"2025-03-01T09:15:30Z\"",
                                         "\"2025-03-01T09:15:30+02:00\"", "\"2025-03-01T09:15:30\"", "\"yesterday\"",
                                         "1740820530", "null"};
    return stamps[pick(static_cast<int>(std::size(stamps)))];
  }

  std::string value(int depth) {
    // Beyond depth 3 just the first three cases can be drawn. They do not nest, which ends the
    // recursion.
    switch (pick(depth > 3 ? 3 : 5)) {
      case 0: return string();
      case 1: return number();
      case 2: return chance(0.5) ? "null" : "true";
      case 3: return object(depth + 1, false);
      default: {
        std::string s = "[" + space();
        const int count = pick(4);
        for (int i = 0; i < count; ++i) s += (i ? "," : "") + space() + value(depth + 1);
        return s + "]";
      }
    }
  }

  std::string usageObject() {
    static const char* const names[] = {"input_tokens", "output_tokens", "cache_creation_input_tokens",
                                        "cache_read_input_tokens", "service_tier"};
    std::string s = "{";
    const int count = pick(6);
    for (int i = 0; i < count; ++i) {
      // Names are drawn with replacement, so a count can appear twice, and the later one then has
      // to win. The 5 in pick must match the length of names.
      s += (i ? "," : "") + space() + key(names[pick(5)]) + space() + ":" + space() + number();
    }
    return s + "}";
  }

  std::string object(int depth, bool top) {
    std::vector<std::string> members;
    const int noise = pick(4);
    // At the top level these values can be objects of depth 1, which may carry a usage and a model
    // of their own. The reader must not take them for the message's.
    for (int i = 0; i < noise; ++i) members.push_back(key(chance(0.5) ? "type" : "content") + ":" + value(depth));
    if (top) {
      if (chance(0.9)) members.push_back(key("timestamp") + ":" + timestamp());
      if (chance(0.4)) members.push_back(key("usage") + ":" + (chance(0.8) ? usageObject() : value(depth)));
      if (chance(0.4)) members.push_back(key("model") + ":" + (chance(0.7) ? string() : number()));
      if (chance(0.8)) members.push_back(key("message") + ":" + (chance(0.9) ? object(depth + 1, false) : value(depth)));
      // Repeats the member only if the earlier draw added one too. The shuffle then decides which
      // of them comes last and wins.
      if (chance(0.1)) members.push_back(key("usage") + ":" + usageObject());  // a duplicate
    } else if (depth == 1) {
      if (chance(0.8)) members.push_back(key("usage") + ":" + (chance(0.8) ? usageObject() : value(depth)));
      if (chance(0.6)) members.push_back(key("model") + ":" + (chance(0.8) ? string() : number()));
    }
    std::shuffle(members.begin(), members.end(), random_);
    std::string s = "{" + space();
    for (std::size_t i = 0; i < members.size(); ++i) s += (i ? "," : "") + space() + members[i] + space();
    return s + "}";
  }

  void damage(std::string& text) {
    // pick needs at least one position to choose from.
    if (text.empty()) return;
    const auto at = static_cast<std::size_t>(pick(static_cast<int>(text.size())));
    switch (pick(4)) {
      case 0: text.resize(at); break;
      // Draws from all 256 byte values, so it can also put back the byte that was there.
      case 1: text[at] = static_cast<char>(pick(256)); break;
      // The literal holds twelve characters and its terminating zero. pick(13) reaches that one
      // too, so a NUL byte can be inserted.
      case 2: text.insert(at, 1, "{}[]\",:\\ \x80\xC3\x01"[pick(13)]); break;
      default: text.erase(at, 1); break;
    }
  }

  // Shared by all the draws, so adding or removing one changes the lines that follow. Many draws
  // sit in one + expression, whose operands have no fixed order of evaluation, so compilers may
  // differ as well.
  std::mt19937 random_;
};

TEST(ParseUsageLineTest, AgreesWithAFullJsonParserOnRandomLines) {
  usagetests::atEveryScanWidth([] {
    const ISOParser iso;
    // Created inside the callback, so each width starts from the seed again and reads the same
    // lines.
    LineGenerator generator(20250301);
    int compared = 0, entries = 0;
    for (int i = 0; i < 40000; ++i) {
      const std::string text = generator.next();
      const Reference expected = referenceParse(text, iso);
      if (!expected.comparable) continue;
      ++compared;
      if (expected.entry) ++entries;
      // Stops this width at its first mismatch and prints the line that caused it.
      ASSERT_EQ(parseUsageLine(text, iso), expected.entry) << text;
    }
    // The generator must exercise both outcomes substantially.
    EXPECT_GT(compared, 39000);
    EXPECT_GT(entries, 3000);
    EXPECT_LT(entries, compared - 3000);
  });
}

// A quote, backslash, escape or UTF-8 sequence at every offset around the 16-, 32- and 64-byte
// steps, counted both from the line's start and from the string's: inside the model name
// (read), inside a skipped member before the usage, and as the member's closing quote.
TEST(ParseUsageLineTest, AgreesWithAFullJsonParserAtTheEdgesOfEveryStep) {
  static const char* const pieces[] = {"",           "\\\"",      "\\\\",     "\\\\\\\"", "\\u00e9",
                                       "\\uD83D\\uDE00", "\xC3\xA9",   "\xF0\x9F\x98\x80", "\\uD83D", "\x01",
                                       "\\x",         "\xE2\x82"};
  usagetests::atEveryScanWidth([] {
    const ISOParser iso;
    int entries = 0;
    for (const char* piece : pieces) {
      // Running to 70 carries a piece across the 64-byte step, including the ones of several
      // bytes.
      for (std::size_t at = 0; at <= 70; ++at) {
        // The text starts 10 bytes into the first line below, after the brace, the key and the
        // opening quote. With 6 fillers the piece therefore stands at byte 16 of the line, and
        // with 16 fillers at byte 16 of the string.
        const std::string text = std::string(at, 'x') + piece;
        // The third form puts the blanks before the brace, so the piece moves along the line while
        // its place in the string stays the same. The loop variable hides the function of the same
        // name.
        for (const std::string& line :
             {R"({"model":")" + text + R"(","timestamp":"2025-03-01T09:15:30Z","usage":{"input_tokens":5}})",
              R"({"content":")" + text + R"(","timestamp":"2025-03-01T09:15:30Z","usage":{"input_tokens":5}})",
              std::string(at, ' ') + R"({"timestamp":"2025-03-01T09:15:30Z","message":{"model":")" + piece +
                  R"(x","usage":{"input_tokens":5}}})"}) {
          const Reference expected = referenceParse(line, iso);
          // None of these lines holds a number beyond the double range, so the reference can judge
          // all of them.
          ASSERT_TRUE(expected.comparable);
          if (expected.entry) ++entries;
          ASSERT_EQ(parseUsageLine(line, iso), expected.entry) << line;
        }
      }
    }
    // Eight of the twelve pieces are valid, which makes 8 * 71 * 3 = 1704 entries out of 2556
    // lines. The other four are a lone surrogate, a raw control byte, an unknown escape and a cut
    // UTF-8 sequence.
    EXPECT_GT(entries, 1000);  // most pieces are valid, so most lines give an entry
  });
}

}  // namespace
