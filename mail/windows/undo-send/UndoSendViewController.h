#pragma once

#include "platform/ViewController.h"

#include <functional>
#include <string>

namespace platform {
class Button;
class ProgressIndicator;
class TextField;
}  // namespace platform

namespace mail {

// The undo-send countdown: "Sending…", the subject, a draining bar, the seconds left, and the
// Send Now and Undo buttons at the right, Undo last.
class UndoSendViewController : public platform::ViewController {
 public:
  platform::TextField* titleLabel = nullptr;
  platform::TextField* subjectLabel = nullptr;
  platform::ProgressIndicator* progress = nullptr;
  platform::TextField* secondsLabel = nullptr;
  platform::Button* sendNowButton = nullptr;
  platform::Button* undoButton = nullptr;
  std::function<void()> undoHandler;
  std::function<void()> sendNowHandler;
  double bodyWidth = 240;

  void configure(const std::string& subject, std::function<void()> onUndo, std::function<void()> onSendNow);
  void setCountdown(int remaining, double fraction);
  void undo();
  void sendNow();

 protected:
  std::unique_ptr<platform::View> loadView() override;
};

}  // namespace mail
