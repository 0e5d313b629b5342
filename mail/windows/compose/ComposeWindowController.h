#pragma once

#include "app/ManagedWindowController.h"
#include "mail/message/ComposeDraft.h"
#include "mail/windows/compose/ComposeAccount.h"
#include "mail/windows/compose/RecentRecipients.h"
#include "platform/TokenField.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class PopUpButton;
class ProgressIndicator;
class ScrollView;
class StackView;
class TextField;
}  // namespace platform

namespace mail {

class AttachDropTextView;

// The window in which the user writes a message, reply or forward. It never talks to a
// provider: Send hands the finished draft to `send` and waits for its answer (no text: accepted,
// the window closes; a text: shown in red, the window stays). It completes, shows and edits
// the recipient tokens of the To and Cc fields.
class ComposeWindowController : public ManagedWindowController, public platform::TokenFieldDelegate {
 public:
  using SendAnswer = std::function<void(std::optional<std::string> error)>;
  using Send = std::function<void(const ComposeDraft&, SendAnswer)>;
  // Asks the user for files and answers their paths; none chosen answers nothing.
  using ChooseFiles = std::function<void(platform::Window&, std::function<void(std::vector<std::string>)>)>;

  static constexpr double kWidth = 560;
  static constexpr double kHeight = 460;
  static constexpr double kMinimumWidth = 480;
  static constexpr double kMinimumHeight = 420;
  static constexpr std::int64_t kAttachmentCap = 26214400;  // 25 × 1,048,576
  static constexpr std::size_t kMostCompletions = 8;

  const ComposeDraft draft;
  const Send send;
  const std::vector<ComposeAccount> composeAccounts;
  const std::vector<RecentRecipients::Candidate> recipientCandidates;
  platform::PopUpButton* fromPopup = nullptr;
  platform::TokenField* toField = nullptr;
  platform::TokenField* ccField = nullptr;
  platform::TextField* subjectField = nullptr;
  AttachDropTextView* bodyTextView = nullptr;
  platform::Button* sendButton = nullptr;
  platform::Button* cancelButton = nullptr;
  platform::Button* attachButton = nullptr;
  platform::ProgressIndicator* spinner = nullptr;
  platform::TextField* errorLabel = nullptr;
  std::vector<ComposeAttachment> attachments;
  platform::ScrollView* attachmentsScroll = nullptr;
  platform::StackView* attachmentsStack = nullptr;
  // Behind Attach: the open panel as a sheet on the window, for files only, several at once.
  ChooseFiles chooseFiles;

  ComposeWindowController(ComposeDraft draft, std::vector<ComposeAccount> accounts,
                          const std::vector<std::string>& recipientSuggestions, Send send);
  ~ComposeWindowController() override;

  void focusInitialField() override;

  void sendTapped();
  void cancelTapped();
  void attachTapped();
  void removeAttachmentTapped(std::size_t index);
  // Attaches the files at these paths (or file URLs), all or none.
  void addFiles(const std::vector<std::string>& paths);

  // The To and Cc suggestions for what is typed: none below 2 characters, at most 8.
  std::vector<std::string> completions(const std::string& substring) const;
  // How a recipient token reads.
  static std::string tokenDisplay(const std::string& entry);
  // The recipients of a To or Cc field as address-list text; what was being typed counts as
  // a finished token.
  std::string recipientString(platform::TokenField& field) const;

  std::vector<std::string> completionsForSubstring(const platform::TokenField&, const std::string& substring) override {
    return completions(substring);
  }
  std::string displayStringForRepresentedObject(const platform::TokenField&, const std::string& token) override {
    return tokenDisplay(token);
  }
  static std::string fileSize(std::int64_t bytes);

  // The chips' remove buttons, in attachment order.
  const std::vector<platform::Button*>& removeButtons() const { return removeButtons_; }
  const std::vector<platform::Button*>& chipButtons() const { return chipButtons_; }
  bool isSending() const { return sending_; }

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void buildLayout();
  void applyDraft();
  void rebuildAttachmentStrip();
  void setSending(bool sending);
  // The red text beside the buttons; empty hides it.
  void showError(const std::string& text);

  platform::Lifetime lifetime_;
  std::vector<platform::Button*> removeButtons_;
  std::vector<platform::Button*> chipButtons_;
  bool sending_ = false;
};

}  // namespace mail
