#pragma once

#include "platform/TextEditingLogic.h"

namespace platform {

// A view that takes the Edit menu's commands (undo, redo, cut, copy, paste, select all) when
// it is the key window's first responder.
class TextEditingResponder {
 public:
  virtual ~TextEditingResponder() = default;
  // False when the view cannot do it now: not editable, or copying out of a secure field.
  virtual bool performEditCommand(TextEditingLogic::Command command) = 0;
  // Whether the command would do something now, as the system validates a menu item sent to
  // the first responder: nothing selected to copy, nothing to undo or paste leaves it off.
  virtual bool validateEditCommand(TextEditingLogic::Command command) const = 0;
};

}  // namespace platform
