#pragma once

namespace usage {

// The source tag of a usage card; only `estimate` is drawn.
enum class SourceBadge { live, estimate };

}  // namespace usage
