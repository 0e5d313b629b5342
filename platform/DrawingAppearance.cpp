#include "platform/DrawingAppearance.h"

namespace platform {
namespace {

thread_local std::optional<AppearanceName> drawingNow;

}  // namespace

AppearanceName DrawingAppearance::current() { return drawingNow.value_or(Appearance::current()); }

DrawingAppearance::Scope::Scope(AppearanceName appearance) : outer_(drawingNow) { drawingNow = appearance; }

DrawingAppearance::Scope::~Scope() { drawingNow = outer_; }

}  // namespace platform
