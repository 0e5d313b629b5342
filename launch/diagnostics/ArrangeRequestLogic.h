#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

// The request files a tester leaves in the diagnostics folder (a look, a mail count, test
// drags): which files may be acted on, what their text says, and the lines written about them.
// Apart from `readRequest`, which looks at the disk, these take values and return values.
namespace ArrangeRequestLogic {

// A request larger than this is not ours to read.
inline constexpr long long kMaxRequestBytes = 64 * 1024;
// Test drags wait until nobody has touched the mouse or keyboard for this long.
inline constexpr double kIdleBeforeDrags = 30;
// Each drag moves the pointer in this many steps.
inline constexpr int kDragSteps = 25;

// What the file system says of one entry (not following a link).
struct EntryFacts {
  enum class Kind { regular, folder, link, other };
  Kind kind = Kind::other;
  uid_t owner = 0;
  mode_t mode = 0;
  long long size = 0;
};

enum class Standing { usable, wrongKind, notOurs, writableByOthers, tooLarge };

// A folder we act in: a real folder of `user` that nobody else may write into.
[[nodiscard]] Standing folderStanding(const EntryFacts& folder, uid_t user);
// A request we act on: a regular file (not a link) of `user` that nobody else may write,
// at most `kMaxRequestBytes`.
[[nodiscard]] Standing fileStanding(const EntryFacts& file, uid_t user);

enum class RequestError { missing, refused, unreadable };

// The bytes of `name` in `folder` when both stand as above; nothing is read otherwise.
[[nodiscard]] std::expected<std::string, RequestError> readRequest(const std::string& folder, const std::string& name);

// "moving anchor" lines of a DRAG request, in file order: lines split at line breaks, words at
// spaces, empty ones dropped; only lines of exactly two words count.
using DragPair = std::pair<std::string, std::string>;
[[nodiscard]] std::vector<DragPair> dragPairs(std::string_view text);

// The whole number in a TEST_MAILCOUNT request (white space around it ignored); none when the
// text is not one integer or it does not fit an int.
[[nodiscard]] std::optional<int> mailCount(std::string_view text);

// The x of each drag step from `from` to `to`, the last one at `to`.
[[nodiscard]] std::vector<double> dragSteps(double from, double to);

// The pairs as a bracketed list of quoted tuples: [("a", "b"), ("c", "d")].
[[nodiscard]] std::string pairsDescription(const std::vector<DragPair>& pairs);
[[nodiscard]] std::string startLine(const std::vector<DragPair>& pairs, double idleSeconds);
[[nodiscard]] std::string draggedLine(const std::string& moving, double minX, double maxX, const std::string& anchor,
                                      double anchorMinX);
[[nodiscard]] std::string skippedLine(const std::string& moving, const std::string& anchor);
// `layout` none: the order could not be read.
[[nodiscard]] std::string doneLine(const std::optional<std::vector<std::string>>& layout);
[[nodiscard]] std::string mailCountLine(int count);
[[nodiscard]] std::string realMailCountLine();

}  // namespace ArrangeRequestLogic
