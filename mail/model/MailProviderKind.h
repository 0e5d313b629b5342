#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace mail {

// The seven kinds of mail account, in offer order.
enum class MailProviderKind { gmail, gmailIMAP, outlook, icloud, yahoo, fastmail, imap };

inline constexpr std::array<MailProviderKind, 7> kAllMailProviderKinds = {
    MailProviderKind::gmail,  MailProviderKind::gmailIMAP, MailProviderKind::outlook, MailProviderKind::icloud,
    MailProviderKind::yahoo, MailProviderKind::fastmail,  MailProviderKind::imap};

// The stored form, e.g. "gmailimap" (all lower case) for gmailIMAP.
std::string_view rawValue(MailProviderKind kind);
// Exact, case-sensitive match of the seven raw values.
std::optional<MailProviderKind> mailProviderKind(std::string_view raw);
// The name shown to the user, e.g. "Gmail (App Password)".
std::string_view title(MailProviderKind kind);

}  // namespace mail
