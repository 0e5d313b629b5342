#include "app/AppTranslocation.h"

#include "platform/Alert.h"
#include "platform/SharedApplication.h"
#include "platform/SystemServices.h"

std::optional<std::string> AppTranslocation::originalURL(const std::string& path) {
  return platform::Translocation::originalPath(path);
}

bool AppTranslocationAlert::present() {
  platform::Alert alert;
  alert.style = platform::AlertStyle::warning;
  alert.messageText = kMessage;
  alert.informativeText = kInformative;
  alert.buttons = {kContinueButton, kQuitButton};
  platform::SharedApplication::activateIgnoringOtherApps();
  return alert.runModal() == 1;
}
