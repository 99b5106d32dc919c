/*
 * Keeps a program's autostart entry as a desktop file in the user's configuration folder.
 * EntryPath fixes the place from the identifier, and Exists, Write and Remove all go through it,
 * so the same identifier must be used for each.
 */
#include "platform/PlatformAutostart.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace Platform {
namespace Autostart {
namespace {

// Quoting of one argument of an "Exec" command.
QString QuoteArgument(const QString& arg)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = arg.isEmpty();
    for (QChar c : arg)
        if (reserved.contains(c))
            quote = true;
    QString out = arg;
    // A launcher reads a percent sign as the start of a field code, so "50%" is written "50%%".
    out.replace(QLatin1String("%"), QLatin1String("%%"));
    if (!quote)
        return out;
    QString q;
    q.reserve(out.size() + 2);
    q += QLatin1Char('"');
    for (QChar c : out) {
        // These four keep a special meaning inside double quotes.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            q += QLatin1Char('\\');
        q += c;
    }
    q += QLatin1Char('"');
    return q;
}

// Escapes of a string value of a desktop entry.
QString EscapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

QString Folder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules demand.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/autostart"));
}

QString EntryPath(const QString& identifier)
{
    return Folder() + QLatin1Char('/') + identifier + QStringLiteral(".desktop");
}

bool Exists(const QString& identifier)
{
    const QFileInfo info(EntryPath(identifier));
    // exists follows links, so a dangling link is found only by the second test.
    return info.exists() || info.isSymLink();
}

bool Write(const QString& identifier, const QString& program, const QStringList& arguments)
{
    if (identifier.isEmpty() || identifier.contains(QLatin1Char('/')))
        return false;
    QDir().mkpath(Folder());
    // The command is escaped twice, in this order: ExecValue turns a$b into "a\$b" with its
    // quotes, then EscapeValue doubles the backslash. A reader undoes the layers in reverse.
    QStringList lines;
    lines << QStringLiteral("[Desktop Entry]") << QStringLiteral("Type=Application")
          << QStringLiteral("Name=") + EscapeValue(identifier)
          << QStringLiteral("Exec=") + EscapeValue(ExecValue(program, arguments))
          << QStringLiteral("X-GNOME-Autostart-enabled=true");
    // Written to a temporary file that commit renames into place, so a failed write leaves an
    // earlier entry whole.
    QSaveFile file(EntryPath(identifier));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return file.commit();
}

bool Remove(const QString& identifier)
{
    const QString path = EntryPath(identifier);
    // A real folder under the entry's name is deleted with its contents; a link to a folder loses
    // just the link.
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
    // Judged by what is left, so removing an absent entry succeeds. A fresh QFileInfo avoids the
    // cached answers of the first.
    const QFileInfo after(path);
    return !after.exists() && !after.isSymLink();
}

QString ExecValue(const QString& program, const QStringList& arguments)
{
    QStringList parts;
    parts << QuoteArgument(program);
    for (const QString& arg : arguments)
        parts << QuoteArgument(arg);
    return parts.join(QLatin1Char(' '));
}

} // namespace Autostart
} // namespace Platform
