#pragma once

#include "platform/View.h"
#include "platform/WeakRef.h"

#include <memory>

namespace platform {

// Owns the making of one view tree. The view is made on first use; a host (a popover's window)
// may take it over, and then keeps it for as long as the controller lives.
class ViewController {
 public:
  ViewController() = default;
  virtual ~ViewController() = default;
  ViewController(const ViewController&) = delete;
  ViewController& operator=(const ViewController&) = delete;

  View& view();
  bool isViewLoaded() const { return view_.get() != nullptr; }
  void loadViewIfNeeded() { (void)view(); }
  // The loaded view for a host to keep; null once a host has it.
  std::unique_ptr<View> takeViewForHosting();

  Lifetime& lifetime() { return lifetime_; }

 protected:
  virtual std::unique_ptr<View> loadView() = 0;

 private:
  std::unique_ptr<View> owned_;
  WeakRef<View> view_;
  Lifetime lifetime_;
};

}  // namespace platform
