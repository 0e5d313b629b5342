#include "platform/Window.h"

#include "platform/Button.h"
#include "platform/EventMonitor.h"
#include "platform/NotificationCenter.h"
#include "platform/ProcessInfo.h"
#include "platform/SharedApplication.h"
#include "platform/TextField.h"
#include "platform/View.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <vector>

using namespace platform;

namespace {

class WindowTest : public testsupport::WorldTest {
 protected:
  const sim::SimWindow* record(const Window& window) {
    for (const auto& entry : driver.desktop().windows()) {
      if (entry.number == window.windowNumber()) return &entry;
    }
    return nullptr;
  }
  std::vector<std::uint32_t> order() {
    std::vector<std::uint32_t> numbers;
    for (const auto& entry : driver.desktop().windows()) numbers.push_back(entry.number);
    return numbers;
  }
};

// Counts what its delegate hears.
struct Recorder : WindowDelegate {
  int resigned = 0;
  int closing = 0;
  void windowDidResignKey(Window&) override { ++resigned; }
  void windowWillClose(Window&) override { ++closing; }
};

// Records the mouse-downs and the tracking it hears.
class Probe : public View {
 public:
  using View::View;
  std::vector<std::string> heard;
  void mouseDown(const Event& event) override {
    const Point p = convertFromWindow(event.locationInWindow);
    heard.push_back("down " + std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y)));
  }
  void mouseEntered(const Event&) override { heard.push_back("entered"); }
  void mouseMoved(const Event&) override { heard.push_back("moved"); }
  void mouseExited(const Event&) override { heard.push_back("exited"); }
};

TEST_F(WindowTest, OwnWindowsJoinTheWindowServersListByLevelWithGlobalBounds) {
  Panel low(Rect::make(100, 500, 200, 100), WindowStyle::borderless);
  Panel high(Rect::make(0, 0, 50, 50), WindowStyle::borderless);
  high.setLevel(WindowLevel::popUpMenu);
  EXPECT_EQ(low.windowNumber(), 0u);  // numbered when first shown
  high.orderFront();
  low.orderFront();
  ASSERT_NE(record(low), nullptr);
  const sim::SimWindow& entry = *record(low);
  EXPECT_EQ(entry.ownerPid, ProcessInfo::processIdentifier());
  EXPECT_EQ(entry.layer, WindowLevel::normal);
  // 500..600 up from the bottom of a 900 pt display is 300..400 down from its top.
  EXPECT_EQ(entry.bounds, Rect::make(100, 300, 200, 100));
  // Front to back: the higher level stays in front of a window ordered in later.
  EXPECT_EQ(order(), (std::vector<std::uint32_t>{high.windowNumber(), low.windowNumber()}));

  low.setAlphaValue(0.5);
  low.setFrame(Rect::make(10, 800, 20, 20));
  EXPECT_EQ(record(low)->alpha, 0.5);
  EXPECT_EQ(record(low)->bounds, Rect::make(10, 80, 20, 20));
  low.orderOut();
  EXPECT_FALSE(record(low)->onScreen);
  EXPECT_FALSE(low.isVisible());

  std::uint32_t gone = 0;
  {
    Panel temporary(Rect::make(0, 0, 10, 10), WindowStyle::borderless);
    temporary.orderFront();
    gone = temporary.windowNumber();
  }
  for (const auto& listed : driver.desktop().windows()) EXPECT_NE(listed.number, gone);
}

TEST_F(WindowTest, TheListEntryDrawsTheWindowsContent) {
  Panel panel(Rect::make(0, 0, 40, 20), WindowStyle::borderless);
  panel.setBackgroundColor(Color::rgb(255, 0, 0));
  panel.orderFront();
  const ImageRef picture = record(panel)->draw(2);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 80);
  EXPECT_EQ(picture->height(), 40);
  EXPECT_EQ(picture->pixel(10, 10), (Pixel{0, 0, 255, 255}));
}

TEST_F(WindowTest, ThePictureTakesTheSetColourSpaceElseItsScreens) {
  Panel panel(Rect::make(0, 0, 40, 20), WindowStyle::borderless);
  panel.orderFront();
  EXPECT_EQ(panel.colorSpace(), ColorSpace::displayP3) << "the built-in panel's space";
  driver.desktop().displays().front().colorSpace = ColorSpace::sRGB;
  EXPECT_EQ(panel.colorSpace(), ColorSpace::sRGB);
  EXPECT_EQ(record(panel)->draw(2)->colorSpace(), ColorSpace::sRGB);
  driver.desktop().displays().front().colorSpace = ColorSpace::displayP3;
  EXPECT_EQ(record(panel)->draw(2)->colorSpace(), ColorSpace::displayP3);
  panel.setColorSpace(ColorSpace::sRGB);
  EXPECT_EQ(record(panel)->draw(2)->colorSpace(), ColorSpace::sRGB);
  // Off every screen and with none set: sRGB.
  panel.setColorSpace(std::nullopt);
  panel.setFrame(Rect::make(-5000, -5000, 40, 20));
  EXPECT_EQ(panel.colorSpace(), ColorSpace::sRGB);
}

TEST_F(WindowTest, KeyStatusMovesBetweenWindowsAndTellsTheDelegate) {
  Window first(Rect::make(0, 0, 100, 100), WindowStyle::titled);
  Window second(Rect::make(0, 0, 100, 100), WindowStyle::titled);
  Panel borderless(Rect::make(0, 0, 100, 100), WindowStyle::borderless);
  Recorder recorder;
  first.setDelegate(&recorder);
  first.makeKeyAndOrderFront();
  EXPECT_TRUE(first.isKeyWindow());
  EXPECT_EQ(SharedApplication::keyWindow(), &first);
  // A borderless panel cannot take the keyboard unless it says so.
  borderless.makeKeyAndOrderFront();
  EXPECT_TRUE(first.isKeyWindow());
  second.makeKeyAndOrderFront();
  EXPECT_EQ(recorder.resigned, 1);
  second.orderOut();
  EXPECT_EQ(SharedApplication::keyWindow(), nullptr);
  first.close();
  EXPECT_EQ(recorder.closing, 1);
  EXPECT_FALSE(first.isVisible());
}

TEST_F(WindowTest, FirstResponderIsAViewThatAcceptsItOrTheWindowItself) {
  Window window(Rect::make(0, 0, 200, 100), WindowStyle::titled);
  TextField& label = window.contentView()->addSubview(TextField::label("Plain"));
  TextField& field = window.contentView()->addSubview(TextField::field("typed"));
  EXPECT_FALSE(window.makeFirstResponder(&label));
  EXPECT_TRUE(window.makeFirstResponder(&field));
  EXPECT_EQ(window.firstResponder(), &field);
  // A field that takes the focus selects its text.
  EXPECT_EQ(field.selection(), (TextField::Selection{0, 5}));
  // Taking the field out of the window takes the focus with it.
  auto removed = field.removeFromSuperview();
  EXPECT_EQ(window.firstResponder(), nullptr);
}

TEST_F(WindowTest, ChildWindowsStayJustAboveTheirParent) {
  Panel parent(Rect::make(0, 0, 100, 100), WindowStyle::borderless);
  Panel other(Rect::make(0, 0, 100, 100), WindowStyle::borderless);
  Panel child(Rect::make(0, 0, 10, 10), WindowStyle::borderless);
  parent.orderFront();
  child.orderFront();
  parent.addChildWindow(child);
  other.orderFront();
  parent.orderFront();
  EXPECT_EQ(order().front(), child.windowNumber());
  EXPECT_EQ(child.parentWindow(), &parent);
  parent.orderOut();
  EXPECT_FALSE(child.isVisible());
}

TEST_F(WindowTest, ClicksGoThroughLocalMonitorsToTheViewUnderThePointer) {
  Panel panel(Rect::make(100, 700, 200, 100), WindowStyle::borderless | WindowStyle::nonactivatingPanel);
  Probe& probe = panel.contentView()->addSubview(std::make_unique<Probe>(Rect::make(50, 20, 100, 50)));
  panel.orderFront();
  std::vector<Event> seen;
  bool consume = false;
  EventMonitor::addLocal(eventMask(EventType::leftMouseDown), [&](const Event& event) -> std::optional<Event> {
    seen.push_back(event);
    if (consume) return std::nullopt;
    return event;
  });
  int global = 0;
  EventMonitor::addGlobal(eventMask(EventType::leftMouseDown), [&](const Event&) { ++global; });

  // Global (160, 160) is 160 pt down from the top: window point (60, 40), probe point (10, 20).
  driver.postClick(Point{160, 160});
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].windowNumber, static_cast<int>(panel.windowNumber()));
  EXPECT_EQ(seen[0].locationInWindow, (Point{60, 40}));
  EXPECT_EQ(probe.heard, (std::vector<std::string>{"down 10,20"}));
  EXPECT_EQ(global, 0);
  // A non-activating panel takes the click without making the program active.
  EXPECT_FALSE(SharedApplication::isActive());

  consume = true;
  driver.postClick(Point{160, 160});
  EXPECT_EQ(probe.heard.size(), 1u);

  // Outside every window of the program: only the global monitors hear it.
  driver.postClick(Point{900, 600});
  EXPECT_EQ(global, 1);
  EXPECT_EQ(seen.size(), 2u);
}

// Tells the buttons apart.
class TwoButtonProbe : public View {
 public:
  using View::View;
  std::vector<std::string> heard;
  void mouseDown(const Event&) override { heard.push_back("down"); }
  void mouseUp(const Event&) override { heard.push_back("up"); }
  void rightMouseDown(const Event&) override { heard.push_back("right down"); }
  void rightMouseUp(const Event&) override { heard.push_back("right up"); }
};

TEST_F(WindowTest, TheRightButtonReachesItsOwnHooksAndNeverActsAsAPressOnPlainViews) {
  Panel panel(Rect::make(100, 700, 200, 100), WindowStyle::borderless | WindowStyle::nonactivatingPanel);
  auto& both = panel.contentView()->addSubview(std::make_unique<TwoButtonProbe>(Rect::make(0, 0, 100, 100)));
  Probe& plain = panel.contentView()->addSubview(std::make_unique<Probe>(Rect::make(100, 0, 100, 100)));
  panel.orderFront();
  driver.postClick(Point{150, 160}, sim::MouseButton::right);
  driver.postClick(Point{150, 160});
  EXPECT_EQ(both.heard, (std::vector<std::string>{"right down", "right up", "down", "up"}));
  driver.postClick(Point{250, 160}, sim::MouseButton::right);
  EXPECT_TRUE(plain.heard.empty());
  driver.postClick(Point{250, 160});
  EXPECT_EQ(plain.heard, (std::vector<std::string>{"down 50,40"}));
}

TEST_F(WindowTest, AClickInAnotherApplicationsWindowActivatesItAndTakesTheKeyboardFromUs) {
  const pid_t other = driver.launchApp("com.example.Other", "Other");
  sim::SimWindow foreign;
  foreign.number = 900;
  foreign.ownerPid = other;
  foreign.bounds = Rect::make(600, 400, 300, 300);
  driver.desktop().windows().push_back(foreign);
  Window window(Rect::make(0, 0, 200, 200), WindowStyle::titled);
  Recorder recorder;
  window.setDelegate(&recorder);
  window.makeKeyAndOrderFront();
  driver.postClick(Point{700, 500});
  EXPECT_EQ(driver.desktop().frontmostPid(), other);
  EXPECT_EQ(recorder.resigned, 1);
}

TEST_F(WindowTest, KeysReachANonActivatingKeyPanelButOtherwiseOnlyTrustedGlobalMonitors) {
  struct KeyPanel : Panel {
    using Panel::Panel;
    bool canBecomeKey() const override { return true; }
  };
  KeyPanel keyPanel(Rect::make(0, 0, 200, 100), WindowStyle::borderless | WindowStyle::nonactivatingPanel);
  TextField& field = keyPanel.contentView()->addSubview(TextField::field());
  keyPanel.makeKeyAndOrderFront();
  keyPanel.makeFirstResponder(&field);
  driver.postKey(0, "a");
  EXPECT_EQ(field.stringValue(), "a");

  keyPanel.orderOut();
  int global = 0;
  EventMonitor::addGlobal(eventMask(EventType::keyDown), [&](const Event&) { ++global; });
  driver.postKey(KeyCode::escape, "\x1b");
  EXPECT_EQ(global, 0);
  driver.setAccessibilityTrusted(true);
  driver.postKey(KeyCode::escape, "\x1b");
  EXPECT_EQ(global, 1);
}

TEST_F(WindowTest, TrackingAreasReportEnteredMovedAndExited) {
  Panel panel(Rect::make(0, 600, 300, 300), WindowStyle::borderless);
  Probe& probe = panel.contentView()->addSubview(std::make_unique<Probe>(Rect::make(0, 0, 100, 100)));
  probe.addTrackingArea(Rect::make(0, 0, 100, 100),
                        TrackingOption::mouseEnteredAndExited | TrackingOption::mouseMoved | TrackingOption::activeAlways);
  panel.orderFront();
  driver.postMouseMove(Point{50, 250});   // inside: 50 up from the window's bottom
  driver.postMouseMove(Point{60, 240});
  driver.postMouseMove(Point{250, 50});   // still in the window, outside the area
  driver.postMouseMove(Point{50, 250});
  driver.postMouseMove(Point{800, 800});  // out of the window
  EXPECT_EQ(probe.heard, (std::vector<std::string>{"entered", "moved", "moved", "exited", "entered", "moved", "exited"}));
}

// Centring: across the middle of the visible frame, with a third of the spare height above
// the window and two thirds below, on the window's own screen or else the main one.
TEST_F(WindowTest, CenterPlacesTheWindowAThirdOfTheSpareHeightFromTheTopOfItsScreen) {
  driver.addDisplay(Rect::make(0, 0, 1440, 900));
  driver.addDisplay(Rect::make(1440, 0, 1920, 1080));
  const auto screenAt = [](double x) {
    for (const Screen& s : Screens::all()) {
      if (s.frame.minX() == x && s.frame.minY() == 0) return s;
    }
    ADD_FAILURE() << "no screen at " << x;
    return Screen{};
  };
  const std::vector<Screen> screens = {screenAt(0), screenAt(1440)};
  ASSERT_EQ(Screens::main()->frame, screens[0].frame);
  struct Case {
    const char* what;
    Rect start;
    std::size_t screen;
  };
  const std::vector<Case> cases = {
      {"on the main screen", Rect::make(10, 10, 400, 300), 0},
      {"mostly on the second screen", Rect::make(1400, 500, 400, 300), 1},
      {"on no screen: the main one", Rect::make(-5000, -5000, 400, 300), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Window window(c.start, WindowStyle::titled);
    const Size size = window.frame().size;
    window.center();
    const Rect visible = screens[c.screen].visibleFrame;
    const Rect frame = window.frame();
    EXPECT_EQ(frame.size, size);
    EXPECT_DOUBLE_EQ(frame.minX() - visible.minX(), visible.maxX() - frame.maxX());
    const double above = visible.maxY() - frame.maxY();
    const double below = frame.minY() - visible.minY();
    EXPECT_GT(above, 0);
    EXPECT_DOUBLE_EQ(below, 2 * above);
    EXPECT_DOUBLE_EQ(above + below + frame.height(), visible.height());
  }
  // Taller than the visible frame: the top edge, with the title bar, stays on it.
  Window tall(Rect::make(10, 10, 400, 2000), WindowStyle::titled);
  tall.center();
  EXPECT_DOUBLE_EQ(tall.frame().maxY(), screens[0].visibleFrame.maxY());
  EXPECT_DOUBLE_EQ(tall.frame().midX(), screens[0].visibleFrame.midX());
}

TEST_F(WindowTest, ActivationPostsBecomeAndResignActive) {
  std::vector<std::string> heard;
  auto& center = NotificationCenter::shared();
  center.addObserver(SharedApplication::kDidBecomeActiveNotification, [&](const Notification&) { heard.push_back("active"); });
  center.addObserver(SharedApplication::kDidResignActiveNotification, [&](const Notification&) { heard.push_back("resign"); });
  const pid_t other = driver.launchApp("com.example.Other", "Other");
  SharedApplication::activateIgnoringOtherApps();
  EXPECT_TRUE(SharedApplication::isActive());
  driver.activateApp(other);
  EXPECT_FALSE(SharedApplication::isActive());
  EXPECT_EQ(heard, (std::vector<std::string>{"active", "resign"}));
}

// A panel that hides on deactivate leaves the screen while another application is active and
// comes back when the program is active again; one that does not stays; one the program put
// away meanwhile stays away.
TEST_F(WindowTest, PanelsThatHideOnDeactivateLeaveWhileTheProgramIsInactive) {
  const pid_t other = driver.launchApp("com.example.Other", "Other");
  SharedApplication::activateIgnoringOtherApps();
  Panel hiding(Rect::make(100, 100, 200, 100), WindowStyle::titled);
  EXPECT_TRUE(hiding.hidesOnDeactivate()) << "a panel hides on deactivate unless told otherwise";
  Panel staying(Rect::make(400, 100, 200, 100), WindowStyle::titled);
  staying.setHidesOnDeactivate(false);
  Window window(Rect::make(100, 400, 200, 100), WindowStyle::titled);
  EXPECT_FALSE(window.hidesOnDeactivate()) << "a window does not";
  Panel putAway(Rect::make(700, 100, 200, 100), WindowStyle::titled);
  for (Window* shown : std::initializer_list<Window*>{&hiding, &staying, &window, &putAway}) shown->orderFront();
  bool visibleWhenResignHeard = true;
  NotificationCenter::shared().addObserver(SharedApplication::kDidResignActiveNotification,
                                           [&](const Notification&) { visibleWhenResignHeard = hiding.isVisible(); });

  driver.activateApp(other);
  EXPECT_FALSE(hiding.isVisible());
  EXPECT_FALSE(visibleWhenResignHeard) << "the panel is gone before the program hears it resigned";
  EXPECT_FALSE(record(hiding)->onScreen);
  EXPECT_TRUE(staying.isVisible());
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(putAway.isVisible());
  putAway.orderOut();

  SharedApplication::activateIgnoringOtherApps();
  EXPECT_TRUE(hiding.isVisible());
  EXPECT_TRUE(record(hiding)->onScreen);
  EXPECT_FALSE(putAway.isVisible()) << "ordered out while hidden: it stays out";

  SharedApplication::deactivate();
  EXPECT_FALSE(hiding.isVisible());
  EXPECT_TRUE(staying.isVisible());
}

}  // namespace
