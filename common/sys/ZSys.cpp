/*
 * Offers operating-system services behind one class, mostly by handing calls to ZSysMac and the
 * platform layer. The work done here is choosing or drawing application icons, sorting out what a
 * process name means, and turning command output into text. Commands pass from
 * ExecuteTerminalCommand, which splits them, to ExecuteCommand, which runs them. No state is kept
 * between calls.
 */
#include "common/sys/ZSys.h"

#include "common/sys/ZSysMac.h"
#include "platform/PlatformLaunch.h"
#include "platform/PlatformWindows.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QStandardPaths>
#include <QtDebug>

namespace {

// Bytes from a program, as UTF-8 up to the first zero byte.
QString FromProgram(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

} // namespace

QString ZSys::GetProcessPathByPID(unsigned int pid)
{
    return ZSysMac::GetProcessPathByPID(pid);
}

QIcon ZSys::GetAppIcon(QString path)
{
    const int at = path.indexOf(QLatin1String(".app/Contents/"));
    // The 4 keeps ".app" itself: "/Apps/Foo.app/Contents/MacOS/Foo" becomes "/Apps/Foo.app".
    if (at >= 0)
        path = path.left(at + 4);
    const QFileInfo info(path);
    if (!info.isExecutable())
        return QIcon();
    if (!info.isDir())
        return QFileIconProvider().icon(info);
    // A bundle shows the picture in its resources, never a folder's.
    const QDir resources(path + QStringLiteral("/Contents/Resources"));
    // Files are tried in name order, so the same bundle keeps giving the same picture.
    for (const QString& name : resources.entryList({QStringLiteral("*.icns")}, QDir::Files, QDir::Name)) {
        const QIcon icon(resources.filePath(name));
        // A QIcon made from a file name is not null even if the file cannot be decoded, so a
        // pixmap is requested to find out.
        if (!icon.pixmap(32, 32).isNull())
            return icon;
    }
    // Without one: a tile with its initial, so that applications tell apart.
    QString name = info.fileName();
    name.remove(QStringLiteral(".app")).remove(QStringLiteral(".APP"));
    name = name.trimmed();
    QPixmap tile(64, 64);
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5b, 0x6b, 0x7f));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 14, 14);
    QFont font = p.font();
    font.setPixelSize(38);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 64, 64), Qt::AlignCenter, name.left(1).toUpper());
    // Painting must end before the pixmap is handed to the icon.
    p.end();
    return QIcon(tile);
}

void ZSys::GetAllProcessInfo(std::vector<ZQX::sProcesssInfo>& list)
{
    ZSysMac::GetAllProcessInfo(list);
}

QString ZSys::GetSystemTempDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation);
}

QString ZSys::GetAppPathOfForegroundWindow()
{
    QString path = ZSysMac::GetAppPathOfForegroundWindow();
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

quint64 ZSys::ForegroundChangeCount()
{
    return Platform::Windows::ChangeCount();
}

bool ZSys::SetForegroundWindow(int window)
{
    return ZSysMac::SetForegroundWindow(window);
}

WId ZSys::GetBestTopWindow()
{
    // Desktop and widgets need a QApplication; a program with only a core application gets 0.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return 0;
    QDesktopWidget* desktop = QApplication::desktop();
    QWidget* focus = desktop ? desktop->focusWidget() : nullptr;
    return focus ? focus->winId() : 0;
}

bool ZSys::KillProcessByName(QString name)
{
    int ended = 0;
    // Any "/" marks a path, which is passed on unchanged; the ".app" handling below is for bare
    // names only.
    if (name.contains(QLatin1Char('/'))) {
        ended = Platform::Launch::EndByExecutablePath(name);
    } else {
        // "X.app" names the bundle's executable; ".app" elsewhere is dropped.
        const bool bundle = name.endsWith(QLatin1String(".app"));
        // This removes ".app" wherever it occurs, so the ending has to be noted first. "Foo.app"
        // is reduced to "Foo" and gets its ending back in the call below.
        name.remove(QLatin1String(".app"));
        // A name of just ".app" has nothing left to match and must not be searched for.
        if (name.isEmpty())
            return false;
        ended = Platform::Launch::EndByExecutableName(bundle ? name + QStringLiteral(".app") : name);
    }
    // A negative count signals processes that could not be ended; it is logged and makes the
    // result false.
    if (ended < 0)
        qWarning() << "KillProcessByName: cannot end every process of" << name;
    return ended > 0;
}

bool ZSys::OpenApp(QString path, QString param)
{
    QStringList args;
    // `param` is added whole, so blanks in it do not split it; an empty one adds no argument at
    // all.
    if (!param.isEmpty())
        args << param;
    QString error;
    if (Platform::Launch::Open(path, args, &error))
        return true;
    qWarning() << "OpenApp" << path << "failed:" << error;
    return false;
}

bool ZSys::RunAppAsAdmin(QString path, QString param, int show, bool wait)
{
    return ZSysMac::RunAppAsAdmin(path, param, show, wait);
}

bool ZSys::SetAutomRun(QString, bool on)
{
    return ZSysMac::SetAutomRun(on);
}

bool ZSys::IsAutomRun(QString)
{
    return ZSysMac::IsAutomRun();
}

bool ZSys::IsAdmin()
{
    return ZSysMac::IsAdmin();
}

bool ZSys::IsSupportInject()
{
    return ZSysMac::IsSupportInject();
}

int ZSys::GetSystemBits()
{
    return 64;
}

QString ZSys::ExecuteTerminalCommand(const QString& command, QString& errorText, bool* ok)
{
    QStringList parts = QProcess::splitCommand(command);
    // Without this return, takeFirst below would run on an empty list. An empty or blank command
    // counts as a failure with no error text.
    if (parts.isEmpty()) {
        errorText = QString();
        if (ok)
            *ok = false;
        return QString();
    }
    // For the command tool "a b" c, the program is tool and the arguments left in `parts` are a b
    // and c.
    const QString program = parts.takeFirst();
    return ExecuteCommand(program, parts, errorText, ok);
}

QString ZSys::ExecuteCommand(const QString& program, const QStringList& arguments,
                             QString& errorText, bool* ok)
{
    // The limit is in milliseconds, and the caller is blocked until the program ends or the limit
    // is reached.
    const Platform::Launch::RunResult r = Platform::Launch::Run(program, arguments, 30000);
    // Assigned on every run, so text from an earlier command does not survive in the caller's
    // variable.
    errorText = r.err.isEmpty() ? QString() : FromProgram(r.err);
    if (ok)
        *ok = r.Ok();
    // This is the launcher's own error, kept apart from what the program wrote; it goes to the log
    // and not to `errorText`.
    if (!r.error.isEmpty())
        qWarning() << "command" << program << "failed:" << r.error;
    // Output is returned after a failed run as well, so callers must look at `ok` and not at
    // whether the text is empty.
    return FromProgram(r.out);
}
