// Screenshots of skin widgets into the build folder, for looking at them.
#pragma once

#include <QDir>
#include <QWidget>

inline void SaveSkinShot(QWidget& w, const QString& name)
{
    const QString dir = QStringLiteral(PELLAN_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    w.grab().save(dir + "/skin_" + name + ".png");
}
