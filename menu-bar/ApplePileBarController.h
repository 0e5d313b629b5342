#pragma once

// The small bar under the system's overflow arrow that shows what the overflow holds.
// Least form: it only knows whether it is up and can be taken down.
class ApplePileBarController {
 public:
  ApplePileBarController();
  ~ApplePileBarController();
  ApplePileBarController(const ApplePileBarController&) = delete;
  ApplePileBarController& operator=(const ApplePileBarController&) = delete;

  [[nodiscard]] bool isShown() const { return shown_; }
  void hide();

 private:
  bool shown_ = false;
};
