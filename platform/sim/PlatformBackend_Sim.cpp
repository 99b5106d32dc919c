/*
 * Backs the platform interface with simulated processes, displays and hot keys, largely by passing
 * calls on to the Windows and Displays namespaces.
 */
#include "platform/PlatformBackend.h"

#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimWindows.h"
#include "platform/sim/ZSimHotKeys.h"

#include <limits>

namespace Platform {
namespace Backend {

QString OwnProcessPath(qint64 pid, bool* known)
{
    // The range is tested before the cast: 4294967297 would otherwise shrink to pid 1.
    if (pid < Windows::kFirstSimulatedPid || pid > std::numeric_limits<qint32>::max()) {
        if (known)
            *known = false;
        return QString();
    }
    return Windows::SimulatedProcessPath(static_cast<qint32>(pid), known);
}

int EndOwnProcesses(const std::function<bool(const QString&)>& match)
{
    return Windows::RemoveProcessesMatching(match);
}

bool InitialDisplays(std::vector<DisplayDesc>& out)
{
    const QString spec = qEnvironmentVariable(Displays::kEnvVar);
    // Unset, blank and malformed values all give false; only the last kind logs a warning.
    if (spec.trimmed().isEmpty())
        return false;
    if (Displays::ParseSpec(spec, out))
        return true;
    qWarning("%s: malformed display set ignored", Displays::kEnvVar);
    return false;
}

std::unique_ptr<HotKeys::Backend> FallbackHotKeys()
{
    return std::make_unique<ZSimHotKeys>();
}

} // namespace Backend
} // namespace Platform
