// Pictures of the program settings page, the feature guide and the feedback
// dialog, per skin, and the guide's animations shared by both skins
// ("skin/gif/"), written as animated GIF files by a small encoder of our own.
#include "Painting.h"

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <vector>

namespace {

const QColor kBrand(0xEA, 0x4F, 0x17);

using PaintFn = std::function<void(QPainter&, const QSizeF&)>;

// Hands the painter the requested size along with the QPainter, so shapes can be placed from the
// right and bottom edges without repeating the numbers.
QImage SizedCanvas(int w, int h, const PaintFn& paint)
{
    return Canvas(w, h, [&](QPainter& p) { paint(p, QSizeF(w, h)); });
}

// --- GIF --------------------------------------------------------------------

class BitWriter {
public:
    // Codes are packed from the low bit up, so a new code goes above the bits still waiting. After
    // the loop fewer than 8 bits wait, so with widths up to 12 at most 19 are held, well inside
    // 32. A code must fit its width, or it would spill into the next one. Example: 256 in 9 bits
    // sends byte 0x00 and keeps a single 1; 5 in 9 bits then makes 11 in 10 bits, sends 0x0B and
    // keeps two zero bits.
    void Put(int code, int width)
    {
        m_acc |= static_cast<quint32>(code) << m_bits;
        m_bits += width;
        while (m_bits >= 8) {
            m_out.append(static_cast<char>(m_acc & 0xFF));
            m_acc >>= 8;
            m_bits -= 8;
        }
    }
    QByteArray Finish()
    {
        // The last byte is filled up with zero bits; with nothing waiting, no byte is added. The
        // waiting bits are not cleared, so this is called once, after the last Put.
        if (m_bits > 0)
            m_out.append(static_cast<char>(m_acc & 0xFF));
        return m_out;
    }

private:
    QByteArray m_out;
    quint32 m_acc = 0;
    int m_bits = 0;
};

// LZW data of 8-bit pixels, as GIF decoders read it.
QByteArray Lzw(const uchar* px, int n)
{
    // Values 0 to 255 stand for single pixels, 256 empties the dictionary, 257 ends the data, and
    // longer runs are numbered from 258. n must be at least 1, because the first pixel is read
    // before the loop.
    const int clear = 256, eoi = 257;
    BitWriter out;
    std::unordered_map<quint32, int> dict;
    int next = eoi + 1, width = 9;
    out.Put(clear, width);
    int prefix = px[0];
    // A decoder enters each run one code later than this side, so the width rises only when next
    // has passed the power of two. Assigning 511 makes next 512 and keeps 9 bits; assigning 512
    // makes it 513 and moves to 10. Widening one step earlier or later would shift all following
    // bits for the reader. At 4095 nothing is added, and false tells the loop to start a new
    // dictionary.
    auto grow = [&] {
        if (next < 4095) {
            ++next;
            if (next > (1 << width) && width < 12)
                ++width;
            return true;
        }
        return false;
    };
    for (int i = 1; i < n; ++i) {
        // A run is identified by the code of everything before its last pixel, plus that pixel.
        // Codes stay below 4096, so the key fits 20 bits and no two pairs share one: prefix 258
        // and pixel 5 give 258 * 256 + 5 = 66053.
        const quint32 key = (static_cast<quint32>(prefix) << 8) | px[i];
        auto it = dict.find(key);
        if (it != dict.end()) {
            // The longer run is already known, so it replaces the prefix and nothing is written
            // yet; this is where the compression comes from.
            prefix = it->second;
            continue;
        }
        out.Put(prefix, width);
        // Taken before grow() moves next on, since this is the number the new run gets.
        const int code = next;
        if (grow()) {
            dict[key] = code;
        } else {
            // The clear code still goes out in the old width, as the reader returns to 9 bits only
            // after it. Dictionary, next and width must be reset together to stay in step with the
            // reader.
            out.Put(clear, width);
            dict.clear();
            next = eoi + 1;
            width = 9;
        }
        // The pixel that ended the match was not part of the written code, so it starts the next
        // run.
        prefix = px[i];
    }
    out.Put(prefix, width);
    // The reader also enters a run after this last code, so the width may have to rise before the
    // end code. The result can be ignored: when the dictionary is full the width is already 12.
    grow();
    out.Put(eoi, width);
    return out.Finish();
}

// GIF stores numbers low byte first: 472 is 0x01D8 and goes out as D8 01.
void Le16(QByteArray& b, int v)
{
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>((v >> 8) & 0xFF));
}

// The colours every animation uses: a 6x6x6 cube and 40 greys.
QVector<QRgb> GifPalette()
{
    // 216 cube colours and 40 greys make exactly 256 entries, the table size Gif() announces in
    // its header, so the two must change together. Cube steps are 51 apart; greys are about 6.5
    // apart, i = 1 giving 6 and i = 39 giving 255.
    QVector<QRgb> table;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                table.push_back(qRgb(r * 51, g * 51, b * 51));
    for (int i = 0; i < 40; ++i)
        table.push_back(qRgb(i * 255 / 39, i * 255 / 39, i * 255 / 39));
    return table;
}

// Needs at least one frame, and all frames in the size of the first, because its width and height
// are used to read the others. delayCs is in hundredths of a second.
QByteArray Gif(const std::vector<QImage>& frames, int delayCs)
{
    const QVector<QRgb> palette = GifPalette();
    const int w = frames.front().width(), h = frames.front().height();
    QByteArray b("GIF89a");
    Le16(b, w);
    Le16(b, h);
    // These flags announce a global colour table of 256 entries. The table has no length of its
    // own, so a reader relies on this byte to find its end.
    b.append(static_cast<char>(0xF7));
    b.append('\0');
    b.append('\0');
    for (QRgb c : palette) {
        b.append(static_cast<char>(qRed(c)));
        b.append(static_cast<char>(qGreen(c)));
        b.append(static_cast<char>(qBlue(c)));
    }
    // The looping extension; its repeat count of 0 makes players run the animation without end.
    b.append(QByteArray::fromHex("21FF0B") + "NETSCAPE2.0" + QByteArray::fromHex("0301000000"));
    for (const QImage& f : frames) {
        // Threshold dithering picks the nearest palette colour for each pixel. Flat areas stay
        // flat, which avoids flicker between frames and gives LZW long runs.
        const QImage idx = f.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, palette,
                                                                                  Qt::ThresholdDither);
        std::vector<uchar> px;
        px.reserve(static_cast<size_t>(w) * h);
        // Rows are copied one by one because QImage pads its scan lines to 4 bytes, and the
        // padding must not reach the encoder.
        for (int y = 0; y < h; ++y)
            px.insert(px.end(), idx.constScanLine(y), idx.constScanLine(y) + w);
        b.append(QByteArray::fromHex("21F904"));
        b.append('\0');
        Le16(b, delayCs);
        b.append('\0');
        b.append('\0');
        b.append(static_cast<char>(0x2C));
        Le16(b, 0);
        Le16(b, 0);
        Le16(b, w);
        Le16(b, h);
        b.append('\0');
        // The code size for 8-bit pixels; it fixes the clear code at 256 and the first width at 9,
        // as Lzw() assumes.
        b.append(static_cast<char>(8));
        const QByteArray data = Lzw(px.data(), static_cast<int>(px.size()));
        // GIF carries the data in blocks led by a one-byte length, hence at most 255 bytes each;
        // 600 bytes become 255, 255 and 90. The zero byte after the loop ends the sequence.
        for (int at = 0; at < data.size(); at += 255) {
            const QByteArray part = data.mid(at, 255);
            b.append(static_cast<char>(part.size()));
            b.append(part);
        }
        b.append('\0');
    }
    b.append(static_cast<char>(0x3B));
    return b;
}

// One guide animation: a window sketch with a moving pen and a growing mark.
QImage GuideFrame(int topic, int frame, int frames)
{
    return SizedCanvas(472, 313, [&](QPainter& p, const QSizeF& s) {
        p.fillRect(QRectF(QPointF(), s), QColor(0x1b, 0x1b, 0x20));
        const QRectF win(40, 30, s.width() - 80, s.height() - 60);
        p.setPen(RoundPen(QColor(0x4c, 0x4c, 0x4d), 2));
        p.setBrush(QColor(0x21, 0x21, 0x27));
        p.drawRoundedRect(win, 8, 8);
        p.drawLine(QPointF(win.left(), win.top() + 28), QPointF(win.right(), win.top() + 28));
        // Runs from 0 on the first frame to 1 on the last, so frames must be at least 2. With 8
        // frames each step is 1/7.
        const qreal t = qreal(frame) / (frames - 1);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x66, 0x66, 0x66));
        // The number of squares tells the topics apart: topic 0 shows one, topic 4 shows five.
        for (int i = 0; i <= topic; ++i)
            p.drawRoundedRect(QRectF(win.left() + 16 + i * 44, win.top() + 44, 34, 34), 6, 6);
        p.setBrush(kBrand);
        p.drawRoundedRect(QRectF(win.left() + 16, win.bottom() - 40, (win.width() - 32) * t, 14), 7, 7);
        // The pen tip crosses the window once while following one full sine wave, 6.28 being about
        // two pi. On this canvas x goes from 100 to 372 and y swings 30 around 150.
        const QPointF tip(win.left() + 60 + (win.width() - 120) * t, win.top() + 120 + 30 * std::sin(t * 6.28));
        p.setPen(RoundPen(Qt::white, 5));
        p.drawLine(tip, tip + QPointF(40, -60));
        p.setPen(RoundPen(kBrand, 3));
        p.drawPoint(tip);
    });
}

// A switch's track, on and off, plain and under the pointer, and its knob:
// 3:1 on the cards and bars it sits on, and the knob 3:1 on the track.
struct SwitchColours {
    // The skins fill these by position, so reordering the fields would swap colours without a
    // compile error.
    QColor on, onHot, off, offHot, knob;
};

struct Skin {
    QColor text;
    QColor line;
    QColor panel;   // the guide's left column, under white and skin-coloured texts
    // Translucent in both skins, so the picture tints whatever lies beneath it.
    QColor hot;
    SwitchColours switches;
};

void Chevron(QPainter& p, const QSizeF& s, const QColor& c, bool up)
{
    const qreal cx = s.width() / 2, cy = s.height() / 2;
    p.setPen(RoundPen(c, 2));
    // y grows downwards, so a negative d lifts the middle point above the ends. For 24 x 24 and
    // up, the ends lie at y 15 and the tip at y 9.
    const qreal d = up ? -3 : 3;
    p.drawPolyline(QPolygonF({QPointF(cx - 5, cy - d), QPointF(cx, cy + d), QPointF(cx + 5, cy - d)}));
}

void Switch(QPainter& p, const QSizeF& s, const SwitchColours& c, bool on, bool hot)
{
    const QRectF r(1, 1, s.width() - 2, s.height() - 2);
    p.setPen(Qt::NoPen);
    p.setBrush(on ? (hot ? c.onHot : c.on) : (hot ? c.offHot : c.off));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setBrush(c.knob);
    // The knob keeps 2 pixels from the track's edge. At 38 x 19 the track is 36 x 17, the knob 13
    // wide, and its left edge is at 3 when off and 22 when on.
    const qreal d = r.height() - 4;
    p.drawEllipse(QRectF(on ? r.right() - d - 2 : r.left() + 2, r.top() + 2, d, d));
}

void Badge(QPainter& p, const QSizeF& s, const QColor& c, const QString& glyph)
{
    p.setPen(RoundPen(c, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(4, 4, s.width() - 8, s.height() - 8));
    QFont f;
    // A pixel size keeps the glyph in proportion to the circle whatever the screen's dots per
    // inch.
    f.setPixelSize(16);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(QPointF(), s), Qt::AlignCenter, glyph);
}

void SkinSample(QPainter& p, const QSizeF& s, const QColor& back, const QColor& bar, const QColor& other)
{
    // The height is fixed at 80, and the width must be over 100 for the shorter bar to have any
    // length; at 164 the bars are 94 and 64 wide.
    const QRectF r(0, 0, s.width(), 80);
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(r, 9, 9);
    p.setBrush(bar);
    p.drawRoundedRect(QRectF(10, 10, 40, 60), 4, 4);
    p.setBrush(other);
    p.drawRoundedRect(QRectF(60, 10, s.width() - 70, 16), 4, 4);
    p.drawRoundedRect(QRectF(60, 34, s.width() - 100, 10), 4, 4);
}

bool PaintSkin(const QString& folder, const Skin& c)
{
    struct Pic {
        const char* name;
        int w, h;
        PaintFn paint;
    };
    // The painters hold c by reference and run only in the loop at the end of this function, while
    // c is still alive.
    std::vector<Pic> pics = {
        {"check_normal.png", 38, 19, [&](QPainter& p, const QSizeF& s) { Switch(p, s, c.switches, false, false); }},
        {"check_hot.png", 38, 19, [&](QPainter& p, const QSizeF& s) { Switch(p, s, c.switches, false, true); }},
        {"check_selected.png", 38, 19, [&](QPainter& p, const QSizeF& s) { Switch(p, s, c.switches, true, false); }},
        {"check_selectedhot.png", 38, 19, [&](QPainter& p, const QSizeF& s) { Switch(p, s, c.switches, true, true); }},
        {"close_normal.png", 24, 24, [&](QPainter& p, const QSizeF& s) {
             p.setPen(RoundPen(c.text, 1.6));
             p.drawLine(QPointF(7, 7), QPointF(s.width() - 7, s.height() - 7));
             p.drawLine(QPointF(s.width() - 7, 7), QPointF(7, s.height() - 7));
         }},
        {"close_hotR.png", 24, 24, [](QPainter& p, const QSizeF& s) {
             p.setPen(Qt::NoPen);
             // Fixed colours, so both skins get the same hot close button.
             p.setBrush(QColor(0xE8, 0x3B, 0x30));
             p.drawRoundedRect(QRectF(QPointF(), s), 4, 4);
             p.setPen(RoundPen(Qt::white, 1.6));
             p.drawLine(QPointF(7, 7), QPointF(s.width() - 7, s.height() - 7));
             p.drawLine(QPointF(s.width() - 7, 7), QPointF(7, s.height() - 7));
         }},
        {"min_normal.png", 40, 28, [&](QPainter& p, const QSizeF& s) {
             p.setPen(RoundPen(c.text, 1.6));
             p.drawLine(QPointF(s.width() / 2 - 6, s.height() / 2), QPointF(s.width() / 2 + 6, s.height() / 2));
         }},
        {"min_hot.png", 40, 28, [&](QPainter& p, const QSizeF& s) {
             p.fillRect(QRectF(QPointF(), s), c.hot);
             p.setPen(RoundPen(c.text, 1.6));
             p.drawLine(QPointF(s.width() / 2 - 6, s.height() / 2), QPointF(s.width() / 2 + 6, s.height() / 2));
         }},
        {"comb_down.png", 24, 24, [&](QPainter& p, const QSizeF& s) { Chevron(p, s, c.text, false); }},
        {"combhot_down.png", 24, 24, [](QPainter& p, const QSizeF& s) { Chevron(p, s, kBrand, false); }},
        {"comb_up.png", 24, 24, [&](QPainter& p, const QSizeF& s) { Chevron(p, s, c.text, true); }},
        {"combhot_up.png", 24, 24, [](QPainter& p, const QSizeF& s) { Chevron(p, s, kBrand, true); }},
        {"vidoria_normal.png", 40, 40, [&](QPainter& p, const QSizeF& s) { Badge(p, s, c.text, "▶"); }},
        {"vidoria_hot.png", 40, 40, [](QPainter& p, const QSizeF& s) { Badge(p, s, kBrand, "▶"); }},
        {"chirpel_noraml.png", 40, 40, [&](QPainter& p, const QSizeF& s) { Badge(p, s, c.text, "@"); }},
        {"chirpel_hot.png", 40, 40, [](QPainter& p, const QSizeF& s) { Badge(p, s, kBrand, "@"); }},
        {"pellanMail_normal.png", 40, 40, [&](QPainter& p, const QSizeF& s) { Badge(p, s, c.text, "P"); }},
        {"pellanMail_hot.png.png", 40, 40, [](QPainter& p, const QSizeF& s) { Badge(p, s, kBrand, "P"); }},
        {"skin_light.png", 164, 80, [](QPainter& p, const QSizeF& s) {
             SkinSample(p, s, QColor(0xf4, 0xf5, 0xf7), QColor(0xdc, 0xdd, 0xe0), QColor(0xc8, 0xc9, 0xca));
         }},
        {"skin_dark.png", 164, 80, [](QPainter& p, const QSizeF& s) {
             SkinSample(p, s, QColor(0x15, 0x15, 0x1a), QColor(0x2c, 0x2c, 0x32), QColor(0x4c, 0x4c, 0x4d));
         }},
        {"skin_system.png", 164, 80, [](QPainter& p, const QSizeF& s) {
             SkinSample(p, s, QColor(0x80, 0x80, 0x86), QColor(0x15, 0x15, 0x1a), QColor(0xf4, 0xf5, 0xf7));
         }},
        {"guide_opt_hot.png", 148, 31, [&](QPainter& p, const QSizeF& s) {
             p.setPen(Qt::NoPen);
             p.setBrush(c.hot);
             p.drawRoundedRect(QRectF(QPointF(), s), 6, 6);
         }},
        {"round1.png", 16, 16, [](QPainter& p, const QSizeF&) {
             p.setPen(Qt::NoPen);
             p.setBrush(kBrand);
             p.drawEllipse(QRectF(4, 4, 8, 8));
         }},
        {"rcOptS.png", 2, 12, [](QPainter& p, const QSizeF& s) { p.fillRect(QRectF(QPointF(), s), kBrand); }},
        {"addImage_normal.png", 133, 92, [&](QPainter& p, const QSizeF& s) {
             p.setPen(RoundPen(c.line, 1.5));
             p.drawLine(QPointF(s.width() / 2 - 12, s.height() / 2), QPointF(s.width() / 2 + 12, s.height() / 2));
             p.drawLine(QPointF(s.width() / 2, s.height() / 2 - 12), QPointF(s.width() / 2, s.height() / 2 + 12));
         }},
        {"addImage_hot.png", 133, 92, [](QPainter& p, const QSizeF& s) {
             p.setPen(RoundPen(kBrand, 2));
             p.drawLine(QPointF(s.width() / 2 - 12, s.height() / 2), QPointF(s.width() / 2 + 12, s.height() / 2));
             p.drawLine(QPointF(s.width() / 2, s.height() / 2 - 12), QPointF(s.width() / 2, s.height() / 2 + 12));
         }},
    };
    // The guide's left column, with the current topic's row marked.
    for (int i = 1; i <= 5; ++i) {
        const QImage img = SizedCanvas(184, 502, [&c, i](QPainter& p, const QSizeF& s) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.panel);
            p.drawRoundedRect(QRectF(QPointF(), s), 10, 10);
            // tops of the topic rows below the two titles
            static const int kRowTop[] = {203, 243, 283, 322, 360};
            p.setBrush(kBrand);
            // The rows are not evenly spaced, so the tops come from a table. Row 1 puts its mark
            // from y 209 to 228, row 5 from 366 to 385.
            p.drawRoundedRect(QRectF(18, kRowTop[i - 1] + 6, 3, 19), 1.5, 1.5);
        });
        // A failure here returns at once, before any picture of the table is drawn.
        if (!SavePng(img, folder + QStringLiteral("/giud_left_bk_%1.png").arg(i)))
            return false;
    }
    bool ok = true;
    // Saving stands left of the &&, so one failure does not keep the remaining pictures from being
    // written.
    for (const Pic& pic : pics)
        ok = SavePng(SizedCanvas(pic.w, pic.h, pic.paint), folder + "/" + QString::fromUtf8(pic.name)) && ok;
    return ok;
}

} // namespace

bool PaintSettingsPictures(const QString& root)
{
    // The dark skin's grey cards are too light for the brand's orange and a
    // grey track: its switches take lighter tracks with a dark knob; the
    // brand's orange is too light for the light skin's grey bars and the
    // window's warm corner: its switches take a deeper one.
    const Skin dark{QColor(0xff, 0xff, 0xff), QColor(0x4c, 0x4c, 0x4d), QColor(0x21, 0x21, 0x27),
                    QColor(255, 255, 255, 40),
                    {QColor(0xf2, 0x70, 0x38), QColor(0xf5, 0x85, 0x49), QColor(0x9c, 0x9c, 0xa2),
                     QColor(0xb0, 0xb0, 0xb6), QColor(0x21, 0x21, 0x27)}};
    // Under the pointer the track turns darker when on but lighter when off; in the dark skin both
    // turn lighter.
    const Skin light{QColor(0x1d, 0x1d, 0x22), QColor(0xdc, 0xdd, 0xe0), QColor(0xa4, 0xa6, 0xad),
                     QColor(0, 0, 0, 24),
                     {QColor(0xcf, 0x45, 0x0f), QColor(0xbd, 0x3c, 0x0c), QColor(0x5c, 0x5c, 0x62),
                      QColor(0x70, 0x70, 0x76), Qt::white}};
    // If the dark skin fails the light one is not tried, but the animations below are still
    // written.
    bool ok = PaintSkin(root + "/skin/UI", dark) && PaintSkin(root + "/skin/UI_light", light);
    // The position is the topic number given to GuideFrame, so the order decides how many squares
    // each animation shows.
    const char* const gifs[] = {"vkboard.gif", "shortkeysetting.gif", "backup.gif", "appsetting.gif", "devsetting.gif"};
    QDir().mkpath(root + "/skin/gif");
    for (int t = 0; t < 5; ++t) {
        std::vector<QImage> frames;
        for (int f = 0; f < 8; ++f)
            frames.push_back(GuideFrame(t, f, 8));
        QFile file(root + "/skin/gif/" + QString::fromLatin1(gifs[t]));
        // Opening and writing come before ok, so each animation is tried even after a failure. 15
        // hundredths for each of 8 frames make a loop of 1.2 seconds.
        ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(Gif(frames, 15)) > 0 && ok;
    }
    return ok;
}
