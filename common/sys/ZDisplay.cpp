/*
 * Lists the active displays in the programs' own screen order and answers questions about count,
 * bounds and Qt screens from that list. Screens takes the platform's displays, at most eight, and
 * passes them through Order; GetCount, GetDspDev, GetAllScreenExternalRect and QScreens each call
 * it anew. Nothing is kept, so a screen number holds only while the set of displays stays the
 * same. GetPrimaryScreen and Mac_GetDisplayInfo do not use this order.
 */
#include "common/sys/ZDisplay.h"

#include "common/sys/ZSysMac.h"
#include "common/text/ZStrCoding.h"
#include "platform/PlatformDisplays.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace {
constexpr size_t kMaxDisplays = 8;
}

std::vector<DSPDEV> ZDisplay::Order(std::vector<DSPDEV> displays)
{
    // Displays past the eighth drop out by their place in the system's list, before positions are
    // compared.
    if (displays.size() > kMaxDisplays)
        displays.resize(kMaxDisplays);
    std::vector<DSPDEV> ordered;
    ordered.reserve(displays.size());
    // Repeatedly takes out a display found by one pass in which the pick moves to any display
    // further left or higher up. This is no consistent sort order, so std::sort cannot replace it,
    // and the input order matters: (0,0) then (1920,-200) puts the second first, while the reverse
    // input puts (0,0) first.
    while (!displays.empty()) {
        size_t pick = 0;
        for (size_t j = 1; j < displays.size(); ++j)
            if (displays[j].x < displays[pick].x || displays[j].y < displays[pick].y)
                pick = j;
        ordered.push_back(displays[pick]);
        displays.erase(displays.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    return ordered;
}

std::vector<DSPDEV> ZDisplay::Screens_Mac()
{
    std::vector<Platform::DisplayDesc> active = Platform::Displays::Active();
    if (active.size() > kMaxDisplays)
        active.resize(kMaxDisplays);
    std::vector<DSPDEV> list;
    for (const Platform::DisplayDesc& d : active) {
        DSPDEV dev;
        dev.x = d.x;
        dev.y = d.y;
        dev.width = d.width;
        dev.height = d.height;
        dev.name = ZStrCoding::Utf8ToUnicode(ZSysMac::GetDisplayName(d.id));
        list.push_back(dev);
    }
    return Order(std::move(list));
}

std::vector<DSPDEV> ZDisplay::Screens()
{
    return Screens_Mac();
}

int ZDisplay::GetCount()
{
    return static_cast<int>(Screens().size());
}

bool ZDisplay::GetDspDev(int index, DSPDEV& dev)
{
    // One list serves both the range check and the read; asking GetCount instead would enumerate
    // again and might see another set.
    const std::vector<DSPDEV> list = Screens();
    if (index < 0 || index >= static_cast<int>(list.size()))
        return false;
    dev = list[static_cast<size_t>(index)];
    return true;
}

ZQX::RECT ZDisplay::GetAllScreenExternalRect()
{
    ZQX::RECT r(0, 0, 0, 0);
    for (const DSPDEV& d : Screens()) {
        r.left = std::min(r.left, d.x);
        r.top = std::min(r.top, d.y);
        // Inclusive edges: two 1920x1080 displays side by side from the origin give right 3839 and
        // bottom 1079.
        r.right = std::max(r.right, d.x + d.width - 1);
        r.bottom = std::max(r.bottom, d.y + d.height - 1);
    }
    return r;
}

QList<QScreen*> ZDisplay::QScreens()
{
    QList<QScreen*> list;
    for (const DSPDEV& d : Screens())
        list.append(QGuiApplication::screenAt(QPoint(d.x, d.y)));
    return list;
}

sScreenInfo ZDisplay::GetPrimaryScreen()
{
    sScreenInfo info;
    int x = 0, y = 0, w = 0, h = 0;
    if (Platform::Displays::IsReplaced()) {
        // The main display of the backend's own set is the one at the origin.
        const std::vector<Platform::DisplayDesc> active = Platform::Displays::Active();
        if (active.empty())
            return info;
        auto it = std::find_if(active.begin(), active.end(),
                               [](const Platform::DisplayDesc& d) { return d.x == 0 && d.y == 0; });
        // Without a display at the origin the first in the backend's order stands in.
        const Platform::DisplayDesc& d = it != active.end() ? *it : active.front();
        info.name = d.name.toStdWString();
        x = d.x;
        y = d.y;
        w = d.width;
        h = d.height;
    } else {
        // Qt has a primary screen only under a QGuiApplication; any other process gets the default
        // record with `primary` false.
        QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
            ? QGuiApplication::primaryScreen()
            : nullptr;
        if (!screen)
            return info;
        const QRect g = screen->geometry();
        info.name = screen->name().toStdWString();
        x = g.x();
        y = g.y();
        w = g.width();
        h = g.height();
    }
    // The position has inclusive edges but the size does not: 1920x1080 at the origin gives (0, 0,
    // 1919, 1079) and (0, 0, 1920, 1080).
    info.geometry = ZQX::RECT(x, y, x + w - 1, y + h - 1);
    info.size = ZQX::RECT(0, 0, w, h);
    info.primary = true;
    return info;
}

double ZDisplay::CalcDpi(QScreen* screen)
{
    // Written as a negated comparison so that a NaN density is caught along with zero and negative
    // ones, before it is divided by. Logical 96 over physical 192 gives 0.5.
    if (!screen || !(screen->physicalDotsPerInchX() > 0))
        return 1.0;
    return screen->logicalDotsPerInchX() / screen->physicalDotsPerInchX();
}

int min(int a, int b)
{
    return a < b ? a : b;
}

int max(int a, int b)
{
    return a > b ? a : b;
}

bool CompareScreen(QScreen* a, QScreen* b)
{
    return a->name().compare(b->name(), Qt::CaseSensitive) <= 0;
}

bool CompareDSPDEV(DSPDEV& a, DSPDEV& b)
{
    return a.name.compare(b.name) <= 0;
}

std::string Mac_ScreenNameForDisplay(unsigned int displayId)
{
    return Platform::Displays::NameOf(displayId).toUtf8().toStdString();
}

void Mac_GetDisplayInfo(std::vector<sDisplayInfo>& list)
{
    list.clear();
    // Keeps the platform's own order and has no limit of eight, so a position in this list is not
    // a screen number.
    for (const Platform::DisplayDesc& d : Platform::Displays::Active()) {
        sDisplayInfo info;
        info.x = d.x;
        info.y = d.y;
        info.width = d.width;
        info.height = d.height;
        info.name = d.name.toUtf8().toStdString();
        list.push_back(info);
    }
}
