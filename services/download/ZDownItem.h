// Download of one file over HTTP or HTTPS: a HEAD request for the size
// (following redirects), then a ranged GET streamed into the file, so that a
// transfer can be resumed. Every step goes out on the command bus with the
// item's record (see DownFileInfo.h).
//
// An item belongs to the thread that drives it: its requests, local loops and
// slots run there. Other threads read its record with GetInfo and reach the
// running transfer only through the Post* calls.
#pragma once

#include "services/download/DownFileInfo.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSslError>
#include <QString>
#include <QStringList>
#include <atomic>

class QAuthenticator;
class QEventLoop;
class QFile;
class QNetworkAccessManager;
class QNetworkReply;

class ZDownItem : public QObject {
    Q_OBJECT
public:
    // Results of the start operations.
    enum emDownResult {
        Down_Started = 0,
        Down_NoSize = 1,      // the size probe failed or gave 0
        Down_NoFolder = 2,    // the file's folder cannot be created
        Down_NoFile = 3,      // the file cannot be opened for writing (it is deleted)
        Down_Busy = 4,        // a request is active, or the item was discarded
    };

    ZDownItem();
    ~ZDownItem() override;
    ZDownItem(const ZDownItem&) = delete;
    ZDownItem& operator=(const ZDownItem&) = delete;

    // Takes the record (all but its error text) and starts it; a refused
    // start leaves "ErrCode=<result>" in the error text.
    int Down(DownFileInfo info);
    // Into `folder`, named after the address's last path segment.
    int Down(QString url, QString folder);
    int DownAndSaveAs(QString url, QString fullPath);
    // HEAD size of the file behind `url`; 0 on failure (logged).
    static qint64 DownFileSize(QString url);
    // True when the address answers with a file; `finalUrl` gets where the redirects led.
    static bool IsDownUrl(QString url, QString& finalUrl);
    void StartRequest(QString& url);
    // Runs a local loop until the transfer (through any redirects) has ended.
    void WaitFinish();
    // End handling; also reports a start that did not return 0.
    void OnFinishedMsg();
    void PostMsgWhenFinished();
    // Lets go of the request and the file without a report.
    void EndDown();

    static void InitContentTypeList();
    static QStringList ContentTypeList();
    // Longest silence of a size probe before it counts as failed, in ms.
    static void SetProbeTimeout(int ms);

    // Thread-safe: a copy of the whole record.
    DownFileInfo GetInfo() const;
    bool IsActive() const { return m_bActive; }
    // From any thread: pause, cancel or end the transfer that runs now on the
    // item's thread; a transfer started later is not touched.
    void PostPause();
    void PostCancel();
    // Ends the running transfer and silences the item for good: it starts and
    // reports nothing more (an item about to be deleted).
    void PostEnd();
    bool IsDiscarded() const { return m_bDiscarded; }

    static const int kMaxRedirects = 10;

signals:
    void InformationEvent(QString title, QString text);
    void StartRequestEvent(QString url);

public slots:
    void Pause();
    int Continue();
    void Cancel();
    void OnHttpFinishedEvent();
    void OnHttpReadyReadEvent();
    void OnHttpErrorEvent();
    void OnInformationEvent(QString title, QString text);
    void OnStartRequestEvent(QString url);
    void SlotAuthenticationRequired(QNetworkReply* reply, QAuthenticator* authenticator);
    void SslErrors(QNetworkReply* reply, const QList<QSslError>& errors);
    QString CheckURL(QString url);

private:
    template <typename F>
    void Edit(F change)
    {
        QMutexLocker guard(&m_InfoMutex);
        change(m_Info);
    }
    QNetworkAccessManager& Net();
    void Post(const char* name);
    void ReleaseReply();
    void ReleaseFile();
    void EndWaitWhenIdle();
    void SetActive(QNetworkReply* reply);
    // Runs `action` on the item's thread if the transfer running now is still the one then.
    void PostToRun(void (ZDownItem::*action)());

    DownFileInfo m_Info;
    mutable QMutex m_InfoMutex;
    QNetworkReply* m_pReply = nullptr;
    QFile* m_pFile = nullptr;
    QNetworkAccessManager* m_pNet = nullptr;
    QEventLoop* m_pWaitLoop = nullptr;
    std::atomic<bool> m_bActive{ false };
    std::atomic<bool> m_bDiscarded{ false };
    std::atomic<quint64> m_nRun{ 0 };   // transfers started so far

    static QStringList m_ContentTypeList;
    static QMutex m_ContentTypeMutex;
};
