#pragma once

#include "app/ManagedWindowController.h"
#include "mail/model/GmailFullMessage.h"
#include "mail/model/MailAttachment.h"
#include "mail/model/MailProvider.h"
#include "mail/windows/reader/ReaderHeaderRow.h"
#include "platform/WebView.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Button;
struct SavePanel;
class View;
}  // namespace platform

namespace mail {

class ReaderTextView;

// The reader: one whole message in a window, with its header rows, its body (HTML without
// scripts and without remote loads until Load Images, or plain text with links), its
// attachments as chips and a toolbar of actions. It never talks to a provider: every action
// and download goes out through the callbacks the mail controller gives it.
class GmailReadView : public ManagedWindowController,
                      public platform::WebNavigationDelegate,
                      public platform::WebUIDelegate {
 public:
  using FetchRawMessage = std::function<void(MailCompletion<MessageBytes>)>;
  using FetchAttachment = std::function<void(const MailAttachment&, MailCompletion<MessageBytes>)>;
  using OpenURL = std::function<void(const std::string&)>;

  struct Callbacks {
    std::function<void(bool all)> onReply;
    std::function<void()> onForward;
    std::function<void()> onArchive;
    std::function<void()> onMarkUnread;
    std::function<void()> onTrash;
    std::function<void()> onSpam;
    std::function<void()> onOpenInBrowser;
    FetchRawMessage onFetchRawMessage;
    FetchAttachment onFetchAttachment;
  };

  static constexpr double kWidth = 640;
  static constexpr double kHeight = 560;
  static constexpr std::string_view kRuleListIdentifier = "tarnfold-block-remote";
  static constexpr std::string_view kBlockRemoteRules =
      R"([{"trigger":{"url-filter":"^https?://"},"action":{"type":"block"}}])";
  static constexpr std::string_view kAutoLoadRemoteImagesKey = "settings.gmailAutoLoadRemoteImages";

  const GmailFullMessage message;
  const Callbacks callbacks;
  const bool canSend;
  const bool canManage;
  platform::WebView* webView = nullptr;
  platform::View* bodyView = nullptr;
  platform::Button* loadImagesButton = nullptr;
  bool remoteImagesAllowed = false;
  std::vector<MailAttachment> visibleAttachments;
  std::set<std::string> downloadingAttachmentIDs;
  // Set when the block list failed to compile: the plain-text stand-in shown in the web view's place.
  ReaderTextView* failClosedTextView = nullptr;

  // Builds the window and its whole content and loads the body.
  GmailReadView(GmailFullMessage message, Callbacks callbacks, bool canSend, bool canManage);
  ~GmailReadView() override;

  void focusInitialField() override;

  // Toolbar actions; all but Save… and Load Images close the window after their callback.
  void replyTapped();
  void replyAllTapped();
  void forwardTapped();
  void archiveTapped();
  void markUnreadTapped();
  void deleteTapped();
  void spamTapped();
  void openBrowserTapped();
  void closeTapped();
  void saveTapped(platform::Button& sender);
  void loadImagesTapped();

  void saveAsEML();
  void saveAsText();

  // Attachment chips: index into `visibleAttachments`.
  const MailAttachment* attachment(std::size_t index) const;
  void attachmentClicked(std::size_t index);
  void attachmentReveal(std::size_t index);
  void attachmentSaveAs(std::size_t index);
  void downloadToCache(const MailAttachment& attachment, std::function<void(const std::string& path)> done);
  const std::vector<platform::Button*>& attachmentChips() const { return chips_; }
  const std::vector<platform::Button*>& toolbarButtons() const { return toolbar_; }

  // The web view's decisions.
  void decidePolicy(platform::WebView& view, const platform::NavigationAction& action,
                    std::function<void(platform::NavigationActionPolicy)> decide) override;
  platform::WebView* createWebView(platform::WebView& view, const platform::WebViewConfiguration& configuration,
                                   const platform::NavigationAction& action) override;

  // Type-level helpers.
  static std::vector<ReaderHeaderRow> headerRows(const GmailFullMessage& message);
  static std::string providerLabel(std::string_view accountId);
  static std::string attachmentSymbol(std::string_view mimeType, std::string_view filename);
  static std::string chipTitle(const MailAttachment& attachment);
  static std::string byteCount(std::int64_t bytes);
  // The content type a saved attachment is offered as.
  static std::string saveType(const MailAttachment& attachment);
  // Whether the raw HTML names a remote image (img src or url()) that Load Images would allow.
  static bool mentionsRemoteImages(std::string_view html);
  static std::string whiteBackgroundSelectors();
  static std::string document(std::string_view body);
  static bool isExternalScheme(std::string_view url);
  // Hands a URL with one of the four external schemes to the system; others are ignored.
  static void openExternally(const std::optional<std::string>& url);
  static std::string describe(const MailError& error);

  platform::Lifetime& lifetime() { return lifetime_; }

 private:
  void buildLayout();
  std::unique_ptr<platform::View> makeBodyView();
  void loadBody();
  void showFailClosed(const std::string& error);
  // Puts `view` in the body's place in the window.
  void placeBody(platform::View* view);
  std::unique_ptr<platform::View> makeAttachmentStrip();
  std::unique_ptr<platform::View> makeToolbar();
  void closeAfter(const std::function<void()>& callback);
  void presentSaveError(const std::string& description, const std::string& title);
  void runSavePanel(const platform::SavePanel& panel, std::function<void(const std::string&)> write);

  platform::Lifetime lifetime_;
  std::vector<platform::Button*> chips_;
  std::vector<platform::Button*> toolbar_;
};

}  // namespace mail
