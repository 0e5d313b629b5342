#include "app/AppRestart.h"

#include "platform/Bundle.h"
#include "platform/MainQueue.h"
#include "platform/SharedApplication.h"
#include "platform/SystemLog.h"
#include "platform/Workspace.h"

void AppRestart::quitAndReopen(const std::string& reason) {
  platform::OpenConfiguration configuration;
  configuration.createsNewApplicationInstance = true;
  configuration.activates = false;
  configuration.arguments = {kRestartArgument};
  platform::Workspace::openApplication(
      platform::Bundle::main().path(), configuration,
      [reason](std::optional<platform::RunningApplication> app, std::optional<platform::OpenError> error) {
        platform::MainQueue::async([reason, app, error] {
          if (app && !error) {
            platform::SharedApplication::terminate();
            return;
          }
          static const platform::SystemLog log(platform::kLogSubsystem, "launch");
          log.notice("Quorvel quit-and-reopen (" + reason + ") could not open a new copy: " +
                     (error ? error->description : std::string("no app")));
        });
      });
}
