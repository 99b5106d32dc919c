/*
 * Fetches pictures one by one on a worker thread. StartDown queues a request and HandlePack works
 * it off: it downloads to a temporary name, renames the file and posts the news. The item is a
 * local of HandlePack, and m_pCur lends it to Stop under m_CurMutex.
 */
#include "services/download/ZNetImgDownLoadCenter.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/res/ZLogFile.h"
#include "services/download/ZDownItem.h"
#include "services/update/ZHttpRequest.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

const char* const MSG_ImgDownFinshed = "ImgDownFinshed";

ZNetImgDownLoadCenter::ZNetImgDownLoadCenter()
{
    m_thread.InitWorkThread(this);
}

ZNetImgDownLoadCenter::~ZNetImgDownLoadCenter()
{
    Stop();
}

void ZNetImgDownLoadCenter::Stop()
{
    {
        QMutexLocker guard(&m_CurMutex);
        // The lock keeps the item alive during the call, because HandlePack has to take it before
        // its local item is destroyed.
        if (m_pCur)
            m_pCur->PostEnd();
    }
    // Breaks off a size probe, which PostEnd does not reach, so that EndWork need not wait for it.
    // The thread is reopened afterwards because StartDown may start it again.
    ZHttpRequest::AbortThread(&m_thread);
    m_thread.EndWork();
    ZHttpRequest::ReopenThread(&m_thread);
}

void ZNetImgDownLoadCenter::StartDown(QString url, QString savePath)
{
    CReqPack pack(Pack_DownImg, 0, 0, 0);
    pack.vParam["DownURL"] = url.toUtf8().toStdString();
    pack.vParam["SaveFullPath"] = savePath.toUtf8().toStdString();
    if (!m_thread.IsWorking())
        m_thread.StartWork();
    m_thread.AddReqPack(pack);
}

void ZNetImgDownLoadCenter::HandlePack(CReqPack& pack)
{
    if (pack.nType != Pack_DownImg)
        return;
    const QString url = ZJson::String(pack.vParam, "DownURL");
    const QString savePath = ZJson::String(pack.vParam, "SaveFullPath");
    const QString tempPath = savePath + ".temp";

    ZDownItem item;
    {
        QMutexLocker guard(&m_CurMutex);
        m_pCur = &item;
    }
    const int result = item.Down(DownFileInfo(url, tempPath));
    if (result != ZDownItem::Down_Started) {
        g_Log.WriteLog(QStringLiteral("Down fail. Url=%1  errCode=%2").arg(url).arg(result));
    } else {
        item.WaitFinish();
        DownFileInfo info = item.GetInfo();
        if (info.nStatus == DownFileInfo::Status_Finished && !item.IsDiscarded()) {
            // Takes off the ending added above: "a/p.png.temp" becomes "a/p.png".
            const int dot = tempPath.lastIndexOf('.');
            const QString finalPath = dot > 0 ? tempPath.left(dot) : tempPath;
            // An empty cache file is no picture: the new one takes its place.
            if (QFileInfo(finalPath).isFile() && QFileInfo(finalPath).size() == 0)
                QFile::remove(finalPath);
            QFile::rename(tempPath, finalPath);
            info.strFileFullName = finalPath;
            // Announced by the address that was asked for, also when the
            // server redirected the transfer elsewhere.
            info.strURL = url;
            ZCmd::PostCmd(QString::fromLatin1(MSG_ImgDownFinshed), sCmdParam(0, 0, info.ToJson()));
        } else {
            g_Log.WriteLog(QStringLiteral("Down Finish. Url=%1  errCode=%2").arg(url).arg(info.nStatus));
        }
    }
    // Declared after the item and so released before it is destroyed, with m_pCur already null.
    QMutexLocker guard(&m_CurMutex);
    m_pCur = nullptr;
}
