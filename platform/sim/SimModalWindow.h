#pragma once

#include "platform/View.h"
#include "platform/Window.h"

#include <functional>
#include <memory>
#include <optional>

namespace sim {

// The content of a modal window: a card of the window's colour with rounded corners and a
// hairline rim, as the system draws its alerts, sheets and panels; the window server casts its
// shadow.
class ModalGround final : public platform::View {
 public:
  static constexpr double kCornerRadius = 12;

 protected:
  void draw(platform::Canvas& canvas) override;
};

// A window the system runs modally for the program: an alert or a file panel. Run as a modal
// window it sits in the upper middle of the main display and takes the program's input until
// it finishes; run as a sheet it hangs from the top of its parent's content, and only the
// parent stops taking clicks. It finishes with a response once the user pressed one of its
// buttons. Main thread only.
class ModalWindow : public platform::Window {
 public:
  explicit ModalWindow(platform::Size contentSize);
  ~ModalWindow() override;

  bool canBecomeKey() const override { return true; }
  bool canBecomeMain() const override { return false; }

  // Shows the window and runs the main loop (main-queue work and the input posted to it go on)
  // until it finishes; answers its response, or none when the program's termination ended it.
  std::optional<int> runModal();
  // Attaches the window to `parent` as a sheet and hands it its own lifetime: `completion`
  // hears the response on the turn after it finished, and the window then goes.
  static void beginSheet(std::unique_ptr<ModalWindow> sheet, platform::Window& parent,
                         std::function<void(int)> completion);

  // Shown and not yet finished.
  bool isWaiting() const { return waiting_ && !finished_; }
  bool isSheet() const { return attachedAsSheet_; }
  // A sheet whose window went: nobody is left to answer to.
  bool isOrphaned() const { return attachedAsSheet_ && sheetParent_.get() == nullptr; }
  // Whether the user may act on it now: it waits, and no other modal window runs over it.
  bool isFrontModal() const;
  // The user's answer: ends the modal run, or takes the sheet off its parent.
  void finish(int response);

 protected:
  // Where the text of the window starts and its look: a thin frame around the content.
  static constexpr double kMargin = 20;

 private:
  void placeOnMainDisplay();
  void placeAsSheet(platform::Window& parent);

  bool waiting_ = false;
  bool finished_ = false;
  bool attachedAsSheet_ = false;
  platform::WeakRef<platform::Window> sheetParent_;
  std::function<void(int)> sheetCompletion_;
};

// The simulated user's hand: a left click at the centre of `view` delivered to its window as
// the window server delivers one (a press and a release), without moving the pointer.
void pressView(platform::View& view);

}  // namespace sim
