// Small platform helpers of the ZQX namespace.
#pragma once

#include <QString>
#include <string>

namespace ZQX {

// One running application.
struct sProcesssInfo {
    qint32 pid = 0;
    QString path;    // executable path; empty when the system gives none
};

// Platform code: 2 (the code of this system's branch of platform code).
int OSystemType();

// The text without the runs of `ch` at its start and at its end.
std::wstring WStrTrim(std::wstring text, wchar_t ch);

// Text after the last '/' once every '\' is a '/' (whole text without '/').
QString GetFileName(const QString& path);
// Text before the last '/' once every '\' is a '/' and one trailing '/' is
// removed; empty when no '/' is left.
QString GetDirectoryName(QString path);

} // namespace ZQX
