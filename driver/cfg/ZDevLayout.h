// The driver's view of the device layout catalogue "TabletLayout.dt" of
// "data.rs", which the settings library's catalogue reads and holds: key
// rectangles and codes, the work area, the soft-key strip along the top of
// the work area and the eraser key of each pen. Loaded once at start-up.
#pragma once

#include "common/base/ZQXTypes.h"
#include "settings/catalog/sDevLayout.h"

#include <QString>
#include <cstdint>
#include <json/json.h>
#include <vector>

namespace Drv {

class ZDevLayout {
public:
    ZDevLayout() = delete;

    // Reads "TabletLayout.dt" from "data.rs" beside the driver's bundle; false
    // (empty catalogue), with the archive, entry and what is wrong in `why`,
    // when it cannot be read or is not one whole object.
    static bool LoadConfig(QString* why = nullptr);
    // The same from the entry's text (tests); forgets every cached layout.
    static bool LoadFromMemory(const QByteArray& text);
    // Moves on every load.
    static uint64_t Generation();

    // Layout of a device (name upper-cased), with the soft keys split along
    // the top of its work area; false without a catalogue entry.
    static bool GetDevMarkInfo(QString name, sDevLayout& layout);
    // First hard key with KeyCode0 == code, else first dial key with either code.
    static bool GetDevKeyByKeyCode(const QString& name, uint8_t code, sDevKey& key);
    // First hard key of FuncType 3 of the pen's entry; -1 when none.
    static int GetEraserKeyIndex(int pen);
    // Soft key under a tablet point: its index, -2 between keys inside the
    // strip, -1 elsewhere or without a layout.
    static int SKeyHitTest(const QString& name, int x, int y, int maxX, int maxY);
    static int SKeyHitTest(const sDevLayout& layout, int x, int y, int maxX, int maxY);
    // True when the point lies below the soft-key strip.
    static bool PtInWorkArea(const QString& name, int x, int y, int maxX, int maxY);

    // `r` in n equal parts (1 to 1024).
    static std::vector<ZQX::RECT> SplitRect_Column(const ZQX::RECT& r, int n);
    static std::vector<ZQX::RECT> SplitRect_Row(const ZQX::RECT& r, int n);
};

} // namespace Drv
