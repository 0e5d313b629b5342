#pragma once

namespace mail {

// What becomes of the account's queued sends when it is taken out to be signed in again: a
// credential that is gone drops them; a password the server refused keeps them as failed, so
// Retry Failed Sends delivers them once the account is signed in again.
enum class QueuedSendsOnSignOut { drop, keepAsFailed };

}  // namespace mail
