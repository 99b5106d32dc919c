/*
 * Opens one shared archive and hands out its pictures as separate heap images. InitDevImgMng has
 * to run before LoadImg can find a picture.
 */
#include "common/res/ZDevImgMng.h"

#include "common/sys/ZGlobal.h"

#include <QDebug>

ZUnZip ZDevImgMng::m_UnZipObj;

namespace {

// Each device picture is shown by several pages at once.
const qint64 kKeptDeviceBytes = qint64(32) << 20;

} // namespace

void ZDevImgMng::InitDevImgMng()
{
    m_UnZipObj.KeepDecodedImages(kKeptDeviceBytes);
    // OpenZip closes the archive first, which would throw away the images kept so far.
    if (m_UnZipObj.IsOpen())
        return;
    const QString path = ZGlobal::GetResPath() + "/data.rs";
    if (m_UnZipObj.OpenZip(path))
        qDebug() << path;
    else
        qDebug() << "Open zipfile " << path << " failed";
}

QImage* ZDevImgMng::LoadImg(QString name)
{
    QImage* img = m_UnZipObj.GetImgP(name);
    return img ? img : new QImage;
}
