// Identity of the running program: its executable and bundle identifier.
#pragma once

#include <QString>

namespace Platform {
namespace App {

// Full path of the running executable.
QString ExecutablePath();

// Reverse-domain identifier of the running program, usable as a file name.
// By default "com.pellan." and the lower-cased bundle name (the folder
// "X.app" around Contents/MacOS) or, outside a bundle, the executable's name.
QString BundleIdentifier();
// Overrides the identifier (an empty text restores the default).
void SetBundleIdentifier(const QString& identifier);

} // namespace App
} // namespace Platform
