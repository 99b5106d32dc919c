// Catalogue of device and pen layouts ("TabletLayout.dt" of "data.rs"):
// pictures, work areas, key rectangles, pen ids and the key-value overlay.
//
// Threads: loaded on the main thread at start-up; lookups may come from any
// thread. The catalogue, the layout cache and the pen cache share one mutex.
#pragma once

#include "settings/catalog/sDevLayout.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <json/json.h>
#include <vector>

class IDevLayout {
public:
    IDevLayout() = delete;

    enum emKeyType { KeyType_HKey = 0, KeyType_MKey = 2, KeyType_SKey = 4 };

    // Reads "TabletLayout.dt" of the resource folder's "data.rs"; an
    // unreadable archive or entry, or text that is not one whole object (read
    // strictly), leaves the catalogue empty: false, and `why` (when given)
    // names the archive and entry and what is wrong.
    static bool LoadDevMarkInfo(QString* why = nullptr);
    // The same from another archive.
    static bool LoadDevMarkInfo(const QString& archive, QString* why = nullptr);
    // The same from the entry's bytes; forgets every cached layout and pen.
    static bool LoadFromMemory(const QByteArray& text, QString* why = nullptr);
    // Moves on every load.
    static uint64_t Generation();

    // Layout of the upper-cased name; false, `layout` untouched, when absent.
    static bool GetDevMarkInfo(QString name, sDevLayout& layout);
    static bool GetPenMarkInfo(int penId, sDevLayout& layout);
    // Name of the pen entry with that id (the last in name order); empty when none.
    static QString GetRDCodeByPenID(int penId);
    // "PenID" of the entry named `rdCode` ignoring case; 0 when none.
    static int GetPenIDByRDCode(QString rdCode);
    // The device's own pen: the pen layout that its catalogue entry's pen
    // model names (GetPenIDByRDCode); 0 for a device without a pen.
    static int OwnPenID(const QString& penModel) { return GetPenIDByRDCode(penModel); }
    // The pen a report is of: the pen number it carries, else (a report
    // without one: 0) the device's own pen. Both programs go by it: the pen
    // list shows that pen while no other is known, and the driver uses it.
    static int PenOfReport(int number, int ownPen) { return number != 0 ? number : ownPen; }
    // Index of the pen's button of kind 3; -1 when none.
    static int GetEraserKeyIndex(int penId);
    // "DevImg/NAME/NAME.png" with NAME upper-cased.
    static QString DevPic(QString name);
    // "DevImg/<name>/<StatuImg>" of one key; empty for an unknown name or type.
    static QString FindStatuImg(QString name, emKeyType type, int index);
    static bool GetEKeyView(QString name, Json::Value& view);
    static bool FindEKeyVItem(const Json::Value& view, int type, int num, Json::Value& item);
    // Strip key under a device point; -1 for none or for a zero range.
    static int SKeyHitTest(QString name, unsigned x, unsigned y, unsigned w, unsigned h);

    // Copy of the entry of the upper-cased name; null when absent.
    static Json::Value Entry(QString name);
    // Copy of the whole catalogue (null before loading).
    static Json::Value Catalogue();

    // Parts of an entry, for layouts built from it otherwise (the driver's).
    static ZQX::RECT ReadRect(const Json::Value& pos);
    // "Pos", "KeyCode0", "KeyCode1" (only `withCode1`), "FuncType" and "Name".
    static sDevKey ReadKey(const Json::Value& key, bool withCode1);
    // `r` in `count` parts (1 to 1024) side by side (`columns`) or one above
    // another; the first (extent mod parts) are one unit longer.
    static std::vector<ZQX::RECT> Split(const ZQX::RECT& r, int count, bool columns);
};
