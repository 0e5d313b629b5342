#pragma once

namespace usage {

// The colour class of a usage card or status.
enum class Health { ok, warn, critical, neutral };

}  // namespace usage
