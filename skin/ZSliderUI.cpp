/*
 * Shows a value between a minimum and a maximum as a filled track with a thumb, and lets the user
 * change it. GetThumbRect turns the value into rectangles for both painting and hit testing, while
 * ValueAtPos turns a mouse position back into a value. Dragging starts only on the thumb, but a
 * release sets the value wherever it happens. Painting goes from background to fill, ticks and
 * thumb, with a separate path for a disabled slider that has its own colour.
 */
#include "skin/ZSliderUI.h"

#include "skin/ZGDI.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The slot owns its image: the old one is freed, and the new one belongs to the slider until it is
// replaced or the destructor runs. Setting the same pointer again must not delete it.
void Replace(QImage*& slot, QImage* image)
{
    if (slot == image)
        return;
    delete slot;
    slot = image;
}

} // namespace

ZSliderUI::ZSliderUI(emType type, bool roundValue, QWidget* parent)
    : ZControlUI(parent), m_nType(type), m_bRoundValue(roundValue)
{
    setFocusPolicy(Qt::ClickFocus);
}

ZSliderUI::~ZSliderUI()
{
    delete m_pForeImg;
    delete m_pThumbImg;
    delete m_pThumbHotImg;
}

// Stores before emitting, so a slot that passes the same value back ends at the first test.
void ZSliderUI::SetValue(int value, bool notify)
{
    if (value == m_nValue)
        return;
    m_nValue = Clamp(value);
    if (notify)
        emit ValueChanged(this, m_nValue);
    update();
}

// Looks the slider up by object name among the parent's children at any depth. A null parent or an
// unknown name is ignored.
void ZSliderUI::SafeSetValue(QObject* parent, const QString& name, int value, bool notify)
{
    if (!parent)
        return;
    if (ZSliderUI* slider = parent->findChild<ZSliderUI*>(name))
        slider->SetValue(value, notify);
}

void ZSliderUI::SetForeImage(const QString& prop) { Replace(m_pForeImg, LoadImg(prop, nullptr, nullptr, nullptr)); }
void ZSliderUI::SetForeImage(QImage* image) { Replace(m_pForeImg, image); }
void ZSliderUI::SetThumbImage(const QString& prop) { Replace(m_pThumbImg, LoadImg(prop, nullptr, nullptr, nullptr)); }
void ZSliderUI::SetThumbImage(QImage* image) { Replace(m_pThumbImg, image); }
void ZSliderUI::SetThumbImage_Hot(const QString& prop)
{
    Replace(m_pThumbHotImg, LoadImg(prop, nullptr, nullptr, nullptr));
}
void ZSliderUI::SetThumbImage_Hot(QImage* image) { Replace(m_pThumbHotImg, image); }

// Also writes the clamped value back to m_nValue, so limits changed since the last call take
// effect here, even while painting.
void ZSliderUI::GetThumbRect(QRect& fill, QRect& thumb, QRect& track)
{
    const ZQX::RECT& in = m_rcInset;
    track = QRect(QPoint(in.left, in.top), QPoint(width() - 1 - in.right, height() - 1 - in.bottom));
    fill = track;
    m_nValue = Clamp(m_nValue);
    const int span = m_nMax - m_nMin;
    const int offset = m_nValue - m_nMin;
    QPoint centre;
    if (m_nType == Vertical) {
        // No span (maximum equal to minimum): the thumb stays at the start.
        const int length = span > 0 ? static_cast<int>(static_cast<unsigned>(offset * track.height()) / span) : 0;
        fill.setTop(track.bottom() - length);
        centre = QPoint((track.left() + track.right()) / 2, fill.top());
    } else {
        // Width 200 without insets, range 0..100 and value 50 give length 100: the fill covers x
        // from 0 to 99 and the thumb is centred on 99. At the minimum the fill is empty and the
        // centre lies one pixel left of the track.
        const int length = span > 0 ? offset * track.width() / span : 0;
        fill.setRight(track.left() + length - 1);
        centre = QPoint(fill.right(), (track.top() + track.bottom()) / 2);
    }
    const int tw = m_szThumb.cx;
    const int th = m_szThumb.cy;
    // The corners are inclusive, hence the - 1: a thumb 16 wide centred on 99 covers 91 to 106.
    thumb = QRect(QPoint(centre.x() - tw / 2, centre.y() - th / 2), QPoint(centre.x() + tw / 2 - 1, centre.y() + th / 2 - 1));
}

// Example: x = 75 on a width of 200 without insets is a ratio of 0.375; for 0..10 that is 3.75, so
// 4 with rounding and 3 without. A position inside an inset gives a ratio outside 0..1, which the
// last line brings back to the limits.
int ZSliderUI::ValueAtPos(QPoint pos) const
{
    const ZQX::RECT& in = m_rcInset;
    float ratio = 0;
    if (m_nType == Vertical) {
        const int y = qBound(0, pos.y(), height() - 1);
        const int length = height() - in.top - in.bottom;
        // Counted from the bottom, as the vertical slider grows upwards. A length of zero would
        // divide by zero and yields the minimum instead.
        ratio = length != 0 ? static_cast<float>((height() - 1 - in.bottom) - y) / length : 0.0f;
    } else {
        const int x = qBound(0, pos.x(), width() - 1);
        const int length = width() - in.left - in.right;
        ratio = length != 0 ? static_cast<float>(x - in.left) / length : 0.0f;
    }
    const float f = m_nMin + (m_nMax - m_nMin) * ratio;
    const int v = m_bRoundValue ? static_cast<int>(f + 0.5f) : static_cast<int>(f);
    // qMax keeps the upper bound from falling below the lower one, which qBound requires.
    return qBound(m_nMin, v, qMax(m_nMin, m_nMax));
}

int ZSliderUI::GetSliderValue(QMouseEvent* e) const { return e ? ValueAtPos(e->localPos().toPoint()) : m_nValue; }

void ZSliderUI::mousePressEvent(QMouseEvent* e)
{
    QWidget::mousePressEvent(e);
    setMouseTracking(true);
    QRect fill, thumb, track;
    GetThumbRect(fill, thumb, track);
    // Only remembers whether the thumb was hit; the value does not change before a move or the
    // release.
    m_bDragging = thumb.contains(e->localPos().toPoint());
}

void ZSliderUI::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_bDragging)
        return;
    const int v = GetSliderValue(e);
    if (v == m_nValue)
        return;
    m_nValue = Clamp(v);
    // A silent drag still moves the thumb, but listeners hear of it only on release.
    if (!m_bSilentDrag)
        emit ValueChanged(this, m_nValue);
    update();
}

// Does not ask whether a drag was running, so a click on the track jumps to that position. The
// signal is sent even if the value is unchanged, which makes it the reliable end of a silent drag.
// The drag flag is cleared first, so slots already see the drag as finished.
void ZSliderUI::mouseReleaseEvent(QMouseEvent* e)
{
    QWidget::mouseReleaseEvent(e);
    setMouseTracking(false);
    m_bDragging = false;
    m_nValue = Clamp(GetSliderValue(e));
    update();
    emit ValueChanged(this, m_nValue);
}

// Splits the track into n gaps and gives the leftover pixels to the first ones. A length of 103
// with 10 ticks has step 10 and remainder 3: lines stand at 0, 11, 22, 33, then 43 and on in tens.
void ZSliderUI::DrawTicks(QPainter& painter, const QRect& track, const QRect& fill, QColor colour, QColor rest)
{
    const int n = m_nTicks;
    if (n <= 0)
        return;
    const int length = track.width();
    const int step = length / n;
    int remainder = length % n;
    auto line = [&](int x) {
        // Lines beyond the end of the fill take the second colour.
        const QColor c = x > fill.right() ? rest : colour;
        sProperty_UI::DrawLine(painter, QPoint(x, track.top() - 3), QPoint(x, track.bottom() + 3), c, m_nLineWidth);
    };
    int x = track.left();
    while (x <= track.right()) {
        line(x);
        const int before = x;
        x += step;
        if (remainder > 0) {
            ++x;
            --remainder;
        }
        if (x == before)
            break;  // a track narrower than the tick count
    }
    // The last step lands one pixel past the track, at 103 in the example, so the closing line is
    // drawn at the right edge itself.
    line(track.right());
}

void ZSliderUI::DrawThumb(QPainter& painter, const QRect& thumb)
{
    // Without a hot image the normal one serves for status 1 too. An image wins over the colour,
    // and colour 0 means no thumb is drawn.
    QImage* image = (m_nStatus == 1 && m_pThumbHotImg) ? m_pThumbHotImg : m_pThumbImg;
    if (image) {
        painter.drawImage(QRectF(thumb), *image);
    } else if (m_dwThumbColor != 0) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ZGDI::RGBColor(m_dwThumbColor));
        painter.drawEllipse(thumb);
        painter.restore();
    }
}

// Returns true when it has painted the slider and the caller must stop. False means that the
// slider is enabled or has no disabled colour, and normal painting goes on.
bool ZSliderUI::paintEvent_Disable(QPaintEvent*)
{
    if (isEnabled() || !m_clrDisabledBK.isValid())
        return false;
    QPainter painter(this);
    PaintUI(painter, QRect(0, 0, width(), height()));
    QRect fill, thumb, track;
    GetThumbRect(fill, thumb, track);
    painter.fillRect(fill, m_clrDisabledBK);
    DrawTicks(painter, track, fill, m_clrDisabledBK, m_clrDisabledBK);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_clrDisabledBK);
    painter.drawEllipse(thumb);
    return true;
}

void ZSliderUI::paintEvent(QPaintEvent* e)
{
    {
        // This painter must end with its block: paintEvent_Disable opens its own on the same
        // widget, and Qt allows only one active painter per device.
        QPainter painter(this);
        PaintUI(painter, QRect(0, 0, width(), height()));
    }
    if (paintEvent_Disable(e))
        return;
    QPainter painter(this);
    QRect fill, thumb, track;
    GetThumbRect(fill, thumb, track);
    // A fill image takes precedence over the colour and comes without ticks.
    if (m_pForeImg) {
        if (!m_rcCorner.IsAllZero())
            ZUI::DrawImgWithCorner(painter, fill, m_pForeImg, m_rcCorner);
        else
            painter.drawImage(QRectF(fill), *m_pForeImg);
    } else if (m_clrFore.isValid()) {
        const QColor colour = (m_nStatus == 1 && m_clrHotFore.isValid()) ? m_clrHotFore : m_clrFore;
        painter.fillRect(fill, colour);
        DrawTicks(painter, track, fill, colour, m_clrBK);
    }
    // Drawn last, so the thumb stays above fill and ticks.
    DrawThumb(painter, thumb);
}
