#pragma once

#include "mail/model/MailProviderKind.h"

#include <vector>

namespace mail {

// One choice of the add-account prompt: the single Gmail choice, or any other kind.
struct AddAccountRow {
  enum class Kind { gmail, provider };

  Kind kind = Kind::gmail;
  bool oauthConfigured = false;                          // gmail only
  MailProviderKind providerKind = MailProviderKind::gmail;  // provider only

  static AddAccountRow gmail(bool oauthConfigured) { return {Kind::gmail, oauthConfigured, MailProviderKind::gmail}; }
  static AddAccountRow provider(MailProviderKind kind) { return {Kind::provider, false, kind}; }

  // At most one Gmail choice, where the first of gmail and gmailIMAP stood; it offers OAuth
  // when gmail itself is among the kinds.
  static std::vector<AddAccountRow> rows(const std::vector<MailProviderKind>& configured);

  friend bool operator==(const AddAccountRow& a, const AddAccountRow& b) {
    if (a.kind != b.kind) return false;
    return a.kind == Kind::gmail ? a.oauthConfigured == b.oauthConfigured : a.providerKind == b.providerKind;
  }
};

}  // namespace mail
