#include "platform/FreedMemory.h"

#include <malloc.h>

namespace platform {

void FreedMemory::handBack() {
  // Every arena, free pages in the middle of a heap included, not only its top.
  malloc_trim(0);
}

}  // namespace platform
