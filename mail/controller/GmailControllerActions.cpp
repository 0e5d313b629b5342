#include "mail/controller/GmailController.h"

#include "mail/controller/actions/MailRowActions.h"
#include "mail/controller/dropdown/MailDropDown.h"
#include "mail/windows/dropdown/GmailListPopover.h"
#include "platform/StatusItem.h"

namespace mail {

std::unique_ptr<MailRowActions> GmailController::makeRowActions() {
  return std::make_unique<MailRowActions>(MailRowActions::Needs{
      .alive = alive_,
      .notifier = notifier_,
      .search = *search_,
      .context = [this](const std::string& id) { return context(id); },
      .listsChanged = [this] { updateViews(); },
      .dropDownShown = [this] { return popoverShown(); },
      .openDropDown =
          [this] {
            platform::StatusButton* button = nullptr;
            if (auto* item = statusItem(); item && item->isVisible()) button = item->button();
            if (!button) button = dropDown_->lastAnchor();
            if (button) openPopover(button);
          },
      .flashError = [this](const std::string& message) { popoverVC().flashActionError(message); },
  });
}

void GmailController::perform(GmailRowAction action, const Envelope& envelope) { actions_->perform(action, envelope); }

}  // namespace mail
