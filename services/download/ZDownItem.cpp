/*
 * Fetches one remote file to disk and can resume a partial copy. DownAndSaveAs probes the size,
 * decides between appending and starting over, and StartRequest sends the GET. Arriving data is
 * written and counted in nHadDownSize, and the finished signal leads to OnFinishedMsg, which
 * reports an error, restarts at a redirect's target or judges the end by the counts. A set
 * m_pReply means busy, so it has to be released before the next start. The record m_Info is
 * changed under its mutex on the item's thread, which may therefore read it without locking.
 */
#include "services/download/ZDownItem.h"

#include "common/bus/ZCmd.h"
#include "common/files/ZDirObj.h"
#include "common/res/ZLogFile.h"
#include "services/update/ZHttpRequest.h"

#include <QApplication>
#include <QAuthenticator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThread>
#include <QUrl>

QStringList ZDownItem::m_ContentTypeList;
// Guards the list above, which all items share and which items on different threads may try to
// fill at once.
QMutex ZDownItem::m_ContentTypeMutex;

namespace {

// 10 * 1024 * 1024 bytes: the most a reply buffers before Qt stops reading from the network until
// the data is taken out.
constexpr qint64 kReadBufferSize = 10485760;
// Atomic because it is shared by all threads that probe; a change applies to the next HEAD
// request.
std::atomic<int> g_probeTimeoutMs{ 30000 };

// Redirects are followed by our own code, which knows where the bytes go.
QNetworkRequest WithoutRedirects(QNetworkRequest request)
{
    // A 3xx status thus arrives as an ordinary answer, which HeadFollowing and OnFinishedMsg
    // handle themselves.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return request;
}

// Every request verifies the server's certificate: what is fetched here is
// unpacked and run later.
QNetworkRequest MakeRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return WithoutRedirects(request);
    // A copy of the default configuration, so the settings below affect this request and not the
    // whole application.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl.setProtocol(QSsl::SecureProtocols);
    request.setSslConfiguration(ssl);
    return WithoutRedirects(request);
}

// Where a redirect leads: a relative location is taken from the current address.
QUrl RedirectTarget(const QUrl& current, QByteArray location)
{
    // Cuts the location at its first zero byte.
    const int zero = location.indexOf('\0');
    if (zero >= 0)
        location.truncate(zero);
    const QUrl target(QString::fromUtf8(location), QUrl::TolerantMode);
    return target.isRelative() ? current.resolved(target) : target;
}

// What is kept of a HEAD reply. The default values stand for failure: status 0 is neither a
// redirect nor a file answer, so it ends HeadFollowing and is refused by its callers.
struct HeadAnswer {
    int status = 0;          // 0: no answer
    qint64 length = 0;
    QByteArray location;
    QString contentType;
};

// Sends one HEAD request and blocks until it has finished, timed out or been cancelled.
HeadAnswer Head(QNetworkAccessManager& net, const QUrl& url)
{
    HeadAnswer answer;
    QNetworkReply* reply = net.head(MakeRequest(url));
    // Read before the watch lets go of the reply.
    const auto read = QObject::connect(reply, &QNetworkReply::finished, reply, [&answer, reply] {
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        answer.location = reply->rawHeader("Location");
        answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    });
    {
        ZHttpRequest watch(reply);
        watch.SetTimeout(g_probeTimeoutMs.load());
        watch.Wait();
        // The finished signal may have filled in some fields before the cancellation showed;
        // clearing them keeps a broken probe from passing as an answer.
        if (watch.IsCancelled())
            answer = HeadAnswer();
    }
    // The lambda refers to the local `answer`, so it must not be able to run after the return.
    QObject::disconnect(read);
    return answer;
}

// Follows redirects from `url`; the last answer, `url` where it came from.
HeadAnswer HeadFollowing(QNetworkAccessManager& net, QUrl& url)
{
    HeadAnswer answer;
    // With a limit of 10 this sends at most 11 requests: the first address and ten redirect
    // targets.
    for (int hop = 0; hop <= ZDownItem::kMaxRedirects; ++hop) {
        answer = Head(net, url);
        if (answer.status < 300 || answer.status > 399)
            return answer;
        // A 3xx without a location resolves to the same address again, and the hop limit ends the
        // loop.
        url = RedirectTarget(url, answer.location);
    }
    return answer; // too many redirects: a 3xx status, which callers refuse
}

bool IsFileAnswer(int status)
{
    // 200 carries the whole file, 206 the part asked for with a Range header.
    return status == 200 || status == 206;
}

bool OnGuiThread(const QObject* object)
{
    // The cast fails for a plain QCoreApplication and for no application at all, so the second
    // half never uses a null instance.
    return qobject_cast<QApplication*>(QCoreApplication::instance())
        && object->thread() == QCoreApplication::instance()->thread();
}

void ShowInformation(const QString& title, const QString& text)
{
    // open() returns at once, so the box has to outlive this function; it deletes itself when
    // closed.
    auto* box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

ZDownItem::ZDownItem()
{
    connect(this, &ZDownItem::InformationEvent, this, &ZDownItem::OnInformationEvent);
    // Sender and receiver are the same object, so an emit on the item's thread runs the slot
    // before it returns. OnFinishedMsg relies on this when it follows a redirect.
    connect(this, &ZDownItem::StartRequestEvent, this, &ZDownItem::OnStartRequestEvent);
    InitContentTypeList();
}

ZDownItem::~ZDownItem()
{
    // The reply goes first, so that no more data can arrive for a file that is closed. The network
    // manager is a child object and is deleted by QObject.
    ReleaseReply();
    ReleaseFile();
}

void ZDownItem::InitContentTypeList()
{
    QMutexLocker guard(&m_ContentTypeMutex);
    if (!m_ContentTypeList.isEmpty())
        return;
    m_ContentTypeList = QStringList{ "audio/x-aiff", "video/x-ms-asf", "video/x-msvideo", "application/octet-stream",
        "application/x-msdownload", "application/msword", "application/x-gtar", "application/x-gzip",
        "application/x-iphone", "video/quicktime", "video/x-sgi-movie", "video/mpeg", "application/x-msmediaview",
        "application/vnd.ms-powerpoint", "application/x-compressed", "application/zip", "application/bin",
        "application/vnd.android.package-archive" };
}

QStringList ZDownItem::ContentTypeList()
{
    QMutexLocker guard(&m_ContentTypeMutex);
    return m_ContentTypeList;
}

void ZDownItem::SetProbeTimeout(int ms)
{
    g_probeTimeoutMs = ms;
}

// Makes the manager on first use, because it must live on the thread that sends the requests.
// DownFileSize and IsDownUrl are static and use local managers instead.
QNetworkAccessManager& ZDownItem::Net()
{
    if (!m_pNet) {
        m_pNet = new QNetworkAccessManager(this);
        connect(m_pNet, &QNetworkAccessManager::authenticationRequired, this, &ZDownItem::SlotAuthenticationRequired);
        connect(m_pNet, &QNetworkAccessManager::sslErrors, this, &ZDownItem::SslErrors);
    }
    return *m_pNet;
}

DownFileInfo ZDownItem::GetInfo() const
{
    QMutexLocker guard(&m_InfoMutex);
    return DownFileInfo(m_Info);
}

// Sends the named message with the item's address as a number and a copy of the record as JSON. A
// discarded item stays silent.
void ZDownItem::Post(const char* name)
{
    if (m_bDiscarded)
        return;
    ZCmd::PostCmd(QString::fromLatin1(name),
                  sCmdParam(qint64(reinterpret_cast<quintptr>(this)), 0, GetInfo().ToJson()));
}

int ZDownItem::Down(DownFileInfo info)
{
    if (m_pReply)
        return Down_Busy; // the running transfer keeps its record
    Edit([&](DownFileInfo& own) { own = info; });
    const int result = DownAndSaveAs(m_Info.strURL, m_Info.strFileFullName);
    // A failed size probe, for example, leaves "ErrCode=1".
    if (result != Down_Started)
        Edit([&](DownFileInfo& own) { own.strErrMsg = QStringLiteral("ErrCode=%1").arg(result); });
    return result;
}

int ZDownItem::Down(QString url, QString folder)
{
    QString name = QUrl(url, QUrl::TolerantMode).path(QUrl::FullyDecoded).section('/', -1);
    if (name.isEmpty())
        name = QStringLiteral("index.html");
    return DownAndSaveAs(url, ZDirObj::GetOnlyFileName(folder + "/" + name));
}

qint64 ZDownItem::DownFileSize(QString url)
{
    QNetworkAccessManager net;
    QUrl current(url, QUrl::TolerantMode);
    const HeadAnswer answer = HeadFollowing(net, current);
    // A file answer without a Content-Length also gives 0, which DownAndSaveAs refuses as
    // Down_NoSize.
    if (IsFileAnswer(answer.status))
        return answer.length;
    g_Log.WriteLog(QStringLiteral("DownFileSize fail. Url=%1  HttpStatusCode=%2").arg(url).arg(answer.status));
    return 0;
}

// Probes twice: first for a size other than 0, then for the address the redirects end at.
// `finalUrl` stays untouched when the result is false.
bool ZDownItem::IsDownUrl(QString url, QString& finalUrl)
{
    if (DownFileSize(url) == 0)
        return false;
    InitContentTypeList();
    QNetworkAccessManager net;
    QUrl current(url, QUrl::TolerantMode);
    const HeadAnswer answer = HeadFollowing(net, current);
    if (!IsFileAnswer(answer.status))
        return false;
    finalUrl = current.toString();
    return true;
}

int ZDownItem::DownAndSaveAs(QString url, QString fullPath)
{
    if (m_pReply || m_bDiscarded)
        return Down_Busy;
    const qint64 size = DownFileSize(url);
    if (size == 0)
        return Down_NoSize;
    // Checked again because the probe can take long, and PostEnd may have discarded the item from
    // another thread meanwhile.
    if (m_pReply || m_bDiscarded)
        return Down_Busy;
    const QString folder = ZDirObj::GetDirectoryName(fullPath);
    if (!QFileInfo(folder).isDir() && !ZDirObj::CreateDir(folder))
        return Down_NoFolder;

    QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Truncate;
    const QFileInfo existing(fullPath);
    // Chooses between resuming and starting over. With a remote size of 1000 and a recorded count
    // of 400, a file of 400 bytes is appended to; one of 300 or 1000 bytes is deleted and the
    // count goes back to 0. File and count have to agree, since the count becomes the start of the
    // requested range.
    Edit([&](DownFileInfo& info) {
        info.strFileFullName = fullPath;
        if (!existing.exists()) {
            // Nothing to resume: a count without its file would fetch only the tail.
            info.nHadDownSize = 0;
        } else if (existing.size() != size && existing.size() == info.nHadDownSize) {
            mode = QIODevice::WriteOnly | QIODevice::Append;
        } else {
            // A complete earlier download or a foreign file: fetched again from the start.
            QFile::remove(fullPath);
            info.nHadDownSize = 0;
        }
    });

    m_pFile = new QFile(fullPath);
    if (!m_pFile->open(mode)) {
        ReleaseFile();
        ZDirObj::RemoveFile(fullPath);
        return Down_NoFile;
    }
    // PostMsgWhenFinished later measures the received bytes against this size.
    Edit([&](DownFileInfo& info) { info.nFileSize = size; });
    StartRequest(url);
    return Down_Started;
}

void ZDownItem::StartRequest(QString& url)
{
    Edit([&](DownFileInfo& info) {
        info.nStatus = DownFileInfo::Status_Running;
        info.strURL = url;
    });
    QNetworkRequest request = MakeRequest(QUrl(url, QUrl::TolerantMode));
    // A count of 0 asks for "bytes=0-", the whole file; a count of 400 asks for "bytes=400-", the
    // rest after the first 400 bytes.
    request.setRawHeader("Range", "bytes=" + QByteArray::number(m_Info.nHadDownSize) + "-");
    QNetworkReply* reply = Net().get(request);
    reply->setReadBufferSize(kReadBufferSize);
    connect(reply, &QNetworkReply::finished, this, &ZDownItem::OnHttpFinishedEvent);
    connect(reply, &QNetworkReply::readyRead, this, &ZDownItem::OnHttpReadyReadEvent);
    connect(reply, &QNetworkReply::errorOccurred, this, &ZDownItem::OnHttpErrorEvent);
    SetActive(reply);
    // A new number makes pauses and cancels that were posted for an earlier run void (see
    // PostToRun).
    ++m_nRun;
}

// Keeps the two in step: m_pReply is for the item's thread, while the atomic flag lets IsActive
// answer on other threads without touching the pointer.
void ZDownItem::SetActive(QNetworkReply* reply)
{
    m_pReply = reply;
    m_bActive = reply != nullptr;
}

void ZDownItem::OnHttpReadyReadEvent()
{
    if (!m_pReply)
        return;
    // Read out even when the data is then dropped: with a limited buffer, a reply that nobody
    // reads would stall.
    const QByteArray data = m_pReply->readAll();
    // Bodies of redirects and error pages are not part of the file.
    const int status = m_pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!IsFileAnswer(status) || !m_pFile || data.isEmpty())
        return;
    const qint64 written = m_pFile->write(data);
    // Brings the size on disk level with the count below, which DownAndSaveAs compares before it
    // resumes.
    m_pFile->flush();
    // Counts what the file took, not what arrived; write returns -1 on failure.
    if (written > 0)
        Edit([&](DownFileInfo& info) { info.nHadDownSize += written; });
    Post(MSG_ZDownItem_DownProgress);
}

// Only logs and shows the error. Status, bus message and cleanup follow in OnFinishedMsg.
void ZDownItem::OnHttpErrorEvent()
{
    if (!m_pReply)
        return;
    g_Log.WriteLog(QStringLiteral("Down error. Url=%1  %2").arg(m_Info.strURL, m_pReply->errorString()));
    // A box only where widgets live; the failure is reported on the bus in any case.
    if (OnGuiThread(this))
        ShowInformation(QString(), m_pReply->errorString());
}

void ZDownItem::OnHttpFinishedEvent()
{
    OnFinishedMsg();
}

// Ends one request in one of four ways: no request at all (a refused start), an error, a redirect,
// or a body that has ended. Each sets its status before the waiting loop is told to quit, so
// whoever returns from WaitFinish reads the final record.
void ZDownItem::OnFinishedMsg()
{
    if (!m_pReply) {
        ReleaseFile();
        PostMsgWhenFinished();
        EndWaitWhenIdle();
        return;
    }
    if (m_pReply->error() != QNetworkReply::NoError) {
        if (m_pFile)
            m_pFile->remove();
        // Copied while the reply is still held; ReleaseReply below gives it up.
        const QString error = m_pReply->errorString();
        Edit([&](DownFileInfo& info) {
            info.nStatus = DownFileInfo::Status_Failed;
            info.strErrMsg = error;
        });
        Post(MSG_ZDownItem_DownFail);
        ReleaseReply();
        ReleaseFile();
        EndWaitWhenIdle();
        return;
    }
    const QVariant target = m_pReply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (target.isValid()) {
        const QString next = RedirectTarget(m_pReply->url(), target.toUrl().toEncoded()).toString();
        Edit([&](DownFileInfo& info) { info.strURL = next; });
        // Both must be gone before the emit, because DownAndSaveAs refuses to start while m_pReply
        // is set. The partial file stays, and the restart compares it with the count again.
        ReleaseReply();
        ReleaseFile();
        emit StartRequestEvent(next);
        // If the restart succeeded, m_pReply is set again and the loop in WaitFinish keeps running
        // for the new request.
        EndWaitWhenIdle();
        return;
    }
    PostMsgWhenFinished();
    ReleaseReply();
    ReleaseFile();
    EndWaitWhenIdle();
}

// Judges the end by the counts, for an expected size of 1000: 1000 bytes are Finished, 1200 Failed
// and 600 Paused. An expected size of 0 is never Finished. The same message goes out in each case,
// so receivers have to look at nStatus.
void ZDownItem::PostMsgWhenFinished()
{
    Edit([](DownFileInfo& info) {
        if (info.nFileSize > 0 && info.nHadDownSize == info.nFileSize)
            info.nStatus = DownFileInfo::Status_Finished;
        else if (info.nHadDownSize > info.nFileSize)
            info.nStatus = DownFileInfo::Status_Failed;
        else
            info.nStatus = DownFileInfo::Status_Paused;
    });
    Post(MSG_ZDownItem_DownFinished);
}

void ZDownItem::OnStartRequestEvent(QString url)
{
    const int result = DownAndSaveAs(url, m_Info.strFileFullName);
    if (result == Down_Started || m_bDiscarded)
        return;
    // The restart was refused: the transfer fails here.
    Edit([&](DownFileInfo& info) {
        info.nStatus = DownFileInfo::Status_Failed;
        info.strErrMsg = QStringLiteral("ErrCode=%1").arg(result);
    });
    Post(MSG_ZDownItem_DownFail);
}

// Blocks the caller but keeps events running, which the reply's signals and the Post* calls need.
// Without an active request it returns at once, as nothing would end the loop.
void ZDownItem::WaitFinish()
{
    if (!m_pReply)
        return;
    QEventLoop loop;
    m_pWaitLoop = &loop;
    loop.exec();
    m_pWaitLoop = nullptr;
}

void ZDownItem::EndWaitWhenIdle()
{
    if (!m_pReply && m_pWaitLoop)
        m_pWaitLoop->quit();
}

void ZDownItem::ReleaseReply()
{
    QNetworkReply* reply = m_pReply;
    // Cleared before the abort, so the item already counts as idle while the reply is shut down.
    SetActive(nullptr);
    if (!reply)
        return;
    // Our own abort is no failure: the reply's reports no longer reach us.
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    // Not deleted directly, because this can run inside a signal of the same reply.
    reply->deleteLater();
}

void ZDownItem::ReleaseFile()
{
    if (!m_pFile)
        return;
    if (m_pFile->isOpen()) {
        m_pFile->flush();
        m_pFile->close();
    }
    delete m_pFile;
    m_pFile = nullptr;
}

void ZDownItem::EndDown()
{
    ReleaseReply();
    ReleaseFile();
    EndWaitWhenIdle();
}

// Keeps the partial file and its count, from which Continue resumes. Nothing is posted on the bus.
void ZDownItem::Pause()
{
    if (m_Info.nStatus != DownFileInfo::Status_Running)
        return;
    // Idle before it reads as paused: a Continue that saw the pause is taken.
    EndDown();
    Edit([](DownFileInfo& info) { info.nStatus = DownFileInfo::Status_Paused; });
}

int ZDownItem::Continue()
{
    if (m_pReply)
        return Down_Busy;
    DownAndSaveAs(m_Info.strURL, m_Info.strFileFullName);
    return Down_Started;
}

// Works on an idle item too, where only the status changes. The partial file stays on disk.
void ZDownItem::Cancel()
{
    Edit([](DownFileInfo& info) { info.nStatus = DownFileInfo::Status_Cancelled; });
    EndDown();
}

// Remembers the run number at the time of the call. An action posted during run 3 is dropped if
// StartRequest has made it 4 before the event is handled.
void ZDownItem::PostToRun(void (ZDownItem::*action)())
{
    const quint64 run = m_nRun;
    QMetaObject::invokeMethod(this, [this, run, action] {
        if (m_nRun == run)
            (this->*action)();
    }, Qt::QueuedConnection);
}

void ZDownItem::PostPause()
{
    PostToRun(&ZDownItem::Pause);
}

void ZDownItem::PostCancel()
{
    PostToRun(&ZDownItem::Cancel);
}

void ZDownItem::PostEnd()
{
    // Set at once, so reports and new starts stop before the item's thread gets to the cleanup.
    // That cleanup is not tied to a run number.
    m_bDiscarded = true;
    QMetaObject::invokeMethod(this, [this] { EndDown(); }, Qt::QueuedConnection);
}

void ZDownItem::OnInformationEvent(QString title, QString text)
{
    if (OnGuiThread(this))
        ShowInformation(title, text);
}

// Leaves the authenticator empty, so a request that needs a login ends with an error.
void ZDownItem::SlotAuthenticationRequired(QNetworkReply*, QAuthenticator*) {}

void ZDownItem::SslErrors(QNetworkReply*, const QList<QSslError>& errors)
{
    // Certificate problems end the request (see MakeRequest).
    for (const QSslError& error : errors)
        g_Log.WriteLog(QStringLiteral("Down SSL error: %1").arg(error.errorString()));
}

QString ZDownItem::CheckURL(QString url)
{
    return url;
}
