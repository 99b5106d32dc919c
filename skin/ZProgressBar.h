// Filled bars showing a value within a range, horizontal and vertical.
#pragma once

#include "skin/ZControlUI.h"

class ZHProgressBar : public ZControlUI {
    Q_OBJECT
public:
    explicit ZHProgressBar(QWidget* parent = nullptr);
    ~ZHProgressBar() override;

    void SetRange(unsigned int range);
    // Stores min(value, range) and repaints.
    void SetValue(unsigned int value);
    unsigned int GetRange() const { return m_nRange; }
    unsigned int GetValue() const { return m_nValue; }
    void SetProgressColor(unsigned int colour) { m_dwProgressColor = colour; }
    unsigned int GetProgressColor() const { return m_dwProgressColor; }
    void SetProgressImg(const QString& prop);
    void SetProgressImg(QImage* image);
    QString GetClass() override { return QStringLiteral("ZHProgressBar"); }

    // Filled part of a w x h bar (inclusive rect); empty with a zero range or fill.
    static QRect HFillRect(int w, int h, ZQX::RECT inset, unsigned range, unsigned value);
    static QRect VFillRect(int w, int h, ZQX::RECT inset, unsigned range, unsigned value);

    ZQX::RECT m_rcInset;
    ZQX::RECT m_rcCorner;

protected:
    void paintEvent(QPaintEvent* e) override;
    void DrawFill(QPainter& painter, const QRect& fill);

    unsigned int m_nRange = 10000;
    unsigned int m_nValue = 0;
    unsigned int m_dwProgressColor = 0;
    QImage* m_pProgressImg = nullptr;
};

class ZVProgressBar : public ZHProgressBar {
    Q_OBJECT
public:
    explicit ZVProgressBar(QWidget* parent = nullptr) : ZHProgressBar(parent) {}
    QString GetClass() override { return QStringLiteral("ZVProgressBar"); }

protected:
    void paintEvent(QPaintEvent* e) override;
};
