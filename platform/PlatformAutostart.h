// Start at login on Linux: an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/<identifier>.desktop).
#pragma once

#include <QString>
#include <QStringList>

namespace Platform {
namespace Autostart {

// "$XDG_CONFIG_HOME/autostart", or "~/.config/autostart" when the variable
// is unset or not an absolute path.
QString Folder();
QString EntryPath(const QString& identifier);

// True when a file or folder exists at the entry's path.
bool Exists(const QString& identifier);
// Creates the folder when missing and writes the entry atomically; it starts
// `program` with `arguments` at login. False when it cannot be written.
bool Write(const QString& identifier, const QString& program, const QStringList& arguments);
// Removes whatever is at the entry's path; true when nothing is left there.
bool Remove(const QString& identifier);

// The "Exec" value for a program and its arguments, quoted and escaped so
// that a launcher runs exactly this program with exactly these arguments.
QString ExecValue(const QString& program, const QStringList& arguments);

} // namespace Autostart
} // namespace Platform
