#pragma once

// The source tag of a usage card; only `estimate` is drawn.
enum class SourceBadge { live, estimate };
