#include "mail/controller/send/OutboxFileReader.h"

#include "platform/Files.h"

#include <nlohmann/json.hpp>

#include <array>
#include <istream>
#include <streambuf>
#include <vector>

namespace mail {
namespace {

using Json = nlohmann::json;

// Far deeper than any entry of ours.
constexpr std::size_t kMostDepth = 32;

// The file in 64 KiB reads. Past `most` bytes of one token without a word from the parser (a
// text longer than any message) it reads as ended, which fails the parse instead of growing
// without bound; white space between tokens, which the parser keeps nothing of, does not count.
class FileBuffer : public std::streambuf {
 public:
  FileBuffer(const platform::FileDescriptor& file, std::size_t most) : file_(file), most_(most) {}
  void heard() {
    sinceHeard_ = 0;
    betweenTokens_ = true;
  }

 protected:
  int_type underflow() override {
    if (sinceHeard_ > most_) return traits_type::eof();
    const auto got = platform::Files::readSome(file_, buffer_.data(), buffer_.size());
    if (!got || *got == 0) return traits_type::eof();
    std::size_t counted = *got;
    if (betweenTokens_) {
      const std::string_view read(buffer_.data(), *got);
      const std::size_t token = read.find_first_not_of(" \t\r\n");
      counted = token == std::string_view::npos ? 0 : *got - token;
      betweenTokens_ = token == std::string_view::npos;
    }
    sinceHeard_ += counted;
    setg(buffer_.data(), buffer_.data(), buffer_.data() + *got);
    return traits_type::to_int_type(buffer_[0]);
  }

 private:
  const platform::FileDescriptor& file_;
  std::size_t most_;
  std::size_t sinceHeard_ = 0;
  bool betweenTokens_ = true;
  std::array<char, 65536> buffer_{};
};

// The top object, its "messages" array, and each entry built as a small tree of its own.
class Reader : public nlohmann::json_sax<Json> {
 public:
  Reader(FileBuffer& buffer, const OutboxFileReader::Each& each) : buffer_(buffer), each_(each) {}
  bool finished() const { return finished_; }

  bool null() override { return value(Json()); }
  bool boolean(bool v) override { return value(Json(v)); }
  bool number_integer(number_integer_t v) override { return value(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return value(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return value(Json(v)); }
  bool string(string_t& text) override {
    buffer_.heard();
    if (!stack_.empty() && stack_.size() == 1 && key_ == "raw") {
      // The message itself, kept apart and whole: the one big text in memory.
      raw_ = std::move(text);
      return true;
    }
    if (!stack_.empty() && key_ == "data") {
      // An attachment's bytes are in the message already: only their size is kept.
      const auto size = OutboxFileReader::decodedSize(text);
      string_t().swap(text);
      if (!size) return false;
      key_ = "bytes";
      return value(Json(*size));
    }
    return value(Json(std::move(text)));
  }
  bool binary(binary_t&) override { return false; }
  bool key(string_t& name) override {
    buffer_.heard();
    if (frames_ == 1 && stack_.empty()) inMessages_ = name == "messages";
    key_ = std::move(name);
    return true;
  }
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  // Outside an entry only the top object and its "messages" array may open.
  bool open(Json container) {
    buffer_.heard();
    if (frames_ + stack_.size() >= kMostDepth) return false;
    if (!stack_.empty() || (frames_ == 2 && container.is_object())) {
      if (stack_.empty()) {
        entry_ = std::move(container);
        stack_.push_back(&entry_);
        return true;
      }
      Json* inner = place(std::move(container));
      if (!inner) return false;
      stack_.push_back(inner);
      return true;
    }
    if (frames_ == 0 && container.is_object()) return ++frames_, true;
    if (frames_ == 1 && inMessages_ && container.is_array()) return ++frames_, sawMessages_ = true;
    return false;
  }
  bool close() {
    buffer_.heard();
    if (!stack_.empty()) {
      stack_.pop_back();
      if (!stack_.empty()) return true;
      Json entry = std::move(entry_);
      entry_ = Json();
      return each_(std::move(entry), std::exchange(raw_, {}));
    }
    if (frames_ == 0) return false;
    if (--frames_ == 0) finished_ = sawMessages_;
    return true;
  }
  bool value(Json v) {
    buffer_.heard();
    if (stack_.empty()) return frames_ == 1 && !inMessages_;  // other top-level members are ignored
    return place(std::move(v)) != nullptr;
  }
  Json* place(Json v) {
    Json& into = *stack_.back();
    if (into.is_array()) {
      into.push_back(std::move(v));
      return &into.back();
    }
    Json& slot = into[key_];
    slot = std::move(v);
    return &slot;
  }

  FileBuffer& buffer_;
  const OutboxFileReader::Each& each_;
  std::size_t frames_ = 0;  // 1: in the top object, 2: in "messages"
  bool inMessages_ = false;
  bool sawMessages_ = false;
  bool finished_ = false;
  std::string key_;
  Json entry_;
  std::vector<Json*> stack_;
  std::string raw_;
};

int alphabetValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-' || c == '_') return c == '-' ? 62 : 63;
  return -1;
}

}  // namespace

std::optional<std::size_t> OutboxFileReader::decodedSize(std::string_view text) {
  while (text.ends_with('=')) text.remove_suffix(1);
  if (text.size() % 4 == 1) return std::nullopt;
  for (const char c : text) {
    if (alphabetValue(c) < 0) return std::nullopt;
  }
  return text.size() / 4 * 3 + (text.size() % 4 == 0 ? 0 : text.size() % 4 - 1);
}

bool OutboxFileReader::read(const platform::FileDescriptor& file, const Each& each, std::size_t mostTokenBytes) {
  FileBuffer buffer(file, mostTokenBytes);
  std::istream stream(&buffer);
  Reader reader(buffer, each);
  const bool parsed = Json::sax_parse(stream, &reader, Json::input_format_t::json, true, false);
  return parsed && reader.finished();
}

}  // namespace mail
