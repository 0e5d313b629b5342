#include "platform/Alert.h"
#include "platform/Button.h"
#include "platform/Event.h"
#include "platform/MainQueue.h"
#include "platform/ProcessInfo.h"
#include "platform/RunLoop.h"
#include "platform/SecureTextField.h"
#include "platform/SharedApplication.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "platform/ImageView.h"
#include "platform/sim/AlertLayoutMath.h"
#include "platform/sim/DesktopRenderer.h"
#include "platform/sim/ModalAnswers.h"
#include "platform/sim/SimAlertWindow.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Alert;
namespace KeyCode = platform::KeyCode;
using platform::Point;
using platform::Rect;

class AlertWindowTest : public testsupport::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    sim::ModalAnswers::resetForTesting();
    driver.activateApp(platform::ProcessInfo::processIdentifier());
  }

  // The alert on screen now, if any.
  static sim::AlertWindow* shownAlert() {
    for (platform::Window* window : platform::Window::all()) {
      auto* alert = dynamic_cast<sim::AlertWindow*>(window);
      if (alert && alert->isVisible() && alert->isWaiting()) return alert;
    }
    return nullptr;
  }

  // Where a view sits on screen, in the window server's space.
  static Rect globalFrame(const platform::View& view) {
    const double height = user().desktop().displays().front().frame.height();
    return platform::ScreenSpace::globalFromAppKit(view.convertToScreen(view.bounds()), height);
  }
  static Point centre(const platform::View& view) {
    const Rect frame = globalFrame(view);
    return Point{frame.midX(), frame.midY()};
  }
  static sim::Driver user() { return sim::Driver(); }

  // What the person at the desktop does once the alert is up: it runs on the main queue,
  // inside the alert's modal loop.
  void whenShown(std::function<void(sim::AlertWindow&)> act) {
    platform::MainQueue::async([act = std::move(act)] {
      sim::AlertWindow* alert = shownAlert();
      ASSERT_NE(alert, nullptr) << "no alert on screen";
      act(*alert);
    });
  }

  static Alert nameAlert(std::shared_ptr<platform::TextField> field) {
    Alert alert;
    alert.messageText = "New Folder";
    alert.informativeText = "Name this folder.";
    alert.accessoryView = std::move(field);
    alert.buttons = {"Save", "Cancel"};
    return alert;
  }
};

TEST_F(AlertWindowTest, TheAlertShowsItsTextsAndButtonsAndReturnAnswersWithTheTypedText) {
  auto field = std::shared_ptr<platform::TextField>(platform::TextField::field("Untitled"));
  field->setFrame(Rect::make(0, 0, 240, 24));
  std::vector<std::string> texts;
  whenShown([&](sim::AlertWindow& alert) {
    EXPECT_EQ(platform::SharedApplication::modalWindow(), &alert);
    EXPECT_TRUE(alert.isKeyWindow());
    for (const auto& view : alert.contentView()->subviews()) {
      if (auto* label = dynamic_cast<platform::TextField*>(view.get()); label && !label->isEditable()) {
        texts.push_back(label->stringValue());
      }
    }
    // Two buttons side by side at the foot: the default on the right, on Return; Cancel to its
    // left, on Escape.
    ASSERT_EQ(alert.buttons().size(), 2u);
    const platform::Button& save = *alert.buttons()[0];
    const platform::Button& cancel = *alert.buttons()[1];
    EXPECT_EQ(save.title(), "Save");
    EXPECT_EQ(save.keyEquivalent(), "\r");
    EXPECT_EQ(cancel.keyEquivalent(), "\x1b");
    EXPECT_DOUBLE_EQ(globalFrame(save).maxX(), globalFrame(*alert.contentView()).maxX() - 20);
    EXPECT_LT(globalFrame(cancel).maxX(), globalFrame(save).minX());
    // The field has the keyboard with its text selected: typing replaces it.
    EXPECT_EQ(alert.firstResponder(), alert.firstField());
    user().typeText("Dev");
    user().pressKey(KeyCode::returnKey);
  });
  EXPECT_EQ(nameAlert(field).runModal(), 0);
  EXPECT_EQ(field->stringValue(), "Dev");
  EXPECT_EQ(texts, (std::vector<std::string>{"New Folder", "Name this folder."}));
  EXPECT_EQ(shownAlert(), nullptr);
  EXPECT_EQ(platform::SharedApplication::modalWindow(), nullptr);
  // The field went back to its owner, out of the window that showed it.
  EXPECT_EQ(field->window(), nullptr);
}

TEST_F(AlertWindowTest, TabMovesBetweenTheAccessorysFieldsOfAForm) {
  auto form = std::make_shared<platform::View>(Rect::make(0, 0, 290, 60));
  auto& address = form->addSubview(platform::TextField::field());
  address.setFrame(Rect::make(0, 34, 290, 24));
  auto& password = form->addSubview(platform::SecureTextField::make());
  password.setFrame(Rect::make(0, 4, 290, 24));
  whenShown([](sim::AlertWindow& alert) {
    EXPECT_NE(alert.firstField(), nullptr);
    user().typeText("ada@example.com");
    user().pressKey(KeyCode::tab);
    user().typeText("abcd efgh");
    user().pressKey(KeyCode::returnKey);
  });
  Alert alert;
  alert.messageText = "Add an iCloud account";
  alert.accessoryView = form;
  alert.buttons = {"Add Account", "Cancel"};
  EXPECT_EQ(alert.runModal(), 0);
  EXPECT_EQ(address.stringValue(), "ada@example.com");
  EXPECT_EQ(password.stringValue(), "abcd efgh");
}

TEST_F(AlertWindowTest, EscapeAndClicksPressTheButtonsTheyReach) {
  struct Case {
    std::string what;
    std::function<void(sim::AlertWindow&)> act;
    int answer;
  };
  const std::vector<Case> cases = {
      {"Escape", [](sim::AlertWindow&) { user().pressKey(KeyCode::escape); }, 1},
      {"click on the third button", [](sim::AlertWindow& a) { user().postClick(centre(*a.buttons()[2])); }, 2},
      {"click on the default button", [](sim::AlertWindow& a) { user().postClick(centre(*a.buttons()[0])); }, 0},
      // A click on the alert's ground presses nothing; Return then answers.
      {"click beside the buttons, then Return",
       [](sim::AlertWindow& a) {
         user().postClick(Point{globalFrame(*a.contentView()).minX() + 5, globalFrame(*a.contentView()).minY() + 5});
         EXPECT_TRUE(a.isWaiting());
         user().pressKey(KeyCode::returnKey);
       },
       0},
  };
  for (const Case& c : cases) {
    Alert alert;
    alert.messageText = "Remove this folder?";
    alert.buttons = {"Remove", "Cancel", "Keep"};
    whenShown(c.act);
    EXPECT_EQ(alert.runModal(), c.answer) << c.what;
  }
}

TEST_F(AlertWindowTest, FiveButtonsStackDownTheAlertWithTheDefaultOnTop) {
  const std::vector<std::string> titles = {"Gmail", "iCloud", "Yahoo", "Fastmail", "Cancel"};
  whenShown([&](sim::AlertWindow& alert) {
    ASSERT_EQ(alert.buttons().size(), titles.size());
    const Rect content = globalFrame(*alert.contentView());
    for (std::size_t i = 0; i < titles.size(); ++i) {
      const Rect frame = globalFrame(*alert.buttons()[i]);
      EXPECT_EQ(alert.buttons()[i]->title(), titles[i]);
      // Each spans the column between the margins.
      EXPECT_DOUBLE_EQ(frame.minX(), content.minX() + 20) << titles[i];
      EXPECT_DOUBLE_EQ(frame.maxX(), content.maxX() - 20) << titles[i];
      // Down the screen in the alert's order, 8 points apart, the last 20 over the foot.
      if (i > 0) EXPECT_DOUBLE_EQ(frame.minY(), globalFrame(*alert.buttons()[i - 1]).maxY() + 8) << titles[i];
    }
    EXPECT_DOUBLE_EQ(globalFrame(*alert.buttons().back()).maxY(), content.maxY() - 20);
    EXPECT_EQ(alert.buttons()[0]->keyEquivalent(), "\r");
    // The narrow alert: the texts and buttons fit its column, so it stays the system's width.
    EXPECT_DOUBLE_EQ(content.width(), sim::AlertLayoutMath::kMinimumWidth);
    user().postClick(centre(*alert.buttons()[3]));
  });
  Alert alert;
  alert.messageText = "Add an email account";
  alert.informativeText = "Which provider would you like to sign in to?";
  alert.buttons = titles;
  EXPECT_EQ(alert.runModal(), 3);
}

TEST_F(AlertWindowTest, TwoButtonsShareTheFootTheDefaultOnTheRight) {
  whenShown([](sim::AlertWindow& alert) {
    ASSERT_EQ(alert.buttons().size(), 2u);
    const Rect content = globalFrame(*alert.contentView());
    const Rect remove = globalFrame(*alert.buttons()[0]);
    const Rect cancel = globalFrame(*alert.buttons()[1]);
    EXPECT_DOUBLE_EQ(cancel.minX(), content.minX() + 20);
    EXPECT_DOUBLE_EQ(remove.maxX(), content.maxX() - 20);
    EXPECT_DOUBLE_EQ(remove.minX() - cancel.maxX(), 12);
    EXPECT_DOUBLE_EQ(remove.width(), cancel.width());
    EXPECT_DOUBLE_EQ(remove.minY(), cancel.minY());
    EXPECT_DOUBLE_EQ(remove.maxY(), content.maxY() - 20);
    user().pressKey(KeyCode::returnKey);
  });
  Alert alert;
  alert.messageText = "Delete the folder \u201CWork\u201D?";
  alert.buttons = {"Delete", "Cancel"};
  EXPECT_EQ(alert.runModal(), 0);
}

// The picture of the screen shows the system's finish: clear rounded corners with the shadow
// seen through them, the shadow beside the card, and the program's icon centred at the top.
TEST_F(AlertWindowTest, TheAlertIsDrawnAsARoundedCardWithItsShadowAndTheProgramsIcon) {
  whenShown([](sim::AlertWindow& alert) {
    const auto& display = user().desktop().displays().front();
    const platform::ImageRef picture = sim::DesktopRenderer::render(display);
    ASSERT_NE(picture, nullptr);
    const double scale = picture->scale();
    const auto at = [&](double x, double y) {
      return picture->pixel(static_cast<int>(std::floor(x * scale)), static_cast<int>(std::floor(y * scale)));
    };
    const auto brightness = [](platform::Pixel p) { return p.r + p.g + p.b; };
    const Rect card = globalFrame(*alert.contentView());
    const platform::Pixel ground = at(card.minX() + 8, card.midY());
    // The card's corner pixel is not the card: the rounded edge leaves it to what lies under.
    EXPECT_NE(at(card.minX() + 0.5, card.minY() + 0.5), ground);
    EXPECT_EQ(at(card.minX() + 12, card.minY() + 1), ground) << "along the top edge the card is whole";
    // Beside the card the shadow darkens the desktop, and it fades with the distance.
    const double row = card.midY();
    EXPECT_LT(brightness(at(card.minX() - 2, row)), brightness(at(card.minX() - 120, row)));
    EXPECT_LT(brightness(at(card.minX() - 2, row)), brightness(at(card.minX() - 16, row)));
    // The icon: 64 points, centred across, 20 under the top, drawn in its own colours.
    ASSERT_NE(alert.icon(), nullptr);
    const Rect icon = globalFrame(*alert.icon());
    EXPECT_DOUBLE_EQ(icon.width(), 64);
    EXPECT_DOUBLE_EQ(icon.midX(), card.midX());
    EXPECT_DOUBLE_EQ(icon.minY(), card.minY() + 20);
    const platform::Pixel tile = at(icon.minX() + 12, icon.midY());
    EXPECT_NE(tile, ground);
    EXPECT_GT(std::abs(tile.r - tile.b) + std::abs(tile.g - tile.b), 40) << "the tile is coloured, not grey";
    user().pressKey(KeyCode::escape);
  });
  Alert alert;
  alert.messageText = "Sign out?";
  alert.informativeText = "Your mail stays on the server.";
  alert.buttons = {"Sign Out", "Cancel"};
  EXPECT_EQ(alert.runModal(), 1);
}

TEST_F(AlertWindowTest, WhileAnAlertRunsOtherWindowsTakeNoClicksButTheMainQueueGoesOn) {
  platform::Window other(Rect::make(100, 100, 300, 200), platform::WindowStyle::titled);
  int presses = 0;
  auto& button = other.contentView()->addSubview(std::make_unique<platform::Button>("Go", [&] { ++presses; }));
  button.setFrame(Rect::make(20, 20, 80, 24));
  other.makeKeyAndOrderFront();
  // Work on the main queue (a console's command) runs inside the alert's loop.
  bool workRanWhileUp = false;
  platform::MainQueue::async([&] { workRanWhileUp = shownAlert() != nullptr; });
  whenShown([&](sim::AlertWindow& alert) {
    // The other window lies clear of the alert, so the click reaches it and is refused there.
    ASSERT_FALSE(globalFrame(button).intersects(globalFrame(*alert.contentView())));
    user().postClick(centre(button));
    EXPECT_EQ(presses, 0);
    user().pressKey(KeyCode::escape);
  });
  Alert alert;
  alert.messageText = "Sign out?";
  alert.buttons = {"Sign Out", "Cancel"};
  EXPECT_EQ(alert.runModal(), 1);
  EXPECT_TRUE(workRanWhileUp);
  // The keyboard goes back to the window that had it, and its button takes clicks again.
  EXPECT_TRUE(other.isKeyWindow());
  user().postClick(centre(button));
  EXPECT_EQ(presses, 1);
}

TEST_F(AlertWindowTest, ASheetHangsFromItsWindowWhichAloneTakesNoClicksUntilItIsAnswered) {
  platform::Window parent(Rect::make(100, 200, 600, 400), platform::WindowStyle::titled);
  int parentPresses = 0;
  auto& parentButton = parent.contentView()->addSubview(std::make_unique<platform::Button>("Send", [&] { ++parentPresses; }));
  parentButton.setFrame(Rect::make(20, 20, 80, 24));
  parent.makeKeyAndOrderFront();
  platform::Window other(Rect::make(800, 200, 300, 200), platform::WindowStyle::titled);
  int otherPresses = 0;
  auto& otherButton = other.contentView()->addSubview(std::make_unique<platform::Button>("Go", [&] { ++otherPresses; }));
  otherButton.setFrame(Rect::make(20, 20, 80, 24));
  other.orderFront();

  std::optional<int> answered;
  Alert alert;
  alert.messageText = "Couldn\u2019t save the attachment";
  alert.buttons = {"OK", "Cancel"};
  alert.beginSheetModal(parent, [&](int response) { answered = response; });
  sim::AlertWindow* sheet = shownAlert();
  ASSERT_NE(sheet, nullptr);
  // At the top of the parent's content, centred across it.
  const Rect content = parent.contentRectForFrameRect(parent.frame());
  EXPECT_DOUBLE_EQ(sheet->frame().maxY(), content.maxY());
  EXPECT_DOUBLE_EQ(sheet->frame().midX(), content.midX());
  EXPECT_EQ(sheet->parentWindow(), &parent);
  EXPECT_TRUE(sheet->isKeyWindow());

  driver.postClick(centre(parentButton));
  driver.postClick(centre(otherButton));
  EXPECT_EQ(otherPresses, 0) << "the first click only makes the other window key";
  driver.postClick(centre(otherButton));
  EXPECT_EQ(parentPresses, 0);
  EXPECT_EQ(otherPresses, 1);

  driver.activateApp(platform::ProcessInfo::processIdentifier());
  sheet->makeKey();
  driver.pressKey(KeyCode::escape);
  EXPECT_FALSE(answered) << "the completion comes on a later turn";
  driver.runUntilIdle();
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(shownAlert(), nullptr);
  driver.postClick(centre(parentButton));
  EXPECT_EQ(parentPresses, 1);
}

TEST_F(AlertWindowTest, PresetAnswersAreTypedAndPressedAndWithoutOneOnlyATestAnswers) {
  auto field = std::shared_ptr<platform::TextField>(platform::TextField::field("Old"));
  field->setFrame(Rect::make(0, 0, 240, 24));
  sim::ModalAnswers::queueAlertFieldText("Tools");
  driver.desktop().queueAlertAnswer(1);
  EXPECT_EQ(nameAlert(field).runModal(), 1);
  EXPECT_EQ(field->stringValue(), "Tools");

  // A test's user presses the first button of an alert nobody answered.
  EXPECT_EQ(nameAlert(field).runModal(), 0);

  // In the executable (real time) the alert waits for the person: here the person escapes.
  platform::RunLoop::main().useRealTime();
  platform::MainQueue::async([] { sim::Driver().pressKey(KeyCode::escape); });
  EXPECT_EQ(nameAlert(field).runModal(), 1);
  platform::RunLoop::main().useVirtualTime();
}

TEST_F(AlertWindowTest, AnAlertShownOverAnotherIsAnsweredFirst) {
  std::vector<std::string> order;
  driver.desktop().queueAlertAnswer(1, [&](const Alert&) {
    order.push_back("outer shown");
    Alert inner;
    inner.messageText = "Inner";
    inner.buttons = {"A", "B", "C"};
    order.push_back("inner " + std::to_string(inner.runModal()));
  });
  driver.desktop().queueAlertAnswer(2);
  Alert outer;
  outer.messageText = "Outer";
  outer.buttons = {"Yes", "No"};
  EXPECT_EQ(outer.runModal(), 1);
  EXPECT_EQ(order, (std::vector<std::string>{"outer shown", "inner 2"}));
}

}  // namespace
