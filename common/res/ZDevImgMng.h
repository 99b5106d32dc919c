// Device pictures (tablets, pens, key pads) from the archive "data.rs".
#pragma once

#include "common/res/ZUnZip.h"

#include <QImage>
#include <QString>

class ZDevImgMng {
public:
    // Opens "data.rs" of the resource folder once; later calls do nothing.
    static void InitDevImgMng();
    // A new image owned by the caller; never null, a null image when missing.
    static QImage* LoadImg(QString name);

    static ZUnZip m_UnZipObj;
};
