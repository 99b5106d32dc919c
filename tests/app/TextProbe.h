// Draws widgets into a picture and records every text run painted on the
// way: where its glyphs lie, the clip they were painted under, the pen
// colour, what was behind them and which widget drew them. The readability
// checks of the screenshot suite work on these records.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <vector>

struct DrawnText {
    QString text;              // as drawn (with "…" when it was elided)
    QRectF ink;                // glyph bounds, picture coordinates
    QRect clip;                // bounds of the clip the run was drawn under
    QColor colour;             // pen colour, painter opacity applied to its alpha
    QColor background;         // most common colour under the glyphs before they were drawn
    QPointer<QWidget> widget;  // the widget being painted
    QString widgetName;        // its class and object name, for messages
    QRect after;               // area checked at the end for being painted over
    QImage afterPixels;        // the picture there right after the run
    bool covered = false;      // painted over by something drawn later
    bool beyondScreen = false; // runs past the edge of a window as large as the screen

    // WCAG contrast of the colour (blended over the background) and the background.
    double Contrast() const;
    // The glyphs reach beyond the clip by more than `tolerance` pixels.
    bool Clipped(double tolerance = 1.0) const;
    // Shown with "…" that its widget's own text does not have.
    bool Elided() const;
    // Its widget elides on purpose (a skin control with m_bElideText).
    bool MeantToElide() const;
    // The whole text of its widget (a skin control), empty for others.
    QString WholeText() const;
    // Its widget lies partly outside what its parents show (scrolled away
    // at the edge of a list): cut there on purpose.
    bool PartlyScrolledAway() const;
};

class TextProbe {
public:
    // Draws `w` with its children over `under` (scaled to the widget's size;
    // the window colour when null) and records the texts of the visible runs.
    static QImage Render(QWidget& w, const QImage& under, std::vector<DrawnText>& texts);
    // Relative luminance of an opaque colour (WCAG 2).
    static double Luminance(const QColor& c);
    static double Contrast(const QColor& a, const QColor& b);
};
