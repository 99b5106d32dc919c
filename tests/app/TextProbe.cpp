#include "tests/app/TextProbe.h"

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
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && object->isWidgetType())
            current = static_cast<QWidget*>(object);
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
QColor Dominant(const QImage& image, const QRect& area)
{
    struct Bin { int count = 0; qint64 r = 0, g = 0, b = 0; };
    std::vector<Bin> bins(16 * 16 * 16);
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = line[x];
            Bin& bin = bins[size_t((qRed(c) / 16) << 8 | (qGreen(c) / 16) << 4 | (qBlue(c) / 16))];
            ++bin.count;
            bin.r += qRed(c);
            bin.g += qGreen(c);
            bin.b += qBlue(c);
        }
    }
    const Bin* best = &*std::max_element(bins.begin(), bins.end(),
                                         [](const Bin& a, const Bin& b) { return a.count < b.count; });
    if (best->count == 0)
        return QColor();
    return QColor(int(best->r / best->count), int(best->g / best->count), int(best->b / best->count));
}

class ProbeEngine : public QRasterPaintEngine {
public:
    ProbeEngine(QImage* image, PaintWatch* watch, std::vector<DrawnText>* texts)
        : QRasterPaintEngine(image), m_image(image), m_watch(watch), m_texts(texts)
    {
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
        t.widget = m_watch->current;
        t.widgetName = Describe(m_watch->current);
        t.after = t.ink.toAlignedRect() & t.clip & m_image->rect();
        if (!t.after.isEmpty())
            t.background = Dominant(*m_image, t.after);
        QRasterPaintEngine::drawTextItem(p, item);
        if (!t.after.isEmpty())
            t.afterPixels = m_image->copy(t.after);
        if (!t.text.trimmed().isEmpty())
            m_texts->push_back(t);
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

private:
    QImage* m_image;
    PaintWatch* m_watch;
    std::vector<DrawnText>* m_texts;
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
    const double a = colour.alphaF();
    const QColor shown = QColor::fromRgbF(colour.redF() * a + background.redF() * (1 - a),
                                          colour.greenF() * a + background.greenF() * (1 - a),
                                          colour.blueF() * a + background.blueF() * (1 - a));
    return TextProbe::Contrast(shown, background);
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
    // The picture as it shows, shadows and other effects included. Effects
    // paint their widget into a picture of their own, which the probe would
    // not see: the probe's pass goes without them.
    QImage shown;
    if (!effects.empty()) {
        shown = QImage(w.size(), QImage::Format_ARGB32_Premultiplied);
        Fill(shown, under, window);
        w.render(&shown, QPoint(), QRegion(), flags);
    }
    for (QGraphicsEffect* e : effects)
        e->setEnabled(false);

    PaintWatch watch;
    qApp->installEventFilter(&watch);
    std::vector<DrawnText> runs;
    {
        ProbeImage probe(w.size(), &watch, &runs);
        Fill(probe, under, window);
        w.render(&probe, QPoint(), QRegion(), flags);
        // A run that later painting covered is not shown.
        for (DrawnText& t : runs) {
            if (t.afterPixels.isNull())
                continue;
            int changed = 0;
            for (int y = 0; y < t.after.height(); ++y) {
                const auto* now = reinterpret_cast<const QRgb*>(probe.constScanLine(t.after.top() + y)) + t.after.left();
                const auto* then = reinterpret_cast<const QRgb*>(t.afterPixels.constScanLine(y));
                for (int x = 0; x < t.after.width(); ++x)
                    changed += now[x] != then[x];
            }
            t.covered = changed * 3 > t.after.width() * t.after.height();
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
