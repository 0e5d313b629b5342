#pragma once

#include "platform/Menu.h"
#include "platform/TableView.h"

#include <functional>
#include <memory>

// The clipboard panel's list: reports the row under the pointer and the pointer leaving it
// through one tracking area, and asks its owner for a row's context menu on a right click.
class ClipboardTableView : public platform::TableView {
 public:
  ClipboardTableView() { updateTrackingAreas(); }

  std::function<void(int row)> onHoverRow;
  std::function<void()> onHoverExit;
  std::function<std::unique_ptr<platform::Menu>(int row)> contextMenuForRow;
  // The second click of a double click, with the row it landed on.
  std::function<void(int row)> onDoubleClick;

  void updateTrackingAreas() override;
  void mouseMoved(const platform::Event& event) override;
  void mouseExited(const platform::Event& event) override;
  void mouseUp(const platform::Event& event) override;
  void rightMouseDown(const platform::Event& event) override;
  void rightMouseUp(const platform::Event&) override {}
  // The row's menu at the event's place; none off the rows or without an owner.
  std::unique_ptr<platform::Menu> menuFor(const platform::Event& event);
  bool acceptsFirstMouse(const platform::Event&) const override { return true; }
  int hoverArea() const { return hoverArea_; }

 private:
  int hoverArea_ = 0;
};
