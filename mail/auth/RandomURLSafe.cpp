/*
 * Encodes fresh random bytes as base64url text; 64 bytes, for example, give 86 characters.
 */
#include "mail/auth/RandomURLSafe.h"

#include "mail/message/Base64URL.h"
#include "platform/posix/RandomBytes.h"

namespace mail {

std::string randomURLSafe(std::size_t byteCount) { return Base64URL::encode(posix::randomBytes(byteCount)); }

}  // namespace mail
