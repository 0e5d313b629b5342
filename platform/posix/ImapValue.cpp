/*
 * Turns the text of one IMAP response into a tree of values, and measures the memory such a tree
 * holds. parseImapResponse runs a Tokenizer over the text once; its readers share the position
 * at_, start at the current character and leave at_ just behind what they took. Open lists wait on
 * a stack and move into their parent when they close, while the readable line is gathered
 * alongside. Parse failures come back as text, and the accessors answer none, NIL or an empty
 * string for what is absent.
 */
#include "platform/posix/ImapValue.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace posix {
namespace {

// The sizes are compared first because std::equal takes its length from `a` alone and would read
// past a shorter `b`. The casts keep bytes above 127 from reaching std::tolower as negative
// numbers, which is undefined.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A heap block of `bytes` as the allocator hands it out: a header word, then 16-byte steps.
std::size_t heapBlock(std::size_t bytes) {
  if (bytes == 0) return 0;
  // With an 8-byte header word, 24 bytes give 24 + 8 + 15 = 47, cut down to 32; 25 bytes give 48.
  return std::max<std::size_t>(32, (bytes + sizeof(std::size_t) + 15) & ~std::size_t{15});
}

std::size_t stringHeap(const std::string& text) {
  // Short texts live inside the string itself.
  return text.capacity() > std::string().capacity() ? heapBlock(text.capacity() + 1) : 0;
}

// Counts what hangs off the value, not the value object itself, which already lies in the block of
// the vector that holds it.
std::size_t valueHeap(const ImapValue& value) {
  std::size_t bytes = stringHeap(value.text) + heapBlock(value.items.capacity() * sizeof(ImapValue));
  for (const ImapValue& item : value.items) bytes += valueHeap(item);
  return bytes;
}

class Tokenizer {
 public:
  Tokenizer(std::string_view text, std::size_t mostKeptBytes) : text_(text), mostKept_(mostKeptBytes) {}

  std::expected<ImapResponse, std::string> run() {
    ImapResponse response;
    std::vector<ImapValue> stack;  // open lists
    std::vector<ImapValue> top;
    // What the values built so far keep, counted as they come: a flood of tiny atoms stops at
    // the room left, not after it has been built whole.
    std::size_t kept = sizeof(ImapResponse);
    bool pastRoom = false;
    // Adds to the innermost open list, or to the top level when none is open. Passing the limit
    // just sets the flag: the next turn of the loop acts on it, and the test after the loop covers
    // the last value.
    auto push = [&](ImapValue value) {
      kept += sizeof(ImapValue) + stringHeap(value.text);
      if (kept + response.line.size() > mostKept_) pastRoom = true;
      if (stack.empty()) top.push_back(std::move(value));
      else stack.back().items.push_back(std::move(value));
    };
    while (at_ < text_.size()) {
      if (pastRoom) return std::unexpected(std::string(kImapPastKeptBytes));
      const char c = text_[at_];
      if (c == ' ' || c == '\r' || c == '\n') {
        if (c != '\r' && c != '\n') response.line.push_back(c);
        ++at_;
        continue;
      }
      if (c == '(') {
        // 64 open lists are accepted and the 65th fails, which also bounds the depth of recursion
        // when the tree is measured or destroyed.
        if (stack.size() >= kImapMostNesting) return std::unexpected("response nested too deeply");
        stack.push_back(ImapValue{ImapValue::Kind::list, {}, {}});
        response.line.push_back(c);
        ++at_;
        continue;
      }
      if (c == ')') {
        if (stack.empty()) return std::unexpected("unbalanced parenthesis in response");
        ImapValue done = std::move(stack.back());
        // Popped before the push, so that push finds the enclosing list at the back of the stack.
        stack.pop_back();
        // Kept as long as the answer is: no room to spare behind a list.
        done.items.shrink_to_fit();
        push(std::move(done));
        response.line.push_back(c);
        ++at_;
        continue;
      }
      if (c == '"') {
        auto quoted = readQuoted();
        if (!quoted) return std::unexpected(quoted.error());
        // The line gets the text with its escapes already undone, and has to be extended before
        // the text is moved into the value.
        response.line += '"' + *quoted + '"';
        push(ImapValue{ImapValue::Kind::string, std::move(*quoted), {}});
        continue;
      }
      if (c == '{') {
        auto literal = readLiteral();
        if (!literal) return std::unexpected(literal.error());
        push(ImapValue{ImapValue::Kind::string, std::move(*literal), {}});
        continue;
      }
      if (stack.empty() && top.size() == 1 && top[0].isAtom("+")) {
        // A continuation request carries free text only.
        while (at_ < text_.size() && text_[at_] != '\r' && text_[at_] != '\n') response.line.push_back(text_[at_++]);
        break;
      }
      const std::size_t start = at_;
      std::string atom = readAtom();
      response.line.append(text_.substr(start, at_ - start));
      // For "a1 NO [ALERT] Try later" the values are a1, NO and [ALERT]; the line keeps the whole
      // text, from which statusText() gives "[ALERT] Try later".
      if (stack.empty() && top.size() >= 2 && isStatusWordAt(top)) {
        // The rest of a status response is human text: keep it whole, do not parse it.
        top.push_back(ImapValue{ImapValue::Kind::atom, std::move(atom), {}});
        while (at_ < text_.size() && text_[at_] != '\r' && text_[at_] != '\n') response.line.push_back(text_[at_++]);
        at_ = text_.size();
        break;
      }
      // A quoted "NIL" went through readQuoted and stays a string.
      if (equalsIgnoringCase(atom, "NIL")) push(ImapValue{});
      else push(ImapValue{ImapValue::Kind::atom, std::move(atom), {}});
    }
    if (pastRoom) return std::unexpected(std::string(kImapPastKeptBytes));
    if (!stack.empty()) return std::unexpected("unbalanced parenthesis in response");
    top.shrink_to_fit();
    response.values = std::move(top);
    response.line.shrink_to_fit();
    return response;
  }

 private:
  // After "tag OK" or "* NO" etc. the text is free; "* 3 FETCH" and "* LIST" stay parsed.
  static bool isStatusWordAt(const std::vector<ImapValue>& top) {
    const ImapValue& word = top[1];
    if (top.size() != 2) return false;
    return word.isAtom("OK") || word.isAtom("NO") || word.isAtom("BAD") || word.isAtom("BYE") ||
           word.isAtom("PREAUTH");
  }

  std::string readAtom() {
    std::string atom;
    int bracket = 0;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (bracket == 0 && (c == ' ' || c == '(' || c == ')' || c == '\r' || c == '\n' || c == '"' || c == '{')) {
        // "(" right after "BODY[...]" cannot occur; a "(" ends an atom elsewhere.
        break;
      }
      // At depth zero the atom reads on to the next delimiter, so "BODY[1]<0>" is one atom.
      if (c == '[') ++bracket;
      if (c == ']' && bracket > 0) --bracket;
      if (bracket > 0 && (c == '\r' || c == '\n')) break;
      atom.push_back(c);
      ++at_;
    }
    if (atom.empty()) atom.push_back(text_[at_++]);
    return atom;
  }

  std::expected<std::string, std::string> readQuoted() {
    std::string value;
    ++at_;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return value;
      // The character after a backslash is taken as it is, so a quote there does not end the
      // string.
      if (c == '\\' && at_ < text_.size()) {
        value.push_back(text_[at_++]);
        continue;
      }
      if (c == '\r' || c == '\n') break;
      value.push_back(c);
    }
    return std::unexpected("unterminated quoted string in response");
  }

  std::expected<std::string, std::string> readLiteral() {
    const std::size_t close = text_.find('}', at_);
    if (close == std::string_view::npos) return std::unexpected("broken literal in response");
    std::string_view digits = text_.substr(at_ + 1, close - at_ - 1);
    // "{5+}", the non-synchronizing form, reads as 5.
    if (!digits.empty() && digits.back() == '+') digits.remove_suffix(1);
    std::size_t size = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), size);
    // from_chars stops at the first non-digit and reports overflow, so "{5x}" and a number too big
    // for size_t both fail.
    if (digits.empty() || parsed.ec != std::errc{} || parsed.ptr != digits.data() + digits.size()) {
      return std::unexpected("broken literal in response");
    }
    if (size > kImapMostLiteralBytes) return std::unexpected("literal too large");
    std::size_t start = close + 1;
    if (text_.substr(start, 2) != "\r\n") return std::unexpected("broken literal in response");
    start += 2;
    // The line break was found, so `start` is within the text and the subtraction cannot wrap.
    if (text_.size() - start < size) return std::unexpected("truncated literal in response");
    // Jumps over the bytes unread, so parentheses or quotes in them mean nothing. For
    // "{5}\r\nhello" at the start of the text, `start` is 5 and at_ becomes 10.
    at_ = start + size;
    return std::string(text_.substr(start, size));
  }

  std::string_view text_;
  std::size_t mostKept_;
  std::size_t at_ = 0;
};

}  // namespace

bool ImapValue::isAtom(std::string_view word) const { return kind == Kind::atom && equalsIgnoringCase(text, word); }

std::optional<std::string> ImapValue::string() const {
  if (!isText()) return std::nullopt;
  return text;
}

const ImapValue& ImapValue::at(std::size_t index) const {
  // Shared and alive to the end of the program, so the reference stays valid. at() on NIL gives
  // NIL again, so lookups can be chained without checks.
  static const ImapValue nil;
  if (kind != Kind::list || index >= items.size()) return nil;
  return items[index];
}

std::optional<std::uint32_t> ImapValue::number() const {
  // Quoted digits are not a number here, and the whole atom must be digits in range: "12x", "-1"
  // and "4294967296" give none.
  if (kind != Kind::atom || text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
  if (parsed.ec != std::errc{} || parsed.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string ImapResponse::statusText() const {
  // "tag WORD text": skip two words.
  std::size_t at = line.find(' ');
  if (at == std::string::npos) return {};
  at = line.find(' ', at + 1);
  // "a1 OK" has a single space and so gives an empty text.
  if (at == std::string::npos) return {};
  return line.substr(at + 1);
}

std::size_t imapKeptBytes(const ImapResponse& response) {
  // Capacities are counted rather than sizes, since spare room takes memory too; the parser
  // shrinks its vectors and line for this reason.
  std::size_t bytes = sizeof(ImapResponse) + stringHeap(response.line) +
                      heapBlock(response.values.capacity() * sizeof(ImapValue));
  for (const ImapValue& value : response.values) bytes += valueHeap(value);
  return bytes;
}

std::expected<ImapResponse, std::string> parseImapResponse(std::string_view text, std::size_t mostKeptBytes) {
  return Tokenizer(text, mostKeptBytes).run();
}

}  // namespace posix
