#pragma once

#include "platform/Canvas.h"
#include "platform/Event.h"
#include "platform/Icon.h"
#include "platform/View.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace platform {

class StatusItem;

// The button of a status item: it fills the item's window on the bar and shows an image
// (template images take the bar's ink colour) or a title. Its action runs on the mouse-ups
// it is set to send on. Main thread only.
class StatusButton : public View {
 public:
  using Action = std::function<void(const Event&)>;

  explicit StatusButton(StatusItem& item) : item_(&item) {}

  const std::optional<Icon>& image() const { return image_; }
  void setImage(std::optional<Icon> image);
  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  // The title's font; the bar's 13 pt system font unless set.
  const Font& font() const { return font_; }
  void setFont(Font font);

  // The action and the mouse-ups that send it (left mouse-up unless set).
  void setAction(Action action) { action_ = std::move(action); }
  bool hasAction() const { return static_cast<bool>(action_); }
  void sendActionOn(EventMask mask) { sendMask_ = mask; }
  EventMask sendActionMask() const { return sendMask_; }
  // Clicks the button: with a menu attached to its item the menu opens and tracks below it;
  // otherwise the action runs as a click of this kind would, when the button sends on it.
  void performClick(EventType mouseUp = EventType::leftMouseUp);

  // Drawn highlighted, as the system draws the button while its item's menu or a popover
  // shown from it is open (both do it by themselves).
  bool isHighlighted() const { return highlighted_; }
  void highlight(bool on);

  // Whether the bar tints the button: a template image, or a title without an image.
  bool drawsAsTemplate() const;
  // The width the button's content needs, in points (the image's, else the title's).
  double contentWidth() const;
  // The button's frame in screen space (AppKit), when its window is on a bar.
  std::optional<Rect> frameOnScreen() const;
  StatusItem* statusItem() const { return item_; }

  // Hears the button's effective appearance when it changes to a value it did not have at the
  // last report (or when the observation began). The token removes it; an unknown one is ignored.
  using AppearanceObserver = std::function<void(AppearanceName)>;
  int observeEffectiveAppearance(AppearanceObserver observer);
  void removeAppearanceObserver(int token);

  std::string describe() const override;
  void mouseUp(const Event& event) override;
  // The send mask tells the buttons apart, so a right click reaches the action when it asks.
  void rightMouseUp(const Event& event) override { mouseUp(event); }

 protected:
  void draw(Canvas& canvas) override;
  void viewDidChangeEffectiveAppearance() override;

 private:
  friend class StatusItem;
  void contentChanged();

  StatusItem* item_;
  std::optional<Icon> image_;
  std::string title_;
  bool highlighted_ = false;
  Font font_{13, FontWeight::regular};
  Action action_;
  EventMask sendMask_ = eventMask(EventType::leftMouseUp);
  std::map<int, AppearanceObserver> appearanceObservers_;
  int nextAppearanceToken_ = 1;
  AppearanceName reportedAppearance_ = AppearanceName::aqua;
};

}  // namespace platform
