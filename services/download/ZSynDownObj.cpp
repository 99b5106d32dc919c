/*
 * Runs one ZDownItem to its end inside DownUrl and passes that item's bus messages to the caller's
 * listener. The listener is stored before the transfer starts, so messages sent on the way find
 * it.
 */
#include "services/download/ZSynDownObj.h"

DownFileInfo ZSynDownObj::DownUrl(QString url, QString savePath, IDownNotify* notify)
{
    m_pNotify = notify;
    // Without a started transfer there is no end to wait for, so the item's finish step is called
    // directly.
    if (m_Item.Down(DownFileInfo(url, savePath)) != ZDownItem::Down_Started)
        m_Item.OnFinishedMsg();
    else
        m_Item.WaitFinish();
    return m_Item.GetInfo();
}

void ZSynDownObj::Cancel()
{
    m_Item.Cancel();
}

void ZSynDownObj::OnCmd(QString name, sCmdParam& param)
{
    // A message names its item by address; those of other downloads are dropped here.
    if (!m_pNotify || param.nParam1 != ItemId())
        return;
    void (IDownNotify::*handler)(DownFileInfo) = nullptr;
    if (name == QLatin1String(MSG_ZDownItem_DownProgress))
        handler = &IDownNotify::OnDownProgress;
    else if (name == QLatin1String(MSG_ZDownItem_DownFinished))
        handler = &IDownNotify::OnDownFinished;
    else if (name == QLatin1String(MSG_ZDownItem_DownFail))
        handler = &IDownNotify::OnDownFail;
    if (!handler)
        return;
    DownFileInfo info;
    info.FromJson(param.vParam);
    (m_pNotify->*handler)(info);
}
