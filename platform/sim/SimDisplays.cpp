/*
 * Holds no display state of its own: the query and the two setters forward to the functions of
 * Platform::Displays that replace and restore the set. ParseSpec only builds a list from text;
 * installing it with SetSimulated is left to the caller.
 */
#include "platform/sim/SimDisplays.h"

#include "platform/PlatformBackend.h"

#include <QStringList>

namespace Platform {
namespace Displays {

bool IsSimulated()
{
    return IsReplaced();
}

void SetSimulated(const std::vector<DisplayDesc>& displays)
{
    ReplaceSystemSet(displays);
}

void ClearSimulated()
{
    RestoreSystemSet();
}

bool ParseSpec(const QString& text, std::vector<DisplayDesc>& out)
{
    out.clear();
    std::vector<DisplayDesc> list;
    const QStringList entries = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        if (entry.trimmed().isEmpty())
            continue;
        const QStringList parts = entry.split(QLatin1Char(','));
        if (parts.size() < 4)
            return false;
        int v[4];
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            v[i] = parts[i].trimmed().toInt(&ok);
            if (!ok)
                return false;
        }
        if (v[2] <= 0 || v[3] <= 0)
            return false;
        DisplayDesc d;
        d.x = v[0];
        d.y = v[1];
        d.width = v[2];
        d.height = v[3];
        // Rejoins what the split cut apart, so commas in a name survive: "0,0,800,600,Desk, left"
        // gives "Desk, left". Four parts alone give an empty name.
        d.name = parts.mid(4).join(QLatin1Char(',')).trimmed();
        list.push_back(d);
    }
    if (list.empty())
        return false;
    // Ids are 1-based positions among the kept entries, so a blank entry takes no number.
    for (size_t i = 0; i < list.size(); ++i)
        list[i].id = static_cast<quint32>(i + 1);
    out = std::move(list);
    return true;
}

} // namespace Displays
} // namespace Platform
