#pragma once

#include "platform/Appearance.h"

#include <optional>

namespace platform {

// The appearance that drawing happens in at this moment, as the system's current drawing
// appearance: a view sets its own while it draws, so a picture that draws itself resolves its
// colours in the appearance of the view it lands in. Outside any drawing it is the system's.
// Per thread; main thread in practice.
class DrawingAppearance {
 public:
  static AppearanceName current();

  // Makes `appearance` current until it goes away; scopes nest.
  class [[nodiscard]] Scope {
   public:
    explicit Scope(AppearanceName appearance);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    std::optional<AppearanceName> outer_;
  };
};

}  // namespace platform
