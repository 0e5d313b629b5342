#pragma once

#include "tools/quorvel/Console.h"

#include <functional>
#include <string>
#include <vector>

class AppDelegate;

// `mail compose [TO SUBJECT…]`: with no words opens the compose window (through the drop-down's
// Compose row when the drop-down is open), otherwise sends a short message through the mail
// item's own send operation, from the account a new message would start from. `mail recipients`
// lists the To and Cc tokens of the open compose windows, what is typed and the suggestions.
// `mail sendnow` and `mail undo` press the countdown's buttons; `mail drafts` lists the open
// compose windows with their attachments, and `mail drafts send|cancel` presses the first one's
// button.
namespace MailSendConsole {
bool handle(const std::vector<std::string>& args, const Console::Output& output, const Console::Done& done,
            const std::function<AppDelegate&()>& delegate);
}  // namespace MailSendConsole
