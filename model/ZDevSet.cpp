/*
 * Maps trimmed identifiers to device records; adding, finding and removing all trim first, so
 * padded and bare forms reach the same entry.
 */
#include "model/ZDevSet.h"

bool ZDevSet::AddDev(const sTabletInfo& info)
{
    const QString id = info.UUID.trimmed();
    if (id.isEmpty() || m_devs.count(id))
        return false;
    // The key alone is trimmed: the stored record keeps its UUID as it came.
    m_devs.emplace(id, info);
    return true;
}

bool ZDevSet::FindDevInfo(QString id, sTabletInfo& out) const
{
    auto it = m_devs.find(id.trimmed());
    if (it == m_devs.end())
        return false;
    out = it->second;
    return true;
}

void ZDevSet::RemoveDev(QString id)
{
    m_devs.erase(id.trimmed());
}

bool ZDevSet::Contains(const QString& id) const
{
    return m_devs.count(id.trimmed()) != 0;
}

std::vector<QString> ZDevSet::Ids() const
{
    std::vector<QString> ids;
    for (const auto& entry : m_devs)
        ids.push_back(entry.first);
    return ids;
}
