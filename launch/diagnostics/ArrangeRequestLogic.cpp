/*
 * Judges request files, reads the ones that pass, and turns their text into drag pairs or a count,
 * and plain values into log lines. readRequest is the one function here that touches the disk: it
 * reduces each stat result to EntryFacts, lets folderStanding and fileStanding judge them, and
 * reports anything but usable as refused. The parsers work on the text it returns and the line
 * builders on values handed to them. Nothing here keeps state between calls.
 */
#include "launch/diagnostics/ArrangeRequestLogic.h"

#include "app/TextTrim.h"

#include <cerrno>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ArrangeRequestLogic {
namespace {

// Sockets, FIFOs and devices match no branch and keep the default kind `other`, which both
// standing checks turn away. A link shows up as `link` only when the facts come from lstat, since
// stat would describe its target.
EntryFacts factsOf(const struct stat& info) {
  EntryFacts facts;
  if (S_ISREG(info.st_mode)) {
    facts.kind = EntryFacts::Kind::regular;
  } else if (S_ISDIR(info.st_mode)) {
    facts.kind = EntryFacts::Kind::folder;
  } else if (S_ISLNK(info.st_mode)) {
    facts.kind = EntryFacts::Kind::link;
  }
  facts.owner = info.st_uid;
  facts.mode = info.st_mode;
  facts.size = static_cast<long long>(info.st_size);
  return facts;
}

// One of the two bits is enough: mode 0664 counts as writable by others, 0644 does not.
bool othersMayWrite(mode_t mode) { return (mode & (S_IWGRP | S_IWOTH)) != 0; }

// Closes the descriptor on every way out.
struct OpenFile {
  int fd = -1;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

// Empty parts are dropped, so "a  b" gives two words and a CRLF pair acts as one break. The parts
// are views into `text` and must not outlive it.
std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = text.find_first_of(separators, start);
    const std::string_view part = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!part.empty()) parts.push_back(part);
    if (end == std::string_view::npos) break;
    // After a trailing separator `start` equals the size; substr still allows that, gives an empty
    // part, and the loop ends there.
    start = end + 1;
  }
  return parts;
}

// Only quotes and backslashes are escaped, so a"b is written as "a\"b"; other characters pass
// through as they are.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Whole points, cut towards zero; coordinates beyond any screen are held at the int range.
long long wholePoints(double value) {
  // Infinities become 0 too, not the edge of the range. NaN has to be caught before the cast,
  // because converting it to an integer is undefined.
  if (!std::isfinite(value)) return 0;
  return static_cast<long long>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

}  // namespace

// The first failed check names the reason, so a folder of another user that is also group-writable
// reports notOurs.
Standing folderStanding(const EntryFacts& folder, uid_t user) {
  if (folder.kind != EntryFacts::Kind::folder) return Standing::wrongKind;
  if (folder.owner != user) return Standing::notOurs;
  if (othersMayWrite(folder.mode)) return Standing::writableByOthers;
  return Standing::usable;
}

Standing fileStanding(const EntryFacts& file, uid_t user) {
  if (file.kind != EntryFacts::Kind::regular) return Standing::wrongKind;
  if (file.owner != user) return Standing::notOurs;
  if (othersMayWrite(file.mode)) return Standing::writableByOthers;
  // The cap itself is allowed: 65536 bytes pass, 65537 do not.
  if (file.size < 0 || file.size > kMaxRequestBytes) return Standing::tooLarge;
  return Standing::usable;
}

std::expected<std::string, RequestError> readRequest(const std::string& folder, const std::string& name) {
  struct stat info {};
  // Any failure to look at the folder counts as missing, while for the file below only ENOENT
  // does.
  if (::lstat(folder.c_str(), &info) != 0) return std::unexpected(RequestError::missing);
  if (folderStanding(factsOf(info), ::getuid()) != Standing::usable) return std::unexpected(RequestError::refused);
  const std::string path = folder + "/" + name;
  if (::lstat(path.c_str(), &info) != 0) {
    return std::unexpected(errno == ENOENT ? RequestError::missing : RequestError::unreadable);
  }
  // Checking before the open keeps an entry that is plainly a FIFO or device from being opened at
  // all.
  if (fileStanding(factsOf(info), ::getuid()) != Standing::usable) return std::unexpected(RequestError::refused);
  // Opened without following links and without waiting on a FIFO, then checked again: the
  // entry may have been swapped since it was looked at.
  OpenFile file{::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
  // A link swapped in after the check makes O_NOFOLLOW fail with ELOOP, which ends up here as
  // refused.
  if (file.fd < 0) return std::unexpected(errno == ENOENT ? RequestError::missing : RequestError::refused);
  if (::fstat(file.fd, &info) != 0) return std::unexpected(RequestError::unreadable);
  // fstat describes the file that is actually open, so a later rename or swap of the path no
  // longer affects the answer.
  if (fileStanding(factsOf(info), ::getuid()) != Standing::usable) return std::unexpected(RequestError::refused);
  // The extra byte is what reveals an oversized file: 65536 bytes leave one free and the next read
  // returns 0, while more than that fills the buffer.
  std::string buffer(static_cast<std::size_t>(kMaxRequestBytes) + 1, '\0');
  std::size_t got = 0;
  // One read may return fewer bytes than asked for, so reading goes on until end of file or a full
  // buffer; an interrupted call is repeated from the same position.
  while (got < buffer.size()) {
    const ssize_t n = ::read(file.fd, buffer.data() + got, buffer.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(RequestError::unreadable);
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // A file that grew past the cap while it was read is refused like a large one.
  if (got > static_cast<std::size_t>(kMaxRequestBytes)) return std::unexpected(RequestError::refused);
  // An empty file gives an empty string, which is a success and not an error.
  buffer.resize(got);
  return buffer;
}

std::vector<DragPair> dragPairs(std::string_view text) {
  std::vector<DragPair> pairs;
  for (const std::string_view line : split(text, "\r\n")) {
    const auto words = split(line, " ");
    // A line of one or three words is dropped without a word in the log, so a name containing a
    // space cannot be used in a request. The words are copied because the views end with `text`.
    if (words.size() == 2) pairs.emplace_back(std::string(words[0]), std::string(words[1]));
  }
  return pairs;
}

std::optional<int> mailCount(std::string_view text) {
  const std::string kept = TextTrim::whitespaceAndNewlines(text);
  std::string_view number = kept;
  // A plus sign is allowed in front of the digits, as a minus is.
  if (number.starts_with('+')) {
    number.remove_prefix(1);
    // from_chars takes a minus but no plus, so the plus is stripped by hand. Without this digit
    // check "+-5" would then be read as -5.
    if (number.empty() || number.front() < '0' || number.front() > '9') return std::nullopt;
  }
  if (number.empty()) return std::nullopt;
  int value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // Text such as "7a" or "12 3" stops the parse before the end, and 99999999999 sets an
  // out-of-range error; both give no count.
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

std::vector<double> dragSteps(double from, double to) {
  std::vector<double> steps;
  steps.reserve(kDragSteps);
  for (int i = 1; i <= kDragSteps; ++i) {
    // The start itself is not a step: from 0 to 100 gives 4, 8, 12 and so on up to 100. The cast
    // avoids integer division, which would give 0 for every step but the last.
    steps.push_back(from + (static_cast<double>(i) / kDragSteps) * (to - from));
  }
  return steps;
}

std::string pairsDescription(const std::vector<DragPair>& pairs) {
  std::string out = "[";
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0) out += ", ";
    out += "(" + quoted(pairs[i].first) + ", " + quoted(pairs[i].second) + ")";
  }
  return out + "]";
}

std::string startLine(const std::vector<DragPair>& pairs, double idleSeconds) {
  return "ARRANGE " + std::to_string(pairs.size()) + " Command-drag(s) after " + std::to_string(wholePoints(idleSeconds)) +
         " s idle: " + pairsDescription(pairs);
}

std::string draggedLine(const std::string& moving, double minX, double maxX, const std::string& anchor,
                        double anchorMinX) {
  return "ARRANGE " + moving + " " + std::to_string(wholePoints(minX)) + ".." + std::to_string(wholePoints(maxX)) +
         " dragged to just left of " + anchor + " at " + std::to_string(wholePoints(anchorMinX));
}

std::string skippedLine(const std::string& moving, const std::string& anchor) {
  return "ARRANGE " + moving + " -> " + anchor + ": no frame for one of them - skipped";
}

std::string doneLine(const std::optional<std::vector<std::string>>& layout) {
  std::string order;
  if (!layout) {
    order = "unknown";
  } else {
    // Keys are joined by single spaces. An empty layout leaves nothing after "now", which keeps it
    // apart from "unknown".
    for (const std::string& key : *layout) order += (order.empty() ? "" : " ") + key;
  }
  return "ARRANGE done - order now " + order;
}

std::string mailCountLine(int count) { return "TEST Mail icon shows an unread count of " + std::to_string(count); }

std::string realMailCountLine() { return "TEST Mail icon shows the real count again"; }

}  // namespace ArrangeRequestLogic
