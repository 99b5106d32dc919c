// The program's window and Dock icon "Frame.icns": the brand's accent tile
// with the pen stroke of the tray icon, as PNG pictures in an icon file.
#include "Painting.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

QImage IconPicture(int size)
{
    return Canvas(size, size, [size](QPainter& p) {
        const qreal s = size;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xEA, 0x4F, 0x17));
        p.drawRoundedRect(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88), s * 0.2, s * 0.2);
        p.setPen(RoundPen(Qt::white, s * 0.1));
        p.drawLine(QPointF(s * 0.68, s * 0.25), QPointF(s * 0.34, s * 0.72));
        p.drawPoint(QPointF(s * 0.3, s * 0.77));
    });
}

void AppendBigEndian(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

} // namespace

bool PaintAppIcon(const QString& path)
{
    // Entry types of PNG pictures in an icon file, by edge length.
    const struct { const char* type; int size; } kEntries[] = {
        {"icp4", 16}, {"icp5", 32}, {"icp6", 64}, {"ic07", 128}, {"ic08", 256}, {"ic09", 512}};
    QByteArray body;
    for (const auto& e : kEntries) {
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !IconPicture(e.size).save(&buffer, "PNG"))
            return false;
        body.append(e.type, 4);
        AppendBigEndian(body, quint32(png.size() + 8));
        body.append(png);
    }
    QByteArray file("icns", 4);
    AppendBigEndian(file, quint32(body.size() + 8));
    file.append(body);
    QFile out(path);
    return QDir().mkpath(QFileInfo(path).path()) && out.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && out.write(file) == file.size();
}
