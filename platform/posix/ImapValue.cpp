#include "platform/posix/ImapValue.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace posix {
namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}

  std::expected<ImapResponse, std::string> run() {
    ImapResponse response;
    std::vector<ImapValue> stack;  // open lists
    std::vector<ImapValue> top;
    auto push = [&](ImapValue value) {
      if (stack.empty()) top.push_back(std::move(value));
      else stack.back().items.push_back(std::move(value));
    };
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == ' ' || c == '\r' || c == '\n') {
        if (c != '\r' && c != '\n') response.line.push_back(c);
        ++at_;
        continue;
      }
      if (c == '(') {
        if (stack.size() >= kImapMostNesting) return std::unexpected("response nested too deeply");
        stack.push_back(ImapValue{ImapValue::Kind::list, {}, {}});
        response.line.push_back(c);
        ++at_;
        continue;
      }
      if (c == ')') {
        if (stack.empty()) return std::unexpected("unbalanced parenthesis in response");
        ImapValue done = std::move(stack.back());
        stack.pop_back();
        push(std::move(done));
        response.line.push_back(c);
        ++at_;
        continue;
      }
      if (c == '"') {
        auto quoted = readQuoted();
        if (!quoted) return std::unexpected(quoted.error());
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
      if (stack.empty() && top.size() >= 2 && isStatusWordAt(top)) {
        // The rest of a status response is human text: keep it whole, do not parse it.
        top.push_back(ImapValue{ImapValue::Kind::atom, std::move(atom), {}});
        while (at_ < text_.size() && text_[at_] != '\r' && text_[at_] != '\n') response.line.push_back(text_[at_++]);
        at_ = text_.size();
        break;
      }
      if (equalsIgnoringCase(atom, "NIL")) push(ImapValue{});
      else push(ImapValue{ImapValue::Kind::atom, std::move(atom), {}});
    }
    if (!stack.empty()) return std::unexpected("unbalanced parenthesis in response");
    response.values = std::move(top);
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
    if (!digits.empty() && digits.back() == '+') digits.remove_suffix(1);
    std::size_t size = 0;
    const auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), size);
    if (digits.empty() || parsed.ec != std::errc{} || parsed.ptr != digits.data() + digits.size()) {
      return std::unexpected("broken literal in response");
    }
    if (size > kImapMostLiteralBytes) return std::unexpected("literal too large");
    std::size_t start = close + 1;
    if (text_.substr(start, 2) != "\r\n") return std::unexpected("broken literal in response");
    start += 2;
    if (text_.size() - start < size) return std::unexpected("truncated literal in response");
    at_ = start + size;
    return std::string(text_.substr(start, size));
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

bool ImapValue::isAtom(std::string_view word) const { return kind == Kind::atom && equalsIgnoringCase(text, word); }

std::optional<std::string> ImapValue::string() const {
  if (!isText()) return std::nullopt;
  return text;
}

const ImapValue& ImapValue::at(std::size_t index) const {
  static const ImapValue nil;
  if (kind != Kind::list || index >= items.size()) return nil;
  return items[index];
}

std::optional<std::uint32_t> ImapValue::number() const {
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
  if (at == std::string::npos) return {};
  return line.substr(at + 1);
}

std::expected<ImapResponse, std::string> parseImapResponse(std::string_view text) { return Tokenizer(text).run(); }

}  // namespace posix
