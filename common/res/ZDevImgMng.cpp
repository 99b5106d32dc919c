#include "common/res/ZDevImgMng.h"

#include "common/sys/ZGlobal.h"

#include <QDebug>

ZUnZip ZDevImgMng::m_UnZipObj;

void ZDevImgMng::InitDevImgMng()
{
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
    QImage* img = new QImage;
    img->loadFromData(m_UnZipObj.GetZipItemData(name));
    return img;
}
