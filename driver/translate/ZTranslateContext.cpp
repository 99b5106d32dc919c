#include "driver/translate/ZTranslateContext.h"

#include <QMutexLocker>

namespace Drv {

void sTabletModes::SetScroll(bool on, int speed)
{
    scroll = on;
    scrollSpeed = qBound(1, speed, 5);
}

ZTranslateContext::ZTranslateContext(const QString& name, const QString& uuid, const sTabletBaiseInfo& info,
                                     const ZTabletSnapshot& snapshot, sTabletModes& modes, sPenTrackState& pen,
                                     sHeldKeys& held, ZTabletMails& mails, ITabletHost& host)
    : name(name), uuid(uuid), info(info), modes(modes), pen(pen), held(held), mails(mails), host(host),
      m_view(snapshot, [&host] { return host.FrontApplication(); })
{
}

ZQX::RECT ZTranslateContext::MapRect()
{
    if (modes.precise) {
        QMutexLocker lock(&modes.preciseLock);
        return modes.preciseRect;
    }
    return Cfg().rcMapArea;
}

unsigned ZTranslateContext::PressConvert(int pressure)
{
    if (pressure < 0)
        return 0;
    const PressTable& table = App().pressTable;
    if (!table || size_t(pressure) >= table->size())
        return unsigned(pressure);
    return (*table)[size_t(pressure)];
}

} // namespace Drv
