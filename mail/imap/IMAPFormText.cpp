/*
 * Builds the texts of the app-password form, its alerts and its log line from the provider kind.
 * Gmail gets its own instructions, while the other kinds share a wording filled in with their
 * label. Text that comes from a server or a client passes through ServerText before it is shown or
 * logged. compactPassword prepares the typed password, which may hold spaces.
 */
#include "mail/imap/IMAPFormText.h"

#include "app/TextTrim.h"
#include "app/UnicodeText.h"
#include "mail/model/ServerText.h"

namespace mail::IMAPFormText {

namespace {

std::string label(MailProviderKind kind) { return std::string(mail::title(kind)); }

// Whose server said it: Google's for Gmail, otherwise the kind's own.
std::string serverOwner(MailProviderKind kind) { return kind == MailProviderKind::gmailIMAP ? "Google" : label(kind); }

}  // namespace

std::string title(MailProviderKind kind) { return "Add your " + label(kind) + " account"; }

std::string informative(MailProviderKind kind) {
  if (kind != MailProviderKind::gmailIMAP) {
    return "Enter your email and an app-specific password (your normal password won't work).";
  }
  return "Your normal password won't work - Gmail needs an App Password.\n"
         "\n"
         "1.  Type your Gmail address below.\n"
         "2.  Turn On 2-Step Verification (link below).\n"
         "3.  Generate an App Password (link below) and paste it into the App Password field.\n"
         "\n"
         "Both links open for the address you typed. Spaces in the password are fine.";
}

// Takes the number of typed characters and not the password, so the alert can hint at a paste
// error without repeating the secret. For Gmail, 16 confirms the length and points to a revoked
// password, while 15 asks to check the paste. A reason that is empty after ServerText::shown
// leaves no heading behind.
std::string refused(MailProviderKind kind, std::size_t n, std::string_view serverReason) {
  const std::string reason = ServerText::shown(serverReason);
  const std::string suffix = reason.empty() ? "" : "\n\n" + serverOwner(kind) + "'s mail server said:\n" + reason;
  const std::string count = std::to_string(n);
  if (kind != MailProviderKind::gmailIMAP) {
    return label(kind) +
           " rejected the sign-in. Use your email address and an app-specific password (not your normal password) "
           "generated with the link in the form. You entered " +
           count + " characters." + suffix;
  }
  std::string text =
      "Google rejected the sign-in. Check that:\n"
      "\u2022  You entered your full Gmail address (you@gmail.com).\n"
      "\u2022  The password is a 16-letter App Password (not your normal Google password), generated at "
      "myaccount.google.com/apppasswords while signed in to THIS account, with 2-Step Verification on.\n\n";
  if (n == 16) {
    text += "You entered 16 characters - the right length. If it still fails, the App Password may be revoked or "
            "from a different account; generate a fresh one and try again.";
  } else {
    text += "You entered " + count + " characters - a Gmail App Password is 16 letters, so double-check what you pasted.";
  }
  return text + suffix;
}

std::string unreachable(MailProviderKind kind) {
  return "Couldn't reach " + label(kind) + "'s mail server. Check your internet connection and try again.";
}

std::string failureLogLine(MailProviderKind kind, std::string_view description, std::string_view typedPassword) {
  return "Tarnfold: " + label(kind) + " sign-in failed: " + ServerText::forLog(description, typedPassword);
}

// A piece that trims to nothing is white space; the others are copied unchanged. Walking
// characters rather than bytes keeps multi-byte letters whole. "abcd efgh ijkl mnop", 19
// characters, comes out as 16.
std::string compactPassword(std::string_view typed) {
  std::string kept;
  for (const auto& piece : UnicodeText::characters(typed)) {
    if (TextTrim::whitespaceAndNewlines(piece).empty()) continue;
    kept += piece;
  }
  return kept;
}

}  // namespace mail::IMAPFormText
