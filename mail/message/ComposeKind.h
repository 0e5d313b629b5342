#pragma once

namespace mail {

// Why a draft was opened; a forward is a new draft. (`new` is a keyword here.)
enum class ComposeKind { newMessage, reply, replyAll };

}  // namespace mail
