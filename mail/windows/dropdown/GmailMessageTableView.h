#pragma once

#include "mail/model/Envelope.h"
#include "platform/TableView.h"

#include <functional>
#include <optional>

namespace mail {

// The drop-down's message table: clicks open messages and toggle account groups, a click on a
// row's own button goes to that button, a right click or Control-click shows the row's context
// menu, keys activate, delete, close, refresh and move over selectable rows only.
class GmailMessageTableView : public platform::TableView {
 public:
  // The system's default double-click interval.
  static constexpr double kDoubleClickInterval = 0.5;

  std::function<void()> onActivate;
  std::function<void()> onDelete;
  std::function<void()> onClose;
  std::function<void()> onRefresh;
  std::function<std::optional<Envelope>(int)> envelopeAt;
  std::function<void(const Envelope&)> onOpenEnvelope;
  std::function<bool(int)> onToggleHeaderAt;
  std::function<bool(int)> isSelectableRow;

  platform::View* hitTest(platform::Point pointInSuperview) override;
  void mouseDown(const platform::Event& event) override;
  void mouseUp(const platform::Event& event) override;
  void rightMouseDown(const platform::Event& event) override;
  void rightMouseUp(const platform::Event&) override {}
  bool keyDown(const platform::Event& event) override;
  bool performKeyEquivalent(const platform::Event& event) override;
  bool acceptsFirstResponder() const override { return true; }
  bool acceptsFirstMouse(const platform::Event&) const override { return true; }
  // Selects the next (or previous) selectable row alone and scrolls to it; no wrap.
  void moveSelection(bool down);

 private:
  void showRowMenu(const platform::Event& event);
  struct RowOpen {
    int row = -1;
    double at = 0;
  };
  std::optional<RowOpen> lastRowOpen_;
  // The press that may open a message when it is released over the same row.
  std::optional<std::pair<int, Envelope>> pressed_;
};

}  // namespace mail
