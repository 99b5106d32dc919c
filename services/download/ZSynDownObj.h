// Blocking download of one file: returns when the transfer has ended and
// hands the bus messages of its own item to an IDownNotify.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "services/download/DownFileInfo.h"
#include "services/download/ZDownItem.h"

class IDownNotify {
public:
    virtual ~IDownNotify() = default;
    virtual void OnDownProgress(DownFileInfo info) = 0;
    virtual void OnDownFinished(DownFileInfo info) = 0;
    virtual void OnDownFail(DownFileInfo info) = 0;
};

class ZSynDownObj : public ICmdMsgHandler {
public:
    ZSynDownObj() = default;
    ~ZSynDownObj() override = default;
    ZSynDownObj(const ZSynDownObj&) = delete;
    ZSynDownObj& operator=(const ZSynDownObj&) = delete;

    // Downloads `url` into `savePath`; a full copy of the item's record at the end.
    DownFileInfo DownUrl(QString url, QString savePath, IDownNotify* notify);
    void Cancel();

    void OnCmd(QString name, sCmdParam& param) override;

    qint64 ItemId() const { return qint64(reinterpret_cast<quintptr>(&m_Item)); }

private:
    ZDownItem m_Item;
    IDownNotify* m_pNotify = nullptr;
};
