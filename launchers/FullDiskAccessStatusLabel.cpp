#include "launchers/FullDiskAccessStatusLabel.h"

#include "launchers/FullDiskAccess.h"
#include "platform/NotificationCenter.h"
#include "platform/SharedApplication.h"

FullDiskAccessStatusLabel::FullDiskAccessStatusLabel() {
  setEditable(false);
  setSelectable(false);
  setBordered(false);
  setDrawsBackground(false);
  setFont(platform::Font{13, platform::FontWeight::regular});
  refresh();
  activeObserver_ = platform::NotificationCenter::shared().addObserver(
      platform::SharedApplication::kDidBecomeActiveNotification, [this](const platform::Notification&) { refresh(); });
}

FullDiskAccessStatusLabel::~FullDiskAccessStatusLabel() {
  platform::NotificationCenter::shared().removeObserver(activeObserver_);
}

void FullDiskAccessStatusLabel::refresh() {
  if (FullDiskAccess::isGranted()) {
    setStringValue("\u2713 Granted");
    setTextColor(platform::NamedColor::systemGreen);
  } else {
    setStringValue("Not Granted");
    setTextColor(platform::NamedColor::secondaryLabel);
  }
  setFrameSize(intrinsicContentSize());
}

void FullDiskAccessStatusLabel::viewDidMoveToWindow() {
  if (window()) refresh();
}
