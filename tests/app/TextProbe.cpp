#include "tests/app/TextProbe.h"

#include "common/res/ZColorCfg.h"
#include "common/res/ZResLoader.h"
#include "pages/device/ZPressureControlUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZGDI.h"
#include "skin/ZListUI.h"
#include "skin/ZProgressBar.h"
#include "skin/ZScrollBarUI.h"
#include "skin/ZSliderUI.h"
#include "skin/sProperty_UI.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsEffect>
#include <QPainter>
#include <QtGui/private/qpaintengine_raster_p.h>
#include <cmath>
#include <algorithm>
#include <memory>

namespace {

// The widget whose paint event runs: the application sees each paint event
// before the widget does, and widgets paint one after the other.
class PaintWatch : public QObject {
public:
    QPointer<QWidget> current;
    std::vector<QPointer<QWidget>> order;   // every widget painted, in turn
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType()) {
            current = static_cast<QWidget*>(object);
            order.push_back(current);
        }
        return false;
    }
};

QString Describe(const QWidget* w)
{
    if (!w)
        return QStringLiteral("?");
    const QString name = w->objectName();
    return QString::fromLatin1(w->metaObject()->className()) + (name.isEmpty() ? QString() : " \"" + name + "\"");
}

// The most common colour of the pixels, by bins of 16 levels per channel,
// averaged over its bin.
QColor DominantOf(const std::vector<QRgb>& pixels)
{
    struct Bin { int count = 0; qint64 r = 0, g = 0, b = 0; };
    std::vector<Bin> bins(16 * 16 * 16);
    for (const QRgb c : pixels) {
        Bin& bin = bins[size_t((qRed(c) / 16) << 8 | (qGreen(c) / 16) << 4 | (qBlue(c) / 16))];
        ++bin.count;
        bin.r += qRed(c);
        bin.g += qGreen(c);
        bin.b += qBlue(c);
    }
    const Bin* best = &*std::max_element(bins.begin(), bins.end(),
                                         [](const Bin& a, const Bin& b) { return a.count < b.count; });
    if (best->count == 0)
        return QColor();
    return QColor(int(best->r / best->count), int(best->g / best->count), int(best->b / best->count));
}

bool SameBin(QRgb a, QRgb b)
{
    return qRed(a) / 16 == qRed(b) / 16 && qGreen(a) / 16 == qGreen(b) / 16 && qBlue(a) / 16 == qBlue(b) / 16;
}

QColor Average(const std::vector<QRgb>& pixels)
{
    if (pixels.empty())
        return QColor();
    qint64 r = 0, g = 0, b = 0;
    for (const QRgb c : pixels) {
        r += qRed(c);
        g += qGreen(c);
        b += qBlue(c);
    }
    const qint64 n = qint64(pixels.size());
    return QColor(int(r / n), int(g / n), int(b / n));
}

// A pixel of a picture as it shows on an opaque screen.
QRgb Opaque(QRgb premultiplied) { return qUnpremultiply(premultiplied) | 0xff000000u; }

// How much a pixel changed: the largest difference of a colour channel.
int Change(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

// Icons are small pictures mostly on clear ground: line icons, check marks,
// arrows. Larger pictures, filled shapes and backgrounds are not.
constexpr int kIconMin = 8, kIconMax = 48;
constexpr double kIconClearShare = 0.3;

bool LooksLikeIcon(const QImage& image, const QRect& source)
{
    if (!image.hasAlphaChannel())
        return false;
    const QImage part = image.copy(source).convertToFormat(QImage::Format_ARGB32);
    qint64 clear = 0;
    for (int y = 0; y < part.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(part.constScanLine(y));
        for (int x = 0; x < part.width(); ++x)
            clear += qAlpha(line[x]) == 0;
    }
    const qint64 all = qint64(part.width()) * part.height();
    return all > 0 && double(clear) >= kIconClearShare * double(all);
}

class ProbeEngine : public QRasterPaintEngine {
public:
    ProbeEngine(QImage* image, PaintWatch* watch, std::vector<DrawnText>* texts)
        : QRasterPaintEngine(image), m_image(image), m_watch(watch), m_texts(texts)
    {
        for (const char* name : {"check_normal.png", "check_hot.png", "check_selected.png", "check_selectedhot.png"})
            m_switches.push_back(ZResLoader::GetImg(QString::fromLatin1(name)).convertToFormat(QImage::Format_ARGB32));
        m_fixedMarks.push_back(ZResLoader::GetImg(QStringLiteral("check2_disable.png")).convertToFormat(QImage::Format_ARGB32));
        for (const char* name : {"ZVKeyBoardMngPage_Divider"})
            m_dividers.push_back(QColor::fromRgba(ZColorCfg::GetColor(QString::fromLatin1(name))));
    }

    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // Through the public state: the raster state's type is not exported.
        const QPaintEngineState* s = QPaintEngine::state;
        DrawnText t;
        t.text = item.text();
        // Across, the run's advance; up and down, its glyphs' ink.
        const QRectF ink = QFontMetricsF(item.font()).tightBoundingRect(t.text);
        const QRectF local(p.x(), p.y() + ink.top(), item.width(), ink.height());
        t.ink = s->transform().mapRect(local);
        t.clip = clipBoundingRect();
        QColor pen = s->pen().color();
        pen.setAlphaF(pen.alphaF() * s->opacity());
        t.colour = pen;
        Begin(t);
        QRasterPaintEngine::drawTextItem(p, item);
        End(t, !t.text.trimmed().isEmpty());
    }

    void drawStaticTextItem(QStaticTextItem* item) override
    {
        // Runs without their text: counted so the suite can tell none escaped.
        DrawnText t;
        t.text = QStringLiteral("<static text>");
        t.widgetName = Describe(m_watch->current);
        m_texts->push_back(t);
        QRasterPaintEngine::drawStaticTextItem(item);
    }

    // The filled part of a bar that shows a level (a battery's charge),
    // with a margin of what lies around it.
    void fillRect(const QRectF& r, const QColor& colour) override
    {
        DrawnText t;
        // Only the fill itself (its colour at its place), not the bar's background.
        const auto* bar = qobject_cast<ZHProgressBar*>(m_watch->current.data());
        const bool vertical = qobject_cast<ZVProgressBar*>(m_watch->current.data()) != nullptr;
        const QRect fill = !bar ? QRect()
            : vertical ? ZHProgressBar::VFillRect(bar->width(), bar->height(), bar->m_rcInset, bar->GetRange(), bar->GetValue())
                       : ZHProgressBar::HFillRect(bar->width(), bar->height(), bar->m_rcInset, bar->GetRange(), bar->GetValue());
        const bool level = m_depth == 0 && !fill.isEmpty() && r.toAlignedRect() == fill && colour.alpha() > 0
            && colour == ZGDI::RGBColor(bar->GetProgressColor());
        if (level) {
            t.icon = true;
            t.text = QStringLiteral("level bar");
            t.ink = QPaintEngine::state->transform().mapRect(r);
            t.clip = clipBoundingRect();
            t.colour = colour;
            Begin(t, 3);
        }
        DrawnText track;
        const bool part = !level && (SliderTrack(r, colour, track) || Divider(r, colour, track));
        QRasterPaintEngine::fillRect(r, colour);
        if (level)
            End(t, true);
        if (part)
            End(track, true);
    }

    // The frame of a field (an edit or a combo box) or of a button: its
    // border, drawn as one rounded rectangle or as lines; a scroll bar's
    // thumb, which shows that there is more to see.
    void drawRoundedRect(const QRectF& r, qreal xrad, qreal yrad, Qt::SizeMode mode) override
    {
        DrawnText t;
        const QRectF bounds = QPaintEngine::state->transform().mapRect(r);
        const bool frame = FieldFrame(bounds, t) || ScrollThumb(bounds, t);
        QRasterPaintEngine::drawRoundedRect(r, xrad, yrad, mode);
        if (frame)
            End(t, true);
    }
    void drawLines(const QLine* lines, int count) override
    {
        DrawnText t;
        const bool frame = count == 1 && FieldFrame(LineBounds(QLineF(lines[0])), t);
        QRasterPaintEngine::drawLines(lines, count);
        if (frame)
            End(t, true);
    }
    void drawLines(const QLineF* lines, int count) override
    {
        DrawnText t;
        const bool frame = count == 1 && FieldFrame(LineBounds(lines[0]), t);
        QRasterPaintEngine::drawLines(lines, count);
        if (frame)
            End(t, true);
    }

    // The handles of the pressure curve: filled discs the user drags.
    void drawEllipse(const QRectF& r) override
    {
        DrawnText t;
        const bool handle = CurveHandle(QPaintEngine::state->transform().mapRect(r), t);
        ++m_depth;
        QRasterPaintEngine::drawEllipse(r);
        --m_depth;
        if (handle)
            End(t, true);
    }

    // Pictures: the raster engine draws some kinds through others, so only
    // the outermost call of a picture records it.
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr, Qt::ImageConversionFlags flags) override
    {
        DrawnText t;
        const bool icon = BeginIcon(r, image, sr, t);
        t.fixed = icon && OneOf(image, m_fixedMarks);
        const bool knobbed = !icon && m_depth == 1 && SwitchPicture(r, image, t);
        QRasterPaintEngine::drawImage(r, image, sr, flags);
        EndIcon(t, icon || knobbed);
    }
    void drawImage(const QPointF& p, const QImage& image) override
    {
        DrawnText t;
        const bool icon = BeginIcon(QRectF(p, QSizeF(image.size())), image, QRectF(image.rect()), t);
        QRasterPaintEngine::drawImage(p, image);
        EndIcon(t, icon);
    }
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& sr) override
    {
        DrawnText t;
        const bool icon = BeginIcon(r, pixmap, sr, t);
        QRasterPaintEngine::drawPixmap(r, pixmap, sr);
        EndIcon(t, icon);
    }
    void drawPixmap(const QPointF& p, const QPixmap& pixmap) override
    {
        DrawnText t;
        const bool icon = BeginIcon(QRectF(p, QSizeF(pixmap.size())), pixmap, QRectF(pixmap.rect()), t);
        QRasterPaintEngine::drawPixmap(p, pixmap);
        EndIcon(t, icon);
    }

private:
    // Notes the area of a run and its pixels before it is drawn.
    void Begin(DrawnText& t, int margin = 0)
    {
        BeginArea(t, t.ink.toAlignedRect().adjusted(-margin, -margin, margin, margin));
    }
    void BeginArea(DrawnText& t, const QRect& area)
    {
        t.paintTurn = int(m_watch->order.size()) - 1;
        t.widget = m_watch->current;
        t.widgetName = Describe(m_watch->current);
        // A part's surroundings reach past its widget's clip.
        t.after = (t.part ? area : area & t.clip) & m_image->rect();
        if (!t.after.isEmpty())
            t.beforePixels = m_image->copy(t.after);
    }

    // A part of a control that carries what it shows: measured against
    // what lies around it, as a picture is.
    void BeginPart(DrawnText& t, const QString& what, const QRectF& ink, const QRect& area)
    {
        t.icon = true;
        t.part = true;
        t.text = what;
        t.ink = ink;
        t.clip = clipBoundingRect();
        t.colour = QColor(0, 0, 0, int(255 * QPaintEngine::state->opacity()));
        BeginArea(t, area);
    }

    // The track of a slider where its fill does not cover it (the scale
    // still to go), with the rows above and below it.
    bool SliderTrack(const QRectF& r, const QColor& colour, DrawnText& t)
    {
        auto* slider = qobject_cast<ZSliderUI*>(m_watch->current.data());
        if (!slider || m_depth > 0 || colour.alpha() == 0 || colour != slider->m_clrBK
            || slider->m_nType != ZSliderUI::Horizontal)
            return false;
        QRect fill, thumb, track;
        slider->GetThumbRect(fill, thumb, track);
        const qreal from = std::max(r.left(), qreal(fill.right() + 1));
        if (r.right() - from < 4)
            return false;
        const QRectF rest = QPaintEngine::state->transform().mapRect(QRectF(from, r.top(), r.right() - from, r.height()));
        BeginPart(t, QStringLiteral("slider track"), rest, rest.toAlignedRect().adjusted(0, -3, 0, 3));
        return true;
    }

    // A line or rounded rectangle in the border colour of a field, a button
    // or the pressure curve's square.
    bool FieldFrame(const QRectF& bounds, DrawnText& t)
    {
        QWidget* w = m_watch->current.data();
        const auto* skin = dynamic_cast<const sProperty_UI*>(w);
        const bool button = qobject_cast<ZButton*>(w) != nullptr;
        const bool curve = qobject_cast<ZPressureControlUI*>(w) != nullptr;
        if (!skin || m_depth > 0 || skin->m_rcBorder.IsAllZero()
            || !(button || curve || qobject_cast<ZEditUI*>(w) || qobject_cast<ZCombUI*>(w)))
            return false;
        const QPen& pen = QPaintEngine::state->pen();
        const QColor colour = pen.color();
        if (pen.style() == Qt::NoPen || colour.alpha() == 0
            || (colour != skin->m_clrBorder && colour != skin->m_clrHotBorder && colour != skin->m_clrSelectedBorder))
            return false;
        t.buttonFrame = button;
        BeginPart(t,
                  button  ? QStringLiteral("button frame")
                  : curve ? QStringLiteral("curve square edge")
                          : QStringLiteral("field frame"),
                  bounds, bounds.toAlignedRect().adjusted(-3, -3, 3, 3));
        return true;
    }

    // The filled thumb of a skinned scroll bar.
    bool ScrollThumb(const QRectF& bounds, DrawnText& t)
    {
        const QBrush& brush = QPaintEngine::state->brush();
        if (!qobject_cast<ZScrollBarUI*>(m_watch->current.data()) || m_depth > 0
            || QPaintEngine::state->pen().style() != Qt::NoPen || brush.style() != Qt::SolidPattern
            || brush.color().alpha() == 0)
            return false;
        BeginPart(t, QStringLiteral("scroll thumb"), bounds, bounds.toAlignedRect().adjusted(-3, -3, 3, 3));
        return true;
    }

    // A filled disc of the pressure curve's editor: one of its handles.
    bool CurveHandle(const QRectF& bounds, DrawnText& t)
    {
        const QBrush& brush = QPaintEngine::state->brush();
        if (!qobject_cast<ZPressureControlUI*>(m_watch->current.data()) || m_depth > 0
            || brush.style() != Qt::SolidPattern || brush.color().alpha() == 0)
            return false;
        BeginPart(t, QStringLiteral("curve handle"), bounds, bounds.toAlignedRect().adjusted(-3, -3, 3, 3));
        return true;
    }

    // A line of a skin control that parts a page, in a skin colour that is
    // to show.
    bool Divider(const QRectF& r, const QColor& colour, DrawnText& t)
    {
        const QRectF line = QPaintEngine::state->transform().mapRect(r);
        if (m_depth > 0 || !dynamic_cast<const sProperty_UI*>(m_watch->current.data()) || colour.alpha() == 0
            || std::min(line.width(), line.height()) > 2
            || std::find(m_dividers.begin(), m_dividers.end(), colour) == m_dividers.end())
            return false;
        BeginPart(t, QStringLiteral("divider"), line, line.toAlignedRect().adjusted(-3, -3, 3, 3));
        return true;
    }

    // Whether `image` is one of the skin's `pictures`.
    static bool OneOf(const QImage& image, const std::vector<QImage>& pictures)
    {
        if (image.isNull()
            || std::none_of(pictures.begin(), pictures.end(), [&](const QImage& s) { return s.size() == image.size(); }))
            return false;
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        return std::any_of(pictures.begin(), pictures.end(), [&](const QImage& s) { return s == argb; });
    }

    // A switch: an option drawing one of the skin's switch pictures.
    bool SwitchPicture(const QRectF& r, const QImage& image, DrawnText& t)
    {
        if (!qobject_cast<ZOptionUI*>(m_watch->current.data()) || QPaintEngine::state->opacity() <= 0
            || !OneOf(image, m_switches))
            return false;
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        const QRectF target = QPaintEngine::state->transform().mapRect(r);
        BeginPart(t, QStringLiteral("switch"), target, target.toAlignedRect().adjusted(-3, -3, 3, 3));
        t.knobbed = true;
        // The knob: the picture's most common opaque colour after its track's.
        std::vector<QRgb> opaque;
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x)
                if (qAlpha(argb.pixel(x, y)) == 255)
                    opaque.push_back(argb.pixel(x, y));
        const QColor track = DominantOf(opaque);
        opaque.erase(std::remove_if(opaque.begin(), opaque.end(), [&](QRgb c) { return SameBin(c, track.rgb()); }),
                     opaque.end());
        t.within = DominantOf(opaque);
        return true;
    }
    QRectF LineBounds(const QLineF& line) const
    {
        const QLineF mapped = QPaintEngine::state->transform().map(line);
        const qreal half = std::max<qreal>(QPaintEngine::state->pen().widthF(), 1) / 2;
        return QRectF(mapped.p1(), mapped.p2()).normalized().adjusted(-half, -half, half, half);
    }
    void End(DrawnText& t, bool keep)
    {
        if (!t.after.isEmpty())
            t.afterPixels = m_image->copy(t.after);
        if (keep)
            m_texts->push_back(t);
    }

    template <class Picture>
    bool BeginIcon(const QRectF& r, const Picture& picture, const QRectF& sr, DrawnText& t)
    {
        if (m_depth++ > 0)
            return false;
        const QPaintEngineState* s = QPaintEngine::state;
        const QRect target = s->transform().mapRect(r).toAlignedRect();
        if (s->opacity() <= 0 || target.width() < kIconMin || target.height() < kIconMin
            || target.width() > kIconMax || target.height() > kIconMax)
            return false;
        QImage image;
        if constexpr (std::is_same_v<Picture, QPixmap>)
            image = picture.toImage();
        else
            image = picture;
        if (!LooksLikeIcon(image, sr.toAlignedRect() & image.rect()))
            return false;
        t.icon = true;
        t.ink = QRectF(target);
        t.clip = clipBoundingRect();
        t.colour = QColor(0, 0, 0, int(255 * s->opacity()));
        Begin(t);
        t.text = QStringLiteral("icon %1x%2 at %3,%4")
                     .arg(target.width())
                     .arg(target.height())
                     .arg(target.x())
                     .arg(target.y());
        return true;
    }
    void EndIcon(DrawnText& t, bool icon)
    {
        --m_depth;
        if (icon)
            End(t, true);
    }

    QImage* m_image;
    PaintWatch* m_watch;
    std::vector<DrawnText>* m_texts;
    int m_depth = 0;   // pictures being drawn, one inside the other
    std::vector<QImage> m_switches;   // the skin's pictures of a switch
    std::vector<QImage> m_fixedMarks;   // ... of a set mark the user cannot change
    std::vector<QColor> m_dividers;   // the skin's colours of lines that part a page
};

// A picture whose painter records text runs.
class ProbeImage : public QImage {
public:
    ProbeImage(const QSize& size, PaintWatch* watch, std::vector<DrawnText>* texts)
        : QImage(size, QImage::Format_ARGB32_Premultiplied), m_watch(watch), m_texts(texts)
    {
    }
    QPaintEngine* paintEngine() const override
    {
        if (!m_engine)
            m_engine = std::make_unique<ProbeEngine>(const_cast<ProbeImage*>(this), m_watch, m_texts);
        return m_engine.get();
    }

private:
    PaintWatch* m_watch;
    std::vector<DrawnText>* m_texts;
    mutable std::unique_ptr<ProbeEngine> m_engine;
};

// Whether later painting (`changedAt` a point of the run's window) changed
// most of the pixels a run inked, or of its area when it inked none.
template <class Changed>
bool LaterChangedMost(const DrawnText& t, Changed changedAt)
{
    int inked = 0, inkedChanged = 0, all = 0, allChanged = 0;
    for (int y = 0; y < t.after.height(); ++y) {
        const auto* before = reinterpret_cast<const QRgb*>(t.beforePixels.constScanLine(y));
        const auto* after = reinterpret_cast<const QRgb*>(t.afterPixels.constScanLine(y));
        for (int x = 0; x < t.after.width(); ++x) {
            const bool changed = changedAt(t.after.topLeft() + QPoint(x, y), after[x]);
            ++all;
            allChanged += changed;
            if (before[x] != after[x]) {
                ++inked;
                inkedChanged += changed;
            }
        }
    }
    return inked > 0 ? inkedChanged * 2 > inked : allChanged * 3 > all;
}

void Fill(QImage& image, const QImage& under, const QColor& fallback)
{
    image.fill(fallback);
    if (under.isNull())
        return;
    QPainter p(&image);
    p.drawImage(image.rect(), under);
}

} // namespace

double TextProbe::Luminance(const QColor& c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double TextProbe::Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double DrawnText::Contrast() const
{
    return measured ? TextProbe::Contrast(shown, behind) : 1.0;
}

double DrawnText::WithinContrast() const
{
    return measured && within.isValid() ? TextProbe::Contrast(within, knobbed ? shown : behind) : 1.0;
}

bool DrawnText::Covered() const
{
    return hiddenByWindow || underOther || (paintedOver && Contrast() < TextProbe::kGone);
}

bool DrawnText::Clipped(double tolerance) const
{
    return ink.left() < clip.left() - tolerance || ink.top() < clip.top() - tolerance
        || ink.right() > clip.right() + 1 + tolerance || ink.bottom() > clip.bottom() + 1 + tolerance;
}

bool DrawnText::Elided() const
{
    const QChar ellipsis(0x2026);
    if (!text.contains(ellipsis))
        return false;
    const auto* skin = dynamic_cast<const sProperty_UI*>(widget.data());
    return !skin || !skin->m_strText.contains(ellipsis);
}

bool DrawnText::MeantToElide() const
{
    const auto* skin = dynamic_cast<const sProperty_UI*>(widget.data());
    return skin && skin->m_bElideText;
}

QString DrawnText::WholeText() const
{
    const auto* skin = dynamic_cast<const sProperty_UI*>(widget.data());
    return skin ? skin->m_strText : QString();
}

bool DrawnText::PartlyScrolledAway() const
{
    if (!widget)
        return false;
    QRect own(QPoint(), widget->size());
    for (const QWidget* w = widget; w->parentWidget() && !w->isWindow(); w = w->parentWidget()) {
        own.translate(w->pos());
        if (!w->parentWidget()->rect().contains(own))
            return true;
    }
    return false;
}

bool LabelText::Cut() const
{
    // Whitespace and line breaks are the layout's; every other character of
    // the whole text comes in the drawn runs, in order.
    const auto compact = [](const QString& text) {
        QString out;
        for (const QChar c : text)
            if (!c.isSpace())
                out += c;
        return out;
    };
    const QString want = compact(whole), drawn = compact(shown);
    int at = 0;
    for (const QChar c : drawn)
        if (at < want.size() && c == want[at])
            ++at;
    return at < want.size();
}

std::vector<LabelText> TextProbe::Labels(const std::vector<DrawnText>& runs)
{
    std::vector<LabelText> labels;
    for (const DrawnText& t : runs) {
        const auto* skin = dynamic_cast<const sProperty_UI*>(t.widget.data());
        // A text drawn in a clear colour is not shown at all (a name kept for
        // a tool tip).
        if (t.icon || !skin || skin->m_strText.trimmed().isEmpty() || t.colour.alpha() == 0)
            continue;
        auto label = std::find_if(labels.begin(), labels.end(), [&](const LabelText& l) { return l.widget == t.widget; });
        if (label == labels.end()) {
            labels.push_back(LabelText{t.widget, t.widgetName, skin->m_strText, QString(), true});
            label = labels.end() - 1;
        }
        // A run outside its clip shows nothing of its text; one cut at the
        // clip, only what lies within it.
        if (!t.after.isEmpty() && !t.Clipped())
            label->shown += t.text;
        label->covered = label->covered && (t.Covered() || t.PartlyScrolledAway());
    }
    return labels;
}

QImage TextProbe::Render(QWidget& w, const QImage& under, std::vector<DrawnText>& texts)
{
    const QColor window = w.palette().color(QPalette::Window);
    std::vector<QGraphicsEffect*> effects;
    for (QWidget* child : w.findChildren<QWidget*>())
        if (child->isVisible() && child->graphicsEffect() && child->graphicsEffect()->isEnabled())
            effects.push_back(child->graphicsEffect());
    if (w.graphicsEffect() && w.graphicsEffect()->isEnabled())
        effects.push_back(w.graphicsEffect());
    // An opaque window paints its own background; a translucent one only its parts.
    const QWidget::RenderFlags flags = w.isWindow() && !w.testAttribute(Qt::WA_TranslucentBackground)
        ? QWidget::DrawWindowBackground | QWidget::DrawChildren
        : QWidget::RenderFlags(QWidget::DrawChildren);
    // A masked widget renders only its mask, whose corner Qt puts at the
    // target offset: the offset keeps the picture where the widget is.
    const QPoint at = w.mask().isEmpty() ? QPoint() : w.mask().boundingRect().topLeft();
    // The picture as it shows, shadows and other effects included. Effects
    // paint their widget into a picture of their own, which the probe would
    // not see: the probe's pass goes without them.
    QImage shown;
    if (!effects.empty()) {
        shown = QImage(w.size(), QImage::Format_ARGB32_Premultiplied);
        Fill(shown, under, window);
        w.render(&shown, at, QRegion(), flags);
    }
    for (QGraphicsEffect* e : effects)
        e->setEnabled(false);

    PaintWatch watch;
    qApp->installEventFilter(&watch);
    std::vector<DrawnText> runs;
    {
        ProbeImage probe(w.size(), &watch, &runs);
        Fill(probe, under, window);
        w.render(&probe, at, QRegion(), flags);
        // Later painting over most of what a run inked (over its whole area
        // when it inked nothing).
        for (DrawnText& t : runs) {
            if (t.afterPixels.isNull())
                continue;
            t.paintedOver = LaterChangedMost(t, [&](QPoint p, QRgb left) { return probe.pixel(p) != left; });
            // A part partly under what was painted later shows the rest.
            if (t.part) {
                t.stillShown.resize(size_t(t.after.width()) * size_t(t.after.height()));
                for (int y = 0; y < t.after.height(); ++y)
                    for (int x = 0; x < t.after.width(); ++x)
                        t.stillShown[size_t(y) * size_t(t.after.width()) + size_t(x)] =
                            probe.pixel(t.after.topLeft() + QPoint(x, y)) == t.afterPixels.pixel(x, y);
            }
            // What lies over it: a highlight of its own row (painted over
            // its nearest container with it, a selection, say) leaves it to
            // be read; a backdrop over most of the window, or another control
            // (a pop-up, a panel), hides it.
            for (size_t later = size_t(std::max(t.paintTurn + 1, 0)); t.paintedOver && later < watch.order.size();
                 ++later) {
                QWidget* over = watch.order[later];
                if (!over || !t.widget || over == t.widget || over->isAncestorOf(t.widget)
                    || !(over == &w || w.isAncestorOf(over)))
                    continue;
                const QRect area = QRect(over->mapTo(&w, QPoint()), over->size()) & w.rect();
                if (!area.intersects(t.after))
                    continue;
                const auto size = [](const QRect& r) { return qint64(r.width()) * r.height(); };
                if (size(area) * 2 >= size(w.rect())) {
                    t.underOther = true;
                    continue;
                }
                QWidget* common = over->parentWidget();
                while (common && !common->isAncestorOf(t.widget))
                    common = common->parentWidget();
                const QRect row = common ? QRect(common->mapTo(&w, QPoint()), common->size()) & w.rect() : w.rect();
                if (size(area & row) * 10 < size(row) * 9)
                    t.underOther = true;
            }
        }
        if (effects.empty())
            shown = probe.copy();
    }
    qApp->removeEventFilter(&watch);
    for (QGraphicsEffect* e : effects)
        e->setEnabled(true);
    texts.insert(texts.end(), runs.begin(), runs.end());
    return shown;
}

void TextProbe::Measure(std::vector<DrawnText>& runs, const QImage& picture, QPoint at, const QImage& own,
                        const QRegion& opaqueAbove)
{
    for (DrawnText& t : runs) {
        if (t.beforePixels.isNull() || t.afterPixels.isNull())
            continue;
        // What the window showed there against the finished screen: an
        // opaque window over it hides it even where it has the same colour.
        const auto underWindow = [&](QPoint p, QRgb = 0) {
            const QPoint onScreen = p + at;
            return picture.rect().contains(onScreen) && own.rect().contains(p)
                && (opaqueAbove.contains(onScreen) || picture.pixel(onScreen) != own.pixel(p));
        };
        t.hiddenByWindow = LaterChangedMost(t, underWindow);
        // Per pixel of the run that no later window hides: how much drawing
        // it changed the window's picture, and what the screen shows there now.
        std::vector<int> change;
        std::vector<QRgb> now;
        std::vector<QPoint> where;
        int most = 0;
        for (int y = 0; y < t.after.height(); ++y) {
            const auto* before = reinterpret_cast<const QRgb*>(t.beforePixels.constScanLine(y));
            const auto* after = reinterpret_cast<const QRgb*>(t.afterPixels.constScanLine(y));
            for (int x = 0; x < t.after.width(); ++x) {
                const QPoint inWindow = t.after.topLeft() + QPoint(x, y);
                const QPoint onScreen = inWindow + at;
                if (!picture.rect().contains(onScreen) || !own.rect().contains(inWindow) || underWindow(inWindow))
                    continue;
                if (!t.stillShown.empty() && !t.stillShown[size_t(y) * size_t(t.after.width()) + size_t(x)])
                    continue;
                change.push_back(Change(before[x], after[x]));
                now.push_back(Opaque(picture.pixel(onScreen)));
                where.push_back(inWindow);
                most = std::max(most, change.back());
            }
        }
        if (change.empty()) {
            t.measured = t.hiddenByWindow;   // all of it under a window
            continue;
        }
        t.measured = true;
        // The pixels the run left alone show what is behind it; for a
        // control's part, what lies around its bounds.
        std::vector<QRgb> inked, ground;
        const QRect bounds = t.ink.toAlignedRect();
        for (size_t i = 0; i < change.size(); ++i) {
            const bool outside = t.part && !bounds.contains(where[i]);
            if (outside)
                ground.push_back(now[i]);
            else if (most > 0 && change[i] * 20 >= most * 19)
                inked.push_back(now[i]);
            else if (!t.part && change[i] * 10 <= most)
                ground.push_back(now[i]);
        }
        t.behind = DominantOf(ground.empty() ? now : ground);
        if (t.knobbed || t.buttonFrame) {
            // A switch shows its track, its most common colour; a frame
            // holds the button's fill, what the frame left as it was.
            std::vector<QRgb> inside;
            for (size_t i = 0; i < change.size(); ++i)
                if (bounds.contains(where[i]) && (t.knobbed || change[i] == 0))
                    inside.push_back(now[i]);
            if (t.knobbed) {
                t.shown = DominantOf(inside);
                continue;
            }
            t.within = DominantOf(inside);
        }
        if (!t.icon && !t.paintedOver) {
            // A text shows its pen over what is behind it.
            const double a = t.colour.alphaF();
            t.shown = QColor::fromRgbF(t.colour.redF() * a + t.behind.redF() * (1 - a),
                                       t.colour.greenF() * a + t.behind.greenF() * (1 - a),
                                       t.colour.blueF() * a + t.behind.blueF() * (1 - a));
        } else {
            // Pictures, and texts with something laid over them since: the
            // most inked pixels as they show. A run that changed nothing
            // shows nothing.
            t.shown = inked.empty() ? t.behind : Average(inked);
        }
    }
}

QColor TextProbe::Dominant(const QImage& picture, const QRegion& area)
{
    std::vector<QRgb> pixels;
    for (const QRect& r : area & QRegion(picture.rect()))
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                pixels.push_back(Opaque(picture.pixel(x, y)));
    return DominantOf(pixels);
}
