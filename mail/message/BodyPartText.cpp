/*
 * Reads the charset parameter out of a Content-Type value and turns a body part's bytes into UTF-8
 * with ICU. The name that charset returns has the form decode takes. decode opens one converter
 * for that name and one for UTF-8, then converts into a buffer that grows when it proves too
 * small. With no name, or one ICU cannot open, the bytes only pass a UTF-8 validity check. Failure
 * gives nullopt, never partial text.
 */
#include "mail/message/BodyPartText.h"

#include "app/TextTrim.h"
#include "app/UnicodeText.h"

#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

namespace mail {
namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter open(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(name.c_str(), &status));
  // ICU warnings, such as an ambiguous alias, do not count as U_FAILURE, so the converter is kept
  // for them.
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The parameters after the type, split at semicolons outside quotes.
std::optional<std::string> parameter(std::string_view value, std::string_view wanted) {
  // Skips the type itself. Without a semicolon, start stays at the end of the value and the search
  // loop never runs.
  bool quoted = false;
  std::size_t start = value.size();
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '"') quoted = !quoted;
    if (value[i] == ';' && !quoted) {
      start = i + 1;
      break;
    }
  }
  while (start < value.size()) {
    std::size_t end = start;
    quoted = false;
    while (end < value.size() && (quoted || value[end] != ';')) {
      if (value[end] == '"') quoted = !quoted;
      ++end;
    }
    const std::string_view piece = value.substr(start, end - start);
    const std::size_t equals = piece.find('=');
    if (equals != std::string_view::npos && equalsIgnoringASCIICase(TextTrim::whitespaceAndNewlines(piece.substr(0, equals)), wanted)) {
      std::string found = TextTrim::whitespaceAndNewlines(piece.substr(equals + 1));
      // The size test keeps a lone quote out: it is both front and back, and size() - 2 would wrap
      // around.
      if (found.size() >= 2 && found.front() == '"' && found.back() == '"') found = found.substr(1, found.size() - 2);
      return found;
    }
    // Steps over the semicolon. After the last piece this is size() + 1, which ends the loop.
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> BodyPartText::charset(std::string_view contentType) {
  auto name = parameter(contentType, "charset");
  if (!name || name->empty()) return std::nullopt;
  return name;
}

std::optional<std::string> BodyPartText::decode(std::string_view bytes, const std::optional<std::string>& charset) {
  const auto asUTF8 = [&]() -> std::optional<std::string> {
    if (!UnicodeText::isValidUtf8(bytes)) return std::nullopt;
    return std::string(bytes);
  };
  if (!charset) return asUTF8();
  Converter from = open(*charset);
  Converter to = open("UTF-8");
  if (!from || !to) return asUTF8();
  UErrorCode status = U_ZERO_ERROR;
  // ICU's default callback puts a substitute character in place of malformed bytes and reports
  // success. Stopping instead makes them an error, so they give nullopt.
  ucnv_setToUCallBack(from.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  // Three UTF-8 bytes per input byte suffice for nearly every set; compressing ones get more room.
  std::size_t capacity = bytes.size() * 3 + 16;
  // Ten input bytes get room for 46, then 184, 736 and 2944 bytes before the conversion gives up.
  for (int attempt = 0; attempt < 4; ++attempt, capacity *= 4) {
    std::string out(capacity, '\0');
    char* target = out.data();
    const char* source = bytes.data();
    status = U_ZERO_ERROR;
    // Each attempt converts again from the first byte, so no state of an overflowed one may carry
    // over.
    ucnv_reset(from.get());
    ucnv_reset(to.get());
    // Without a pivot buffer of the caller's, ICU needs the whole input in one call with flush
    // set. Flushing also makes a character cut off at the end an error.
    ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source, bytes.data() + bytes.size(), nullptr,
                   nullptr, nullptr, nullptr, true, true, &status);
    // Overflow is itself a failure code, so it must be tested before U_FAILURE or no retry would
    // happen.
    if (status == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<std::size_t>(target - out.data()));
    return out;
  }
  return std::nullopt;
}

}  // namespace mail
