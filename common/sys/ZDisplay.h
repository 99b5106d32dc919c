// Displays in the programs' own screen order; a screen number is a position
// in this order, so both programs must enumerate displays the same way.
#pragma once

#include "common/base/ZQXTypes.h"

#include <QList>
#include <QtGlobal>
#include <string>
#include <vector>

class QScreen;

// One display: bounds in global coordinates (y grows downward) and name.
struct DSPDEV {
    qint32 x = 0;
    qint32 y = 0;
    qint32 width = 0;
    qint32 height = 0;
    qint64 reserved1 = 0;
    qint64 reserved2 = 0;
    std::wstring name;     // product name; empty when the display gives none
};

// The primary screen.
struct sScreenInfo {
    std::wstring name;     // Qt screen name
    ZQX::RECT geometry;    // inclusive edges: right = left + width - 1
    ZQX::RECT size;        // (0, 0, width, height)
    ZQX::RECT reserved;    // always (0, 0, 0, 0)
    bool primary = false;  // true when the record describes a screen
};

// One screen as the desktop lists it.
struct sDisplayInfo {
    qint32 x = 0;
    qint32 y = 0;
    qint32 width = 0;
    qint32 height = 0;
    std::string name;      // UTF-8
};

class ZDisplay {
public:
    static std::vector<DSPDEV> Screens_Mac();
    static std::vector<DSPDEV> Screens();
    static int GetCount();
    // False (and `dev` untouched) unless 0 <= index < count.
    static bool GetDspDev(int index, DSPDEV& dev);
    // Encloses every display and the point (0, 0); inclusive edges.
    static ZQX::RECT GetAllScreenExternalRect();
    // Qt screen at each display's top-left corner, in screen order; null
    // where Qt knows no screen. Main thread.
    static QList<QScreen*> QScreens();
    static sScreenInfo GetPrimaryScreen();
    // Logical over physical dots per inch; 1.0 for a null screen.
    static double CalcDpi(QScreen* screen);

    // The screen order of a list of displays in the system's order (at most
    // the first 8 count).
    static std::vector<DSPDEV> Order(std::vector<DSPDEV> displays);
};

int min(int a, int b);
int max(int a, int b);
// Name of a not greater than name of b.
bool CompareScreen(QScreen* a, QScreen* b);
bool CompareDSPDEV(DSPDEV& a, DSPDEV& b);

// Product name of a display in UTF-8; empty when it has none.
std::string Mac_ScreenNameForDisplay(unsigned int displayId);
// Replaces the list by one entry per screen of the desktop.
void Mac_GetDisplayInfo(std::vector<sDisplayInfo>& list);
