#include "platform/DrawingAppearance.h"

namespace platform {
namespace {

thread_local std::optional<AppearanceName> drawing;

}  // namespace

AppearanceName DrawingAppearance::current() { return drawing.value_or(Appearance::current()); }

DrawingAppearance::Scope::Scope(AppearanceName appearance) : outer_(drawing) { drawing = appearance; }

DrawingAppearance::Scope::~Scope() { drawing = outer_; }

}  // namespace platform
