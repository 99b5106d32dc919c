/*
 * Wraps Qt's painting so that callers supply only the drawing steps and a path.
 */
#include "Painting.h"

#include <QDir>
#include <QFileInfo>

QPen RoundPen(const QColor& c, qreal width)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QImage Canvas(int w, int h, const std::function<void(QPainter&)>& paint)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    // Ended by hand, so no painter is active on the image when it is returned.
    p.end();
    return img;
}

bool SavePng(const QImage& img, const QString& path)
{
    return QDir().mkpath(QFileInfo(path).path()) && img.save(path, "PNG");
}
