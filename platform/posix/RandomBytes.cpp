#include "platform/posix/RandomBytes.h"

#include <cstdlib>
#include <openssl/rand.h>

namespace posix {

std::vector<std::uint8_t> randomBytes(std::size_t count) {
  std::vector<std::uint8_t> out(count);
  // BoringSSL aborts rather than hand back weak bytes, so a result is always good.
  if (count > 0 && RAND_bytes(out.data(), count) != 1) std::abort();
  return out;
}

}  // namespace posix
