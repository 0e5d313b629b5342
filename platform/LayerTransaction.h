#pragma once

namespace platform {

// A scope in which layer changes are made together and without implicit animation. Our
// renderer draws every layer as it stands when a picture is taken, so there is nothing to
// animate or batch, and the scope does nothing; code still opens one wherever a change must
// land at once, so that it keeps saying so.
class [[nodiscard]] LayerTransaction {
 public:
  // User-provided so that a scope holding only this object is not taken for an unused one.
  LayerTransaction() {}
  LayerTransaction(const LayerTransaction&) = delete;
  LayerTransaction& operator=(const LayerTransaction&) = delete;
};

}  // namespace platform
