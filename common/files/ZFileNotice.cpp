/*
 * Turns a notice into one log line and passes it on to the single registered listener. Tell,
 * Listen and Reset share one mutex-guarded state, which holds that listener and the keys of what
 * was already told; Tell drops a repeat before it is logged or passed on.
 */
#include "common/files/ZFileNotice.h"

#include "common/res/ZLogFile.h"

#include <QSet>
#include <mutex>

namespace ZFileNotice {

namespace {

struct State {
    std::mutex lock;
    Listener listener;
    QSet<QString> toldOnce;
};

State& S()
{
    static State state;
    return state;
}

QString KindText(sFileNotice::Kind kind)
{
    switch (kind) {
    case sFileNotice::Damaged: return QStringLiteral("cannot be read whole");
    case sFileNotice::Unreadable: return QStringLiteral("cannot be read");
    case sFileNotice::NotWritten: return QStringLiteral("not written");
    case sFileNotice::FolderInPlace: return QStringLiteral("is a folder");
    case sFileNotice::ModelData: return QStringLiteral("device model data cannot be read");
    }
    return QString();
}

} // namespace

void Tell(const sFileNotice& notice)
{
    // Copied under the lock and called after its release, so a listener may itself call Tell or
    // Listen without a deadlock.
    Listener listener;
    {
        State& s = S();
        std::lock_guard<std::mutex> guard(s.lock);
        // Stays empty for notices that are told each time, among them Damaged without a copy.
        // Model "X1" of file "/d/m" gives "model:/d/m/X1".
        QString once;
        if (notice.kind == sFileNotice::Damaged && !notice.copy.isEmpty())
            once = QStringLiteral("copy:") + notice.copy;
        else if (notice.kind == sFileNotice::ModelData)
            once = QStringLiteral("model:") + notice.file + QLatin1Char('/') + notice.model;
        if (!once.isEmpty()) {
            if (s.toldOnce.contains(once))
                return;
            s.toldOnce.insert(once);
        }
        listener = s.listener;
    }
    const QString line = QStringLiteral("%1 %2%3%4")
                             .arg(notice.file + (notice.model.isEmpty() ? QString() : QLatin1Char(' ') + notice.model),
                                  KindText(notice.kind),
                                  notice.copy.isEmpty() ? QString() : QStringLiteral(", kept as ") + notice.copy,
                                  notice.why.isEmpty() ? QString() : QStringLiteral(": ") + notice.why);
    g_Log.WriteLog(line);
    // The text goes in as an argument, since a '%' in a path would otherwise be read as a format.
    qWarning("%s", qPrintable(line));
    if (listener)
        listener(notice);
}

void Listen(Listener listener)
{
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    s.listener = std::move(listener);
}

// The listener stays registered.
void Reset()
{
    State& s = S();
    std::lock_guard<std::mutex> guard(s.lock);
    s.toldOnce.clear();
}

} // namespace ZFileNotice
