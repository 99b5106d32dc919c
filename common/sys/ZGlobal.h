// Where the running program lives, whole-file and JSON reading, and small
// formatting, bit and geometry helpers. The data folder is the brand
// configuration's (AppConfig::GetDataPath), built on GetResPath and GetMyDocPath.
#pragma once

#include "common/base/ZQXTypes.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <json/json.h>
#include <set>

class QFont;
class QWidget;

class ZGlobal {
public:
    ZGlobal() {}
    ~ZGlobal() {}

    // Folders, "/"-separated without a trailing "/". A program inside a
    // bundle runs from <app folder>/<Name>.app/Contents/MacOS/<Name>.
    static QString GetAppPath();       // folder that holds the bundle
    static QString GetResPath();       // <bundle>/Contents/Resources
    static QString GetAppFullPath();   // the executable's path
    static QString GetAppName();       // the executable's file name
    static QString GetMyDocPath();
    static QString GetAppDataPath();   // the system's generic data location
    // The same rules for a given executable path.
    static QString AppPathOf(const QString& exePath);
    static QString ResPathOf(const QString& exePath);
    // Makes the folders above start from `exePath` instead of the running
    // program's path (tests and tools); an empty text restores it.
    static void SetAppFilePath(const QString& exePath);

    // Files and JSON. Coding: 1 UTF-8, 0 GBK, other values 32-bit wide text.
    // A leading UTF-8 byte-order mark makes any text UTF-8. A text ends at
    // its first zero byte (element); one with anything but zero bytes after
    // it is damaged and does not parse.
    static bool ReadFile(QString path, QByteArray& data);
    static bool LoadResour(QString path, QByteArray& data);
    static bool JsonFromMemory(const QByteArray& text, Json::Value& value, int coding);
    static bool JsonFromFile(QString path, Json::Value& value, int coding);
    // The same for files that hold one object, read strictly
    // (ZStrCoding::ParseJsonFile): any other text fails, `value` untouched,
    // and `why` (when given) says what is wrong with it; `comments` (when
    // given) tells whether a text read held comments.
    static bool JsonObjectFromMemory(const QByteArray& text, Json::Value& value, int coding, QString* why = nullptr,
                                     bool* comments = nullptr);
    static bool JsonObjectFromFile(QString path, Json::Value& value, int coding);

    // Texts.
    static long Time_GetTime();                             // ms since the epoch: dates
    static qint64 Time_GetMonotonic();                      // ms of a clock never set back: intervals
    static QString Time_LongToHMS(long seconds);            // "%2d:%2d:%2d"
    static QString Time_LongToSting(long long msecs, int type);
    static QString LongToBKM(long bytes);                   // B, K or M
    static QString CreateGUID();                            // "{xxxxxxxx-...}"
    static QString GetModuleVersion(QString module, bool flag);
    static QSize GetTextSize(QString text, QFont& font);
    static void EnableWndActive(QWidget* window, bool enable);

    // Bits; a position set has position n (1..64) at bit n - 1.
    static int BitCount(unsigned int value);
    static void SetBit(unsigned long long& mask, unsigned char position, bool on);
    static bool GetBit(unsigned long long mask, unsigned char position);
    static unsigned long long SetOf1_64ToUINT64(const std::set<unsigned char>& positions);
    static void UINT64ToSet(unsigned long long mask, std::set<unsigned char>& positions);

    // Linear map of a point from rectangle a onto rectangle b, not clamped.
    // An `a` without width or height gives the point unchanged.
    static ZQX::POINT PtInRectA_MapToRectB(ZQX::POINT point, const ZQX::RECT& a, const ZQX::RECT& b);

    // In-place byte substitution and its inverse.
    static void Encrypt(unsigned char* data, unsigned int length);
    static void Deciphering(unsigned char* data, unsigned int length);
};
