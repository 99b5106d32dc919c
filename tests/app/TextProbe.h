// Draws widgets into a picture and records every text run, every icon and
// every part of a control that shows something (a level bar's fill, a
// slider's track, a field's or a button's frame, a switch, a curve's handle,
// a divider)
// painted on the way: where it lies, the clip it was painted under, the pen
// colour, the pixels it changed and which widget drew it. Once the windows
// are put together into the picture the user sees, each record is measured
// there: the colour its glyphs show and the colour of what is around them.
// The readability checks of the screenshot suite work on these records.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <vector>

struct DrawnText {
    QString text;              // as drawn (with "…" when it was elided); for an icon or a part, what it is
    bool icon = false;         // a small picture with clear ground (a line icon, a mark), or a control's part
    bool part = false;         // a control's part: measured against what lies around its bounds
    bool knobbed = false;      // a switch's picture: its track, with a knob on it
    bool buttonFrame = false;  // a button's frame: the button may show by its fill instead
    bool fixed = false;        // a set mark the user cannot change: shown also on a control that takes no input
    QRectF ink;                // glyph bounds, window coordinates
    QRect clip;                // bounds of the clip the run was drawn under
    QColor colour;             // pen colour, painter opacity applied to its alpha
    QPointer<QWidget> widget;  // the widget being painted
    QString widgetName;        // its class and object name, for messages
    QRect after;               // area of the run, window coordinates
    QImage beforePixels;       // the window's picture there right before the run
    QImage afterPixels;        // ... and right after it
    int paintTurn = -1;        // how many widgets were painted before its own
    bool paintedOver = false;  // something drawn later in its window changed most of what it inked
    bool underOther = false;   // painted over by a backdrop or another control, not a highlight of its row
    std::vector<char> stillShown; // a part's pixels of `after` that later painting left as they were

    // Set by TextProbe::Measure from the picture the user sees.
    bool measured = false;
    bool hiddenByWindow = false; // a window over it changed most of the area
    QColor shown;                // the glyphs' colour there (the most inked pixels)
    QColor behind;               // the colour around the glyphs there
    QColor within;               // a switch's knob; the fill inside a button's frame

    // WCAG contrast of the shown glyphs and what is behind them.
    double Contrast() const;
    // A switch's knob on its track; a button's fill on what lies around it.
    double WithinContrast() const;
    // Not in view: under a later window, under a backdrop or another control
    // of its own, or painted over so that it no longer stands out at all.
    bool Covered() const;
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

// A skin control's text as its runs drew it in view.
struct LabelText {
    QPointer<QWidget> widget;
    QString widgetName;
    QString whole;   // the control's own text
    QString shown;   // its runs within their clips, one after the other
    bool covered = false;   // every run of it covered or scrolled away
    // Not every character of the whole text is drawn within the control's
    // clip: elided, wrapped into more lines than there is room for, or
    // drawn outside what it shows.
    bool Cut() const;
};

class TextProbe {
public:
    // Draws `w` with its children over `under` (scaled to the widget's size;
    // the window colour when null) and records the texts and icons of the
    // visible runs.
    static QImage Render(QWidget& w, const QImage& under, std::vector<DrawnText>& texts);
    // Measures the runs of a window whose own picture `own` lies at `at` in
    // `picture`, the screen as the user sees it with every window on it;
    // `opaqueAbove`: where opaque windows lie over it, in the picture.
    static void Measure(std::vector<DrawnText>& runs, const QImage& picture, QPoint at, const QImage& own,
                        const QRegion& opaqueAbove = QRegion());
    // The skin controls that drew texts among the runs, with what of their
    // own text they show.
    static std::vector<LabelText> Labels(const std::vector<DrawnText>& runs);
    // The most common colour of the picture within `area`.
    static QColor Dominant(const QImage& picture, const QRegion& area);
    // Relative luminance of an opaque colour (WCAG 2).
    static double Luminance(const QColor& c);
    static double Contrast(const QColor& a, const QColor& b);
    // Below this a run painted over by its own window counts as hidden.
    static constexpr double kGone = 1.5;
};
