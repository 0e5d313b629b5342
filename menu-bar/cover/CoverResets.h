#pragma once

class DodiRerCoverController;

// What the manager asks of the cover's records, in place of writing them itself.
namespace CoverResets {

// Our icons came back or the Space changed: the hidden bars are looked at afresh, and a look
// begun before now is not kept (away/DodiRerCoverAwayHidden.cpp).
void forgetHiddenBarLooks(DodiRerCoverController& cover);
// Takes the patch left of the cover down when it is shown (away/DodiRerCoverAwayHidden.cpp).
void takeDownAwayPatch(DodiRerCoverController& cover);
// The screens were rearranged: the shield photographs the bar anew (shield/DodiRerCoverShield.cpp).
void forgetShieldBackdrops(DodiRerCoverController& cover);
// The bar's items changed since the packed picture was shot (packed/DodiRerCoverTight.cpp).
void noteBarChanged(DodiRerCoverController& cover);

}  // namespace CoverResets
