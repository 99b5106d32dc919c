/*
 * Keeps one plugin list behind one lock, which QueryPlugins holds during the whole protocol call,
 * so readers wait for the refresh to end.
 */
#include "services/plugins/ZNetPluginMng.h"

#include "services/update/ZProtocol.h"

#include <QMutexLocker>

QMutex ZNetPluginMng::m_Lock;
std::vector<sNetPluginInfo> ZNetPluginMng::m_vectInfo;

bool ZNetPluginMng::QueryPlugins()
{
    QMutexLocker guard(&m_Lock);
    // Emptied first, so entries of an earlier query do not outlive a failed one.
    m_vectInfo.clear();
    return ZProtocol::GetInstance()->GetPlugins(m_vectInfo);
}

bool ZNetPluginMng::GetPlugins(std::vector<sNetPluginInfo>& out)
{
    QMutexLocker guard(&m_Lock);
    if (&out != &m_vectInfo)
        out = m_vectInfo;
    return true;
}
