#pragma once

#include "platform/Event.h"
#include "platform/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class QuickLookPanel;

// What the preview shows: file paths.
class PreviewPanelDataSource {
 public:
  virtual ~PreviewPanelDataSource() = default;
  virtual int numberOfPreviewItems(QuickLookPanel& panel) = 0;
  virtual std::optional<std::string> previewItemAt(QuickLookPanel& panel, int index) = 0;
};

class PreviewPanelDelegate {
 public:
  virtual ~PreviewPanelDelegate() = default;
  // Where the preview zooms from and back to, in screen coordinates; none for no zoom.
  virtual std::optional<Rect> sourceFrameOnScreen(QuickLookPanel&, const std::string&) { return std::nullopt; }
  // A key typed while the preview is key; true when handled.
  virtual bool handle(QuickLookPanel&, const Event&) { return false; }
};

// A window that can take control of the preview while it is the key window.
class PreviewPanelController {
 public:
  virtual ~PreviewPanelController() = default;
  virtual bool acceptsPreviewPanelControl(QuickLookPanel& panel) = 0;
  virtual void beginPreviewPanelControl(QuickLookPanel& panel) = 0;
  virtual void endPreviewPanelControl(QuickLookPanel& panel) = 0;
};

// The Quick Look stand-in: one shared floating preview panel that shows the current item's
// name under its contents (an image's picture, a text's first lines, else its icon). Shown, it takes its controller from the key window (asked whether it accepts),
// which sets the data source and delegate; closed, it hands control back. Keys it gets go to
// the delegate first; Space and Escape close it otherwise. Main thread.
class QuickLookPanel {
 public:
  // The one shared panel; made on first use.
  static QuickLookPanel* shared();
  // Whether the shared panel has been made (asking does not make it).
  static bool sharedExists();
  // A new world starts without the panel (its window and controller would outlive the world).
  static void resetForTesting();

  PreviewPanelDataSource* dataSource = nullptr;
  PreviewPanelDelegate* delegate = nullptr;

  bool isVisible() const;
  bool isKeyWindow() const;
  void makeKeyAndOrderFront();
  void orderOut();
  // Asks the data source again and redraws.
  void reloadData();
  // The path shown; none when nothing is.
  std::optional<std::string> currentItem() const { return current_; }
  PreviewPanelController* controller() const { return controller_; }
  // A key typed while the panel is key.
  void keyDown(const Event& event);

  ~QuickLookPanel();

 private:
  QuickLookPanel();
  class Window;
  class ItemView;
  std::unique_ptr<Window> window_;
  ItemView* view_ = nullptr;
  PreviewPanelController* controller_ = nullptr;
  std::optional<std::string> current_;
};

}  // namespace platform
