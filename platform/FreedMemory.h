#pragma once

namespace platform {

// Memory the program has freed but the allocator still holds. The allocator keeps freed pages
// for reuse (the executable asks it to keep big buffers between bar captures), so after a job
// that allocates and frees tens of megabytes the resident size would stay at its highest; such
// jobs hand the pages back when they end.
namespace FreedMemory {
// Returns the whole free pages of every heap to the system; what is still in use stays put.
void handBack();
}  // namespace FreedMemory

}  // namespace platform
