/*
 * Holds the scroll and map-area rules of the modes and builds the context the translators work
 * with.
 */
#include "driver/translate/ZTranslateContext.h"

#include <QMutexLocker>

namespace Drv {

void sTabletModes::SetScroll(bool on, int speed)
{
    scroll = on;
    // A speed outside 1 to 5 moves to the nearer end: 0 becomes 1, 9 becomes 5.
    scrollSpeed = qBound(1, speed, 5);
}

// The view's callback keeps a reference to host, so the host must outlive the context.
ZTranslateContext::ZTranslateContext(const QString& name, const QString& uuid, const sTabletBaiseInfo& info,
                                     ZTabletSnapshot& snapshot, sTabletModes& modes, sPenTrackState& pen,
                                     sHeldKeys& held, ZTabletMails& mails, ITabletHost& host)
    : name(name), uuid(uuid), info(info), modes(modes), pen(pen), held(held), mails(mails), host(host),
      m_view(snapshot, [&host] { return host.FrontApplication(); })
{
}

ZQX::RECT sTabletModes::MapRect(const sTabletSettings& cfg)
{
    if (precise) {
        QMutexLocker lock(&preciseLock);
        return preciseRect;
    }
    return cfg.rcMapArea;
}

ZQX::RECT ZTranslateContext::MapRect() { return modes.MapRect(Cfg()); }

} // namespace Drv
