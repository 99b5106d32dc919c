// Per-session services with no Linux counterpart, recorded so callers and
// tests can see what was asked: the Dock icon and the accessibility trust.
#pragma once

namespace Platform {
namespace Session {

void HideDockIcon();
bool IsDockIconHidden();

// Whether the process may post input events. Trusted unless a test says not.
bool IsTrusted();
void SetTrusted(bool trusted);
// Records a request to ask the user for the permission.
void PromptForTrust();
int TrustPromptCount();

// Back to the start state (icon shown, trusted, no prompt).
void Reset();

} // namespace Session
} // namespace Platform
