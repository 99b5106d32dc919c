/*
 * Keeps the requests and the trust answer in three process-wide atomics, so calls from several
 * threads need no lock.
 */
#include "platform/PlatformSession.h"

#include <atomic>

namespace Platform {
namespace Session {
namespace {
std::atomic<bool> g_dockHidden{false};
std::atomic<bool> g_trusted{true};
std::atomic<int> g_prompts{0};
} // namespace

void HideDockIcon() { g_dockHidden = true; }
bool IsDockIconHidden() { return g_dockHidden; }
bool IsTrusted() { return g_trusted; }
void SetTrusted(bool trusted) { g_trusted = trusted; }
void PromptForTrust() { ++g_prompts; }
int TrustPromptCount() { return g_prompts; }

// Three separate stores: a concurrent reader may see some values reset and others not.
void Reset()
{
    g_dockHidden = false;
    g_trusted = true;
    g_prompts = 0;
}

} // namespace Session
} // namespace Platform
