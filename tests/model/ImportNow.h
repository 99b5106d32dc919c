// The application's import of a device backup, waited for: the store's
// thread reads and lands it, this thread takes it (or, while it waits, the
// store's thread for it).
#pragma once

#include "model/DevInterface.h"
#include "settings/store/StoreSaver.h"

#include <QCoreApplication>
#include <QString>

namespace TestHelper {

inline bool ImportNow(const QString& dev, const QString& path)
{
    bool finished = false;
    bool result = false;
    DevInterface::LoadConfig(dev, path, [&](bool loaded) {
        result = loaded;
        finished = true;
    });
    while (!finished) {
        StoreSaver::WaitIdle(-1);
        QCoreApplication::processEvents();
    }
    return result;
}

} // namespace TestHelper
