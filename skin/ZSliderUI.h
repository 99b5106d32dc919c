// Track with a draggable thumb; values from mouse positions are rounded or truncated.
#pragma once

#include "skin/ZControlUI.h"

// Maps an integer between m_nMin and m_nMax to a thumb on a track, and mouse positions back to an
// integer. GetThumbRect goes from the value to rectangles, while ValueAtPos and GetSliderValue go
// the other way. The limits and the value are public fields, so code that writes them directly
// bypasses both Clamp and the ValueChanged signal that SetValue can emit.
class ZSliderUI : public ZControlUI {
    Q_OBJECT
public:
    enum emType { Horizontal = 1, Vertical = 2 };

    ZSliderUI(emType type, bool roundValue, QWidget* parent = nullptr);
    ~ZSliderUI() override;

    // Clamped to [m_nMin, m_nMax]; emits when notify is set.
    void SetValue(int value, bool notify);
    int GetValue() const { return m_nValue; }
    static void SafeSetValue(QObject* parent, const QString& name, int value, bool notify);
    void SetForeImage(const QString& prop);
    void SetForeImage(QImage* image);
    void SetThumbImage(const QString& prop);
    void SetThumbImage(QImage* image);
    void SetThumbImage_Hot(const QString& prop);
    void SetThumbImage_Hot(QImage* image);
    void SetLineWidth(int width) { m_nLineWidth = width; }
    // Fill, thumb and track rectangles; brings m_nValue into range.
    void GetThumbRect(QRect& fill, QRect& thumb, QRect& track);
    int GetSliderValue(QMouseEvent* e) const;
    // The value a local position stands for.
    int ValueAtPos(QPoint pos) const;
    bool paintEvent_Disable(QPaintEvent* e);
    QString GetClass() override { return QStringLiteral("ZSliderUI"); }

    bool m_bSilentDrag = false;
    ZQX::RECT m_rcInset;
    ZQX::RECT m_rcCorner;
    emType m_nType = Horizontal;
    QColor m_clrFore{Qt::transparent};
    QColor m_clrHotFore{Qt::transparent};
    QImage* m_pForeImg = nullptr;
    unsigned int m_dwThumbColor = 0;
    QImage* m_pThumbImg = nullptr;
    QImage* m_pThumbHotImg = nullptr;
    ZQX::SIZE m_szThumb{10, 10};
    int m_nMax = 100;
    int m_nMin = 0;
    // The default lies below the default range of 0 to 100; Clamp turns it into 0.
    int m_nValue = -1;
    int m_nTicks = 0;
    int m_nLineWidth = 2;
    bool m_bDragging = false;
    bool m_bRoundValue = false;

signals:
    void ValueChanged(ZSliderUI* slider, int value);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // With limits 0 and 100, 130 gives 100 and -5 gives 0. If the limits are reversed, m_nMin wins
    // for every input: m_nMin = 0 and m_nMax = -1 turn both 5 and -3 into 0.
    int Clamp(int v) const { return v > m_nMax ? (m_nMax < m_nMin ? m_nMin : m_nMax) : (v < m_nMin ? m_nMin : v); }
    void DrawTicks(QPainter& painter, const QRect& track, const QRect& fill, QColor colour, QColor rest);
    void DrawThumb(QPainter& painter, const QRect& thumb);
};
