#include "platform/ViewController.h"

#include <cassert>

namespace platform {

View& ViewController::view() {
  if (View* loaded = view_.get()) return *loaded;
  owned_ = loadView();
  if (!owned_) owned_ = std::make_unique<View>();
  view_ = owned_.get();
  return *owned_;
}

std::unique_ptr<View> ViewController::takeViewForHosting() {
  loadViewIfNeeded();
  return std::move(owned_);
}

}  // namespace platform
