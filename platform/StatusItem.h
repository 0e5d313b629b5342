#pragma once

#include "platform/Geometry.h"
#include "platform/Image.h"
#include "platform/WeakRef.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Menu;
class StatusButton;
class Window;

// One of the program's items in the menu bar. The system places it by its autosave name's
// preferred position ("NSStatusItem Preferred Position <name>" in the standard defaults) and
// moves its window along the bar. Made by StatusBar; destroying it takes it off the bar.
class StatusItem {
 public:
  static constexpr double kVariableLength = -1;
  static constexpr double kSquareLength = -2;

  ~StatusItem();
  StatusItem(const StatusItem&) = delete;
  StatusItem& operator=(const StatusItem&) = delete;

  double length() const { return length_; }
  void setLength(double length);
  const std::string& autosaveName() const { return autosaveName_; }
  // Naming an item places it where the name's preferred position says and shows or hides it as
  // it last was under that name ("NSStatusItem Visible <name>"), as the system does.
  void setAutosaveName(std::string name);
  bool isVisible() const { return visible_; }
  // Kept under the autosave name, when the item has one.
  void setVisible(bool visible);
  StatusButton* button() const { return button_; }
  // The item's window on the bar; null once the item is off the bar.
  Window* window() const { return window_.get(); }
  bool isOnBar() const { return id_ != 0; }
  // The menu a left or right mouse-down on the item opens below it, in place of the button's
  // action. The item holds it weakly: a destroyed menu reads as none. None: clicks send the
  // button's action.
  Menu* menu() const { return menu_.get(); }
  void setMenu(Menu* menu);

  // The button's content at `scale` in a picture of `size` points, black ink for templates.
  ImageRef renderContent(Size size, double scale);
  // The bar's record of this item (0 once removed).
  std::uint64_t barId() const { return id_; }
  static StatusItem* withBarId(std::uint64_t id);
  // The bar moves the item's window to a global frame, or orders it out (null); answers the
  // window's number.
  std::uint32_t place(const Rect* global);

 private:
  friend class StatusBar;
  friend class StatusButton;
  class ItemWindow;
  explicit StatusItem(double length);
  // A mouse-down on the item while it has a menu: the menu tracks below the item. Answers
  // whether the item took the click.
  bool popUpMenu();
  void contentChanged();
  void takeOffBar();

  double length_;
  std::string autosaveName_;
  bool visible_ = true;
  std::unique_ptr<Window> window_;
  StatusButton* button_ = nullptr;
  WeakRef<Menu> menu_;
  std::uint64_t id_ = 0;
};

// The system's menu bar as the program uses it.
class StatusBar {
 public:
  static StatusBar& system();
  std::unique_ptr<StatusItem> statusItem(double length);
  // Takes the item off the bar; the object stays, inert.
  void removeStatusItem(StatusItem& item);
  // The bar's height on the main display.
  double thickness() const;
};

}  // namespace platform
