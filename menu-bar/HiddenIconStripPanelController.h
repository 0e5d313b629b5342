#pragma once

// The floating strip of hidden icons under the chevron. Least form: it only knows whether it is
// up and can be closed.
class HiddenIconStripPanelController {
 public:
  HiddenIconStripPanelController();
  ~HiddenIconStripPanelController();
  HiddenIconStripPanelController(const HiddenIconStripPanelController&) = delete;
  HiddenIconStripPanelController& operator=(const HiddenIconStripPanelController&) = delete;

  [[nodiscard]] bool isShown() const { return shown_; }
  void close();

 private:
  bool shown_ = false;
};
