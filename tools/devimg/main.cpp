// devimg <TabletLayout.dt> <DevImg folder>
// Paints a plain drawing of every device and pen of the layout catalogue
// ("<NAME>/<NAME>.png") and one state image per key that names one.
#include "common/base/ZJsonRead.h"
#include "common/sys/ZGlobal.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

const QColor kBody(0x2b, 0x2f, 0x36);
const QColor kEdge(0x55, 0x5c, 0x66);
const QColor kArea(0x3a, 0x40, 0x4a);
const QColor kKey(0x4a, 0x52, 0x5e);
const QColor kLit(0x2f, 0x9b, 0xd6);

// The catalogue gives edges while QRectF takes a size: left 10 and right 50 make a width of 40.
QRectF Rect(const Json::Value& r)
{
    const int l = ZJson::Int(r, "left"), t = ZJson::Int(r, "top");
    return QRectF(l, t, ZJson::Int(r, "right") - l, ZJson::Int(r, "bottom") - t);
}

void Key(QPainter& p, const QRectF& r, bool dial, const QColor& fill)
{
    // The outline reaches 0.75 beyond the shape on each side, so the inset of 1 below keeps it
    // within the key's rectangle and a state image does not cut it off.
    p.setPen(QPen(kEdge, 1.5));
    p.setBrush(fill);
    if (dial)
        p.drawEllipse(r.adjusted(1, 1, -1, -1));
    else
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 5, 5);
}

// One state image: the key alone, lit.
bool SaveState(const QString& folder, const QString& file, const QRectF& r, bool dial)
{
    // A key without an image name or a usable size has nothing to save, which counts as success.
    if (file.isEmpty() || r.width() < 1 || r.height() < 1)
        return true;
    QImage img(r.size().toSize(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; clearing it leaves everything around the rounded shape
    // transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn at the origin, not at the key's place on the device, because this image is only as
    // large as the key.
    Key(p, QRectF(QPointF(0, 0), r.size()), dial, kLit);
    // The painter has to finish before the image it draws on is saved.
    p.end();
    return img.save(folder + "/" + file);
}

bool Paint(const QString& name, const Json::Value& e, const QString& root)
{
    const Json::Value& size = ZJson::Member(e, "Size");
    const int w = ZJson::Int(size, "width"), h = ZJson::Int(size, "height");
    // An entry without a positive size cannot be drawn and is skipped as a success, before a
    // folder is made for it.
    if (w <= 0 || h <= 0)
        return true;
    const QString folder = root + "/" + name;
    if (!QDir().mkpath(folder))
        return false;
    const bool pen = !ZJson::Member(e, "PenID").isNull();

    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kEdge, 2));
    p.setBrush(kBody);
    if (pen) {
        QPainterPath body;
        // The corner radius is half the barrel's width, which rounds its ends fully. For 40 by 200
        // the barrel spans x 12 to 28 with radius 8 and ends at y 160; the tip starts at y 150 and
        // ends at 199.
        body.addRoundedRect(QRectF(12, 0, w - 24, h * 0.8), (w - 24) / 2.0, (w - 24) / 2.0);
        body.moveTo(12, h * 0.75);
        body.lineTo(w / 2.0, h - 1);
        body.lineTo(w - 12, h * 0.75);
        // Barrel and tip overlap; simplified() merges them, so no outline is drawn across the pen
        // where they meet.
        p.drawPath(body.simplified());
    } else {
        p.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 18, 18);
        const QRectF area = Rect(ZJson::Member(ZJson::Member(e, "WorkArea"), "Pos"));
        if (area.width() > 0 && area.height() > 0) {
            p.setBrush(kArea);
            p.drawRoundedRect(area, 6, 6);
        }
    }
    bool ok = true;
    struct Group { const char* member; bool dial; };
    // Both groups are read alike; only the MKeys are drawn as ellipses.
    for (const Group& g : {Group{"HKeys", false}, Group{"MKeys", true}}) {
        const Json::Value& keys = ZJson::Member(e, g.member);
        if (!keys.isObject())
            continue;
        for (const std::string& k : keys.getMemberNames()) {
            const QRectF r = Rect(ZJson::Member(keys[k], "Pos"));
            Key(p, r, g.dial, kKey);
            // SaveState stands before "&& ok" so that it still runs after an earlier failure: one
            // bad file does not keep the other state images from being written.
            ok = SaveState(folder, ZJson::String(keys[k], "StatuImg"), r, g.dial) && ok;
        }
    }
    const Json::Value& strip = ZJson::Member(e, "SKeyArea");
    if (strip.isObject()) {
        const QRectF r = Rect(ZJson::Member(strip, "Pos"));
        Key(p, r, false, kKey);
        ok = SaveState(folder, ZJson::String(strip, "StatuImg"), r, false) && ok;
    }
    // All keys and the strip are on the picture by now; painting must end before it is saved.
    p.end();
    // The save comes first here too, so the device's picture is written even when a state image
    // failed.
    return img.save(folder + "/" + name + ".png") && ok;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: devimg <TabletLayout.dt> <DevImg folder>\n");
        return 2;
    }
    Json::Value root;
    if (!ZGlobal::JsonFromFile(QString::fromLocal8Bit(argv[1]), root, 1) || !root.isObject()) {
        std::fprintf(stderr, "devimg: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    int failed = 0;
    for (const std::string& name : root.getMemberNames()) {
        // "EKeyView" and members that are not objects are not drawn as devices.
        if (name == "EKeyView" || !root[name].isObject())
            continue;
        // A failure is reported and counted, and the remaining devices are still painted; a single
        // one makes the exit code 1.
        if (!Paint(QString::fromStdString(name), root[name], out)) {
            std::fprintf(stderr, "devimg: cannot write %s\n", name.c_str());
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
