#include "mail/message/AddressList.h"

#include "app/TextTrim.h"
#include "app/UnicodeText.h"

namespace mail::AddressList {
namespace {

// Pieces between commas that are outside double quotes.
std::vector<std::string> splitTopLevel(std::string_view text) {
  std::vector<std::string> pieces;
  std::string current;
  bool inQuotes = false;
  for (char c : text) {
    if (c == '"') {
      inQuotes = !inQuotes;
      current += c;
    } else if (c == ',' && !inQuotes) {
      pieces.push_back(std::move(current));
      current.clear();
      inQuotes = false;
    } else {
      current += c;
    }
  }
  if (!TextTrim::whitespace(current).empty()) pieces.push_back(std::move(current));
  return pieces;
}

std::string trimQuotes(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == '"') ++begin;
  while (end > begin && text[end - 1] == '"') --end;
  return std::string(text.substr(begin, end - begin));
}

}  // namespace

std::vector<EmailAddress> parse(std::string_view text) {
  std::vector<EmailAddress> result;
  std::vector<std::string> pendingNameParts;

  const auto attach = [&](const std::optional<std::string>& name, std::string address) {
    std::vector<std::string> parts = std::move(pendingNameParts);
    pendingNameParts.clear();
    if (name && !name->empty()) parts.push_back(*name);
    std::string joined = UnicodeText::join(parts, ", ");
    std::optional<std::string> displayName;
    if (!joined.empty()) displayName = std::move(joined);
    result.push_back({std::move(displayName), std::move(address)});
  };

  for (const std::string& rawPiece : splitTopLevel(text)) {
    const std::string piece = TextTrim::whitespaceAndNewlines(rawPiece);
    if (piece.empty()) continue;
    const std::size_t open = piece.rfind('<');
    const std::size_t close = open == std::string::npos ? std::string::npos : piece.find('>', open);
    if (close != std::string::npos) {
      std::string address = TextTrim::whitespace(std::string_view(piece).substr(open + 1, close - open - 1));
      if (address.empty()) {
        pendingNameParts.clear();
        continue;
      }
      const std::string name = trimQuotes(TextTrim::whitespace(std::string_view(piece).substr(0, open)));
      attach(name, std::move(address));
      continue;
    }
    if (piece.find('@') != std::string::npos) {
      attach(std::nullopt, piece);
      continue;
    }
    pendingNameParts.push_back(trimQuotes(piece));
  }
  return result;
}

bool needsQuoting(std::string_view name) { return name.find_first_of(kSpecials) != std::string_view::npos; }

std::string quoted(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string format(const std::vector<EmailAddress>& addresses) {
  std::vector<std::string> pieces;
  pieces.reserve(addresses.size());
  for (const EmailAddress& address : addresses) {
    if (!address.displayName || address.displayName->empty()) {
      pieces.push_back(address.address);
      continue;
    }
    const std::string& name = *address.displayName;
    pieces.push_back((needsQuoting(name) ? quoted(name) : name) + " <" + address.address + ">");
  }
  return UnicodeText::join(pieces, ", ");
}

namespace {

bool isWellFormed(std::string_view address) {
  if (UnicodeText::characterCount(address) < 3) return false;
  if (address.find(' ') != std::string::npos) return false;
  const std::size_t at = address.find('@');
  if (at == std::string::npos || address.find('@', at + 1) != std::string::npos) return false;
  if (at == 0) return false;
  const std::string_view domain = address.substr(at + 1);
  return domain.find('.') != std::string_view::npos && domain.front() != '.' && domain.back() != '.' &&
         domain.find("..") == std::string_view::npos;
}

}  // namespace

std::expected<void, AddressRefusal> checkAddress(std::string_view raw) {
  const std::string address = TextTrim::whitespaceAndNewlines(raw);
  if (!isWellFormed(address)) return std::unexpected(AddressRefusal::malformed);
  if (address.size() > kMaxAddressOctets) return std::unexpected(AddressRefusal::tooLong);
  return {};
}

bool isValidAddress(std::string_view address) { return isWellFormed(TextTrim::whitespaceAndNewlines(address)); }

}  // namespace mail::AddressList
