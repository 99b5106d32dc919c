// Background downloads of pictures, one at a time on a worker thread of its
// own (started with the first picture): each file arrives under a temporary
// name, is moved to its cache path when complete and announced on the bus
// with "ImgDownFinshed".
#pragma once

#include "common/bus/CReqPack.h"
#include "common/bus/ZWorkThread.h"

#include <QMutex>
#include <QString>

class ZDownItem;

extern const char* const MSG_ImgDownFinshed;

class ZNetImgDownLoadCenter : public CPackHandle {
public:
    enum { Pack_DownImg = 102 };

    ZNetImgDownLoadCenter();
    // Ends the running picture download, then the worker.
    ~ZNetImgDownLoadCenter() override;
    ZNetImgDownLoadCenter(const ZNetImgDownLoadCenter&) = delete;
    ZNetImgDownLoadCenter& operator=(const ZNetImgDownLoadCenter&) = delete;

    void StartDown(QString url, QString savePath);
    void HandlePack(CReqPack& pack) override;
    void Stop();

    ZWorkThread& WorkThread() { return m_thread; }

private:
    ZWorkThread m_thread;
    QMutex m_CurMutex;
    ZDownItem* m_pCur = nullptr;
};
