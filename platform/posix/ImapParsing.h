#pragma once

#include "platform/posix/ImapTypes.h"
#include "platform/posix/ImapValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace posix {

// Pure readers of IMAP answers and MIME encodings; a missing or malformed item is left out,
// never a failure.
namespace ImapParsing {

// "* n FETCH (...)": the summary, or none when the response is not a FETCH.
std::optional<ImapMessageSummary> fetchSummary(const ImapResponse& response);
// The leaf parts of a BODYSTRUCTURE value, numbered as IMAP sections.
std::vector<ImapBodyPart> bodyParts(const ImapValue& structure);
// "* ESEARCH (TAG "a1") UID COUNT 3 ALL 1:3".
std::optional<ImapSearchResult> esearch(const ImapResponse& response);
// "* SEARCH 1 2 3" (servers without ESEARCH).
std::optional<ImapUIDSet> search(const ImapResponse& response);
// "* LIST (\HasNoChildren \Sent) "/" Sent".
std::optional<ImapMailbox> listEntry(const ImapResponse& response);
// The body bytes of a FETCH item named like "BODY[1.2]" (any origin suffix).
std::optional<std::string> sectionBytes(const ImapResponse& response, std::string_view section);
// What an IDLE session reports for an untagged response, if anything.
std::optional<ImapIdleEvent> idleEvent(const ImapResponse& response);

// The mailbox of a role: by SPECIAL-USE attribute when the server has it, else by name.
std::optional<std::string> mailboxForRole(const std::vector<ImapMailbox>& mailboxes, ImapMailboxRole role,
                                          bool specialUse);
// The role a mailbox name suggests by the name rules alone.
std::optional<ImapMailboxRole> roleFromName(std::string_view relativeName);

// "17-Jul-1996 02:44:25 -0700".
std::optional<platform::Date> internalDate(std::string_view text);
// RFC 5322 dates such as "Tue, 1 Jul 2003 10:52:37 +0200" (the weekday and seconds optional).
std::optional<platform::Date> headerDate(std::string_view text);
// Encoded words ("=?UTF-8?B?...?=", Q too) in header text, in any character set ICU knows.
std::string decodeHeaderWords(std::string_view text);
// Base64 ignoring line breaks and other characters outside the alphabet.
std::string decodeBase64(std::string_view text);
std::string decodeQuotedPrintable(std::string_view text);
// Undoes a content transfer encoding given by name; others leave the bytes as they are.
std::string decodeTransfer(std::string_view bytes, std::string_view encoding);

}  // namespace ImapParsing
}  // namespace posix
