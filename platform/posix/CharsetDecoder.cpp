/*
 * Converts bytes with a pair of ICU converters, one for the named charset and one for UTF-8, and
 * turns each failure it detects into an empty result. Converters are opened per call, so no state
 * is shared between calls.
 */
#include "platform/posix/CharsetDecoder.h"

#include <memory>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

namespace posix {
namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter open(std::string_view charset) {
  // ucnv_open wants a terminated string, which a string_view does not promise.
  const std::string name(charset);
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

}  // namespace

bool CharsetDecoder::isKnown(std::string_view charset) { return !charset.empty() && open(charset) != nullptr; }

std::optional<std::string> CharsetDecoder::decode(std::string_view bytes, std::string_view charset) {
  if (charset.empty()) return std::nullopt;
  Converter from = open(charset);
  Converter to = open("UTF-8");
  if (!from || !to) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  // ICU substitutes a replacement character for malformed input by default; with this callback the
  // conversion stops with an error instead.
  ucnv_setToUCallBack(from.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  if (U_FAILURE(status)) return std::nullopt;
  // Room for four output bytes per input byte plus slack: 10 bytes in give 56.
  std::string out(bytes.size() * 4 + 16, '\0');
  char* target = out.data();
  const char* source = bytes.data();
  status = U_ZERO_ERROR;
  ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source, bytes.data() + bytes.size(), nullptr,
                 nullptr, nullptr, nullptr, true, true, &status);
  if (U_FAILURE(status)) return std::nullopt;
  out.resize(static_cast<std::size_t>(target - out.data()));
  return out;
}

}  // namespace posix
