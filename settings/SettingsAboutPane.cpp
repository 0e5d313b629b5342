// The About pane: version, software update and the support mails.
#include "platform/Accessibility.h"
#include "platform/Alert.h"
#include "platform/Bundle.h"
#include "platform/Button.h"
#include "platform/Pasteboard.h"
#include "platform/ProcessInfo.h"
#include "platform/ScreenCapture.h"
#include "platform/SharedApplication.h"
#include "platform/StackView.h"
#include "platform/Switch.h"
#include "platform/TextField.h"
#include "platform/URLHandlers.h"
#include "platform/Workspace.h"
#include "settings/SettingsCard.h"
#include "settings/SettingsDetailController.h"
#include "settings/SettingsDetailLayout.h"
#include "settings/SupportContact.h"

namespace {

constexpr const char* kDescription =
    "A tidy home for your menu bar: hidden icons, clipboard history, quick notes, app folders, file browsing, mail, "
    "AI usage and Quick Search.";
constexpr const char* kSupportCaption =
    "Report A Bug and Email Support add your Quorvel version, macOS version, Mac chip type, and whether "
    "Accessibility and Screen Recording are granted, so I can help faster.  Nothing else is attached.";
constexpr const char* kRightsNotice = "\u00A9 2026 Quorvel. All rights reserved.";

std::string bundleVersion() { return platform::Bundle::main().infoString("CFBundleShortVersionString").value_or("1.0"); }
std::string bundleBuild() { return platform::Bundle::main().build().value_or("1"); }

using SettingsDetailLayout::sizedLabel;

}  // namespace

std::unique_ptr<platform::View> SettingsDetailController::aboutPane() {
  platform::WeakRef<SettingsDetailController> weak(this);
  auto stack = paneStack();
  const auto spaceAfterLast = [&](double gap) { stack->setCustomSpacing(gap, *stack->arrangedSubviews().back()); };

  stack->addArrangedSubview(sizedLabel("Quorvel", 16, platform::FontWeight::semibold, platform::NamedColor::label));
  spaceAfterLast(10);
  stack->addArrangedSubview(sizedLabel("Version " + bundleVersion() + " (" + bundleBuild() + ")", 12,
                                       platform::FontWeight::regular, platform::NamedColor::secondaryLabel));
  spaceAfterLast(sectionGap);
  stack->addArrangedSubview(caption(kDescription));
  spaceAfterLast(sectionGap);

  const bool autoCheck = arguments_.updaterAutoCheck ? arguments_.updaterAutoCheck() : true;
  std::vector<std::unique_ptr<platform::View>> updateRows;
  updateRows.push_back(cardRow("Check For Updates Automatically:", makeSwitch(autoCheck, [weak](bool on) {
                                 auto* self = weak.get();
                                 if (self && self->arguments_.setUpdaterAutoCheck) self->arguments_.setUpdaterAutoCheck(on);
                               })));
  updateRows.push_back(cardRow("Manual Check:", button("Check For Updates Now\u2026", true, [weak] {
                                 auto* self = weak.get();
                                 if (self && self->arguments_.checkForUpdatesNow) self->arguments_.checkForUpdatesNow();
                               })));
  addSection(*stack, "Software Update", std::move(updateRows),
             "Checks " + SupportContact::websiteHost() +
                 " in the background for a newer version.  Turning this off only stops the automatic check.  Check For "
                 "Updates Now always works.");

  std::vector<std::unique_ptr<platform::View>> supportRows;
  supportRows.push_back(cardRow("Something Wrong?", button("Report A Bug\u2026", true, [weak] {
                                  if (auto* self = weak.get()) self->reportBug();
                                })));
  supportRows.push_back(cardRow("Need Help?", button("Email Support\u2026", true, [weak] {
                                  if (auto* self = weak.get()) self->emailSupport();
                                })));
  supportRows.push_back(cardRow("Website:", linkButton(SupportContact::websiteHost(), SupportContact::websiteURL)));
  addSection(*stack, "Support", std::move(supportRows), kSupportCaption);
  stack->addArrangedSubview(caption(kRightsNotice));
  return paneRoot(std::move(stack));
}

std::unique_ptr<platform::Button> SettingsDetailController::linkButton(const std::string& title, const std::string& url) {
  auto link = button(title, false, [url] {
    // Only a well-formed address is handed on; anything else does nothing.
    if (url.find("://") == std::string::npos || url.find_first_of(" \t\r\n") != std::string::npos) return;
    (void)platform::Workspace::open(url);
  });
  link->setBordered(false);
  link->setBezelStyle(platform::BezelStyle::inline_);
  link->setContentTintColor(platform::DynamicColor(platform::NamedColor::systemRed));
  link->setFont(platform::Font{14, platform::FontWeight::regular});
  link->setFrameSize(link->intrinsicContentSize());
  link->setHuggingPriority(1000, platform::Orientation::horizontal);
  return link;
}

SupportDiagnostics SettingsDetailController::currentDiagnostics() {
  const auto os = platform::ProcessInfo::operatingSystemVersion();
  SupportDiagnostics diagnostics;
  diagnostics.appVersion = bundleVersion();
  diagnostics.build = bundleBuild();
  diagnostics.osVersion = std::to_string(os.majorVersion) + "." + std::to_string(os.minorVersion) + "." +
                          std::to_string(os.patchVersion);
  diagnostics.architecture = SupportContact::compiledArchitecture();
  diagnostics.accessibility = platform::Accessibility::isProcessTrusted();
  diagnostics.screenRecording = platform::ScreenCapture::preflightAccess();
  return diagnostics;
}

void SettingsDetailController::reportBug() {
  const SupportDiagnostics diagnostics = currentDiagnostics();
  sendMail("Quorvel bug report (v" + diagnostics.appVersion + ")",
           "What happened, and what did you expect instead?\n\n\nSteps to reproduce (if you know them):\n\n\n" +
               SupportContact::diagnosticsBlock(diagnostics),
           true);
}

void SettingsDetailController::emailSupport() {
  const SupportDiagnostics diagnostics = currentDiagnostics();
  sendMail("Quorvel support (v" + diagnostics.appVersion + ")",
           "How can I help?\n\n\n" + SupportContact::diagnosticsBlock(diagnostics), false);
}

void SettingsDetailController::sendMail(const std::string& subject, const std::string& body, bool isReport) {
  // The text is on the clipboard first, whatever the user answers next.
  platform::Pasteboard& pasteboard = platform::Pasteboard::general();
  pasteboard.clearContents();
  pasteboard.setString(body);

  const auto url = SupportContact::mailtoURL(subject, body);
  std::optional<std::string> mailApp;
  if (url) {
    if (const auto path = platform::URLHandlers::defaultApplicationPath(*url)) {
      std::string name = platform::URLHandlers::displayName(*path);
      if (name.ends_with(".app")) name.resize(name.size() - 4);
      mailApp = name;
    }
  }
  platform::SharedApplication::activateIgnoringOtherApps();

  platform::Alert alert;
  alert.style = platform::AlertStyle::informational;
  alert.messageText = isReport ? "Your report is copied" : "Your message is copied";
  alert.informativeText = SupportContact::copiedText(isReport, mailApp);
  if (mailApp) {
    alert.buttons = {"Open in " + *mailApp, "Done"};
    alert.buttonKeyEquivalents = {"\r", "\x1b"};
  } else {
    alert.buttons = {"Done"};
    alert.buttonKeyEquivalents = {"\r"};
  }
  const int answer = alert.runModal();
  if (answer != 0 || !mailApp || !url) return;
  if (platform::Workspace::open(*url)) return;
  platform::Alert failed;
  failed.messageText = "The mail app did not open";
  failed.informativeText = SupportContact::mailAppDidNotOpenText();
  failed.buttons = {"OK"};
  (void)failed.runModal();
}
