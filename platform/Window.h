#pragma once

#include "platform/Appearance.h"
#include "platform/Color.h"
#include "platform/Cursor.h"
#include "platform/Event.h"
#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/Screen.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class Canvas;
class View;
class Window;

// Window levels; the window server's layer of a window is its level.
namespace WindowLevel {
constexpr int normal = 0;
constexpr int floating = 3;
constexpr int modalPanel = 8;
constexpr int mainMenu = 24;
constexpr int statusBar = 25;
constexpr int popUpMenu = 101;
constexpr int screenSaver = 1000;
}  // namespace WindowLevel

namespace WindowStyle {
constexpr unsigned borderless = 0;
constexpr unsigned titled = 1u << 0;
constexpr unsigned closable = 1u << 1;
constexpr unsigned miniaturizable = 1u << 2;
constexpr unsigned resizable = 1u << 3;
constexpr unsigned utilityWindow = 1u << 4;
// A panel that takes the keyboard without making its application active.
constexpr unsigned nonactivatingPanel = 1u << 7;
constexpr unsigned fullSizeContentView = 1u << 15;
}  // namespace WindowStyle

// How a window behaves across Spaces and window cycling.
namespace CollectionBehavior {
constexpr unsigned canJoinAllSpaces = 1u << 0;
constexpr unsigned moveToActiveSpace = 1u << 1;
constexpr unsigned managed = 1u << 2;
constexpr unsigned transient = 1u << 3;
constexpr unsigned stationary = 1u << 4;
constexpr unsigned participatesInCycle = 1u << 5;
constexpr unsigned ignoresCycle = 1u << 6;
constexpr unsigned fullScreenPrimary = 1u << 7;
constexpr unsigned fullScreenAuxiliary = 1u << 8;
}  // namespace CollectionBehavior

enum class AnimationBehavior { automatic, none, documentWindow, utilityWindow, alertPanel };

class WindowDelegate {
 public:
  virtual ~WindowDelegate() = default;
  // Asked before a user's close (the title bar's close button, performClose); false keeps it.
  virtual bool windowShouldClose(Window&) { return true; }
  virtual void windowWillClose(Window&) {}
  virtual void windowDidBecomeKey(Window&) {}
  virtual void windowDidResignKey(Window&) {}
};

// A window of the program. Its frame is in AppKit screen space (bottom-left of the primary
// display, y up). Once ordered in it is listed in the window server's list with its number,
// level, bounds and alpha, and draws its content there. Main thread only.
class Window {
 public:
  static constexpr double kTitleBarHeight = 28;
  // Posted on the in-process notification centre when a window becomes key or main; the user
  // information holds its number under "window".
  static constexpr const char* kDidBecomeKeyNotification = "NSWindowDidBecomeKeyNotification";
  static constexpr const char* kDidBecomeMainNotification = "NSWindowDidBecomeMainNotification";
  // Posted on the in-process notification centre, on the main queue, when a frame change moves a
  // window that the window server lists to another display; the user information holds its number
  // under "window".
  static constexpr const char* kDidChangeScreenNotification = "NSWindowDidChangeScreenNotification";
  // Posted on the in-process notification centre, on the main queue, when a frame change moves the
  // origin of a window the window server lists; the user information holds its number under "window".
  static constexpr const char* kDidMoveNotification = "NSWindowDidMoveNotification";

  Window(const Rect& contentRect, unsigned styleMask);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Every live window of the program, oldest first.
  static std::vector<Window*> all();
  // The window with the window server's number, if it is one of ours.
  static Window* withNumber(std::uint32_t number);

  unsigned styleMask() const { return styleMask_; }
  void setStyleMask(unsigned mask) { styleMask_ = mask; }
  bool isTitled() const { return (styleMask_ & WindowStyle::titled) != 0; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }

  View* contentView() const { return contentView_.get(); }
  // The window takes the view, sizes it to its content area and makes it follow that area.
  View& setContentView(std::unique_ptr<View> view);

  Rect frame() const { return frame_; }
  void setFrame(const Rect& frame, bool display = true);
  void setFrameOrigin(Point origin);
  // Places the window in the centre horizontally and somewhat above centre vertically, within
  // the visible frame of the screen it is on, or the main screen: a third of the spare height
  // above it, two thirds below. A window taller than that area keeps its top at the area's top.
  void center();
  // Resizes the content area, keeping the top-left corner where it is.
  void setContentSize(Size size);
  // The content view's own layout gave it another size: the window takes that size, keeping
  // its top-left corner, as a window does whose content view's constraints fix its size. So
  // what is drawn, where clicks land and where views say they are stay one place. A content
  // view placed at an offset of its own leaves the window as it is.
  void contentViewDidResize();
  // The smallest content size a user's resize may reach; zero for none.
  Size contentMinSize() const { return contentMinSize_; }
  void setContentMinSize(Size size) { contentMinSize_ = size; }
  Rect contentRectForFrameRect(const Rect& frame) const;
  Rect frameRectForContentRect(const Rect& content) const;

  int level() const { return level_; }
  void setLevel(int level);
  unsigned collectionBehavior() const { return collectionBehavior_; }
  void setCollectionBehavior(unsigned behavior) { collectionBehavior_ = behavior; }
  // A window that hides on deactivate leaves the screen when the program resigns active and
  // comes back when it is active again (unless it was ordered in or out meanwhile).
  bool hidesOnDeactivate() const { return hidesOnDeactivate_; }
  void setHidesOnDeactivate(bool hides) { hidesOnDeactivate_ = hides; }
  // The backend calls this as the program stops or starts being the active application,
  // before the notification goes out.
  static void applicationActivationChanged(bool active);
  double alphaValue() const { return alpha_; }
  void setAlphaValue(double alpha);
  bool ignoresMouseEvents() const { return ignoresMouse_; }
  void setIgnoresMouseEvents(bool ignores);
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  const DynamicColor& backgroundColor() const { return background_; }
  void setBackgroundColor(DynamicColor color) { background_ = color; }
  bool hasShadow() const { return hasShadow_; }
  void setHasShadow(bool shadow) { hasShadow_ = shadow; }
  bool isMovableByWindowBackground() const { return movableByBackground_; }
  void setMovableByWindowBackground(bool movable) { movableByBackground_ = movable; }
  bool isReleasedWhenClosed() const { return releasedWhenClosed_; }
  void setReleasedWhenClosed(bool released) { releasedWhenClosed_ = released; }
  AnimationBehavior animationBehavior() const { return animation_; }
  void setAnimationBehavior(AnimationBehavior behavior) { animation_ = behavior; }
  std::optional<AppearanceName> appearance() const { return appearance_; }
  void setAppearance(std::optional<AppearanceName> appearance) { appearance_ = appearance; }
  AppearanceName effectiveAppearance() const;
  // The colour space of the window's picture: the one set, else its screen's, else sRGB.
  ColorSpace colorSpace() const;
  void setColorSpace(std::optional<ColorSpace> colorSpace) { colorSpace_ = colorSpace; }

  // The frame the window takes when it is ordered in on `screen`; the default keeps the
  // proposed frame.
  virtual Rect constrainFrameRect(const Rect& frame, const Screen* screen) const;

  virtual bool canBecomeKey() const { return isTitled(); }
  virtual bool canBecomeMain() const { return isTitled(); }
  bool isKeyWindow() const;
  // Whether a click here makes the program the active application: every window but a
  // non-activating panel and the windows of the bar and above. Such a click, and one that makes
  // the window key, is a first click: it reaches the view under it only when the view accepts
  // the first mouse (the title bar's buttons always do), else it only brings the window forward.
  bool clickActivatesApplication() const;
  bool isMainWindow() const;
  // Whether the window draws as the one with the keyboard: it is key and its application is
  // active (a key non-activating panel has the keyboard without that). Only there does a
  // default button show the accent.
  bool drawsAsKey() const;
  // Whether the title bar draws active, its buttons in colour: the key or main window of the
  // active application, as the system draws it; every other window's are grey.
  bool drawsTitleBarActive() const;
  // With no key window, the main window, else the program's front shown window that can be key
  // and main, becomes key (and main), as the system does when the key window closes or the
  // program becomes active without one. Panels are left alone.
  static void makeNextWindowKey();
  bool isVisible() const { return visible_; }
  // Sent to the Dock: the window server lists it off screen until it comes back.
  bool isMiniaturized() const { return miniaturized_; }
  void miniaturize();
  void deminiaturize();

  void makeKeyAndOrderFront();
  void makeKey();
  void makeMain();
  // Gives up key status, telling the delegate; nothing when the window is not key.
  void resignKey();
  void orderFront();
  // Orders the window in front whether or not the application is active.
  virtual void orderFrontRegardless();
  void orderOut();
  // Tells the delegate, then orders the window out. The window object stays usable.
  void close();
  // What the title bar's buttons do. Each acts only when the style mask has its button:
  // close asks the delegate first, then closes; minimise sends the window to the Dock; zoom
  // fills its screen's visible frame, and a second zoom puts the earlier frame back.
  void performClose();
  void performMiniaturize();
  void performZoom();
  bool isZoomed() const { return unzoomedFrame_.has_value(); }

  // The title bar's buttons, left to right.
  enum class TitleButton { close, miniaturize, zoom };
  bool isTitleButtonEnabled(TitleButton button) const;
  // The button's circle in window space (AppKit, y up); empty for a window without a title bar.
  Rect titleButtonFrame(TitleButton button) const;

  WindowDelegate* delegate() const { return delegate_; }
  void setDelegate(WindowDelegate* delegate) { delegate_ = delegate; }

  // The focused view; null means the window itself.
  View* firstResponder() const { return firstResponder_.get(); }
  // Null makes the window itself the first responder. Answers false when the view refuses.
  bool makeFirstResponder(View* view);

  // The screen that holds most of the window, if any.
  std::optional<Screen> screen() const;
  Rect convertRectToScreen(const Rect& inWindow) const;
  Point convertPointFromScreen(Point onScreen) const;
  Point convertPointToScreen(Point inWindow) const;

  // The window server's number; 0 until the window was first ordered in.
  std::uint32_t windowNumber() const { return number_; }

  Window* parentWindow() const { return parent_.get(); }
  const std::vector<Window*>& childWindows() const { return children_; }
  // Keeps `child` ordered just above this window while both are shown.
  void addChildWindow(Window& child);
  void removeChildWindow(Window& child);

  // Input the window server routes to this window; `event.locationInWindow` is in window space.
  // A key-down goes to the first responder: the application offers it as a key equivalent
  // first (`performKeyEquivalent`, then the main menu), once, before it sends it here.
  virtual void sendEvent(const Event& event);
  // Key equivalents: the default asks the content views.
  virtual bool performKeyEquivalent(const Event& event);
  // Escape that nobody took.
  virtual void cancelOperation() {}
  // The pointer moved to `inWindow` (window space), or left the window when empty.
  void trackPointer(std::optional<Point> inWindow, const Event& event);
  // The cursor the views ask for where the pointer was last tracked; the arrow once it left.
  Cursor cursorUnderPointer() const { return cursorUnderPointer_; }

  // The window's picture: background, title bar and content.
  ImageRef render(double scale);

  Lifetime& lifetime() { return lifetime_; }

  // Whether other processes may read the window's picture (none keeps it out of their captures).
  enum class SharingType { none, readOnly };
  SharingType sharingType() const { return sharingType_; }
  void setSharingType(SharingType sharing) { sharingType_ = sharing; }

 private:
  friend class View;
  struct Inside {
    WeakRef<View> view;
    int area = 0;
  };
  void forgetView(View& view);
  void orderIn();
  // What tells one display from another when the window moves; none off every display.
  std::optional<std::pair<std::optional<std::uint32_t>, std::string>> displayKey() const;
  std::optional<TitleButton> titleButtonAt(Point inWindow) const;
  void drawTitleBar(Canvas& canvas, double titleHeight, AppearanceName appearance) const;

  unsigned styleMask_;
  std::string title_;
  Rect frame_;
  Size contentMinSize_{0, 0};
  std::unique_ptr<View> contentView_;
  int level_ = WindowLevel::normal;
  unsigned collectionBehavior_ = 0;
  bool hidesOnDeactivate_ = false;
  bool hiddenByDeactivation_ = false;
  double alpha_ = 1;
  bool ignoresMouse_ = false;
  bool opaque_ = true;
  DynamicColor background_ = NamedColor::windowBackground;
  bool hasShadow_ = true;
  bool movableByBackground_ = false;
  bool releasedWhenClosed_ = true;
  AnimationBehavior animation_ = AnimationBehavior::automatic;
  std::optional<AppearanceName> appearance_;
  std::optional<ColorSpace> colorSpace_;
  bool visible_ = false;
  bool miniaturized_ = false;
  WindowDelegate* delegate_ = nullptr;
  WeakRef<View> firstResponder_;
  WeakRef<View> mouseDownView_;
  std::optional<TitleButton> pressedTitleButton_;
  std::optional<Rect> unzoomedFrame_;
  std::vector<Inside> insideAreas_;
  Cursor cursorUnderPointer_ = Cursor::arrow;
  std::uint32_t number_ = 0;
  WeakRef<Window> parent_;
  std::vector<Window*> children_;
  Lifetime lifetime_;
  SharingType sharingType_ = SharingType::readOnly;
};

// A panel: a window that floats, may take the keyboard without activating its application
// (with the non-activating style), and never becomes the main window.
class Panel : public Window {
 public:
  // A panel hides on deactivate unless told otherwise, as the system's do.
  Panel(const Rect& contentRect, unsigned styleMask) : Window(contentRect, styleMask) { setHidesOnDeactivate(true); }

  bool isFloatingPanel() const { return floatingPanel_; }
  // A floating panel sits at the floating level.
  void setFloatingPanel(bool floating);
  bool becomesKeyOnlyIfNeeded() const { return keyOnlyIfNeeded_; }
  void setBecomesKeyOnlyIfNeeded(bool value) { keyOnlyIfNeeded_ = value; }
  bool isNonactivating() const { return (styleMask() & WindowStyle::nonactivatingPanel) != 0; }

  bool canBecomeMain() const override { return false; }

 private:
  bool floatingPanel_ = false;
  bool keyOnlyIfNeeded_ = false;
};

}  // namespace platform
