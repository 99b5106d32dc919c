// The screenshot suite's probe: every text and icon is measured where the
// user sees it, against the pixels around it in the finished picture, with
// what was laid over it since.
#include "tests/app/TextProbe.h"
#include "tests/support/WaitUntil.h"

#include "common/res/ZColorCfg.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZSliderUI.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A plain child widget does not paint its Window colour unless autoFillBackground is on. The
// colour may be partly clear, in which case what lies beneath shows through; several cases below
// depend on that.
void Fill(QWidget* w, const QColor& colour)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
}

// WindowText is the palette role a QLabel draws its text with. The parent owns the label, so
// callers may drop the returned pointer.
QLabel* Text(QWidget* parent, const QString& text, const QColor& pen, const QRect& at)
{
    auto* label = new QLabel(text, parent);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, pen);
    label->setPalette(p);
    label->setGeometry(at);
    return label;
}

// A 24 x 24 ring on clear ground.
QLabel* Icon(QWidget* parent, const QColor& ink, const QPoint& at)
{
    // The circle runs from 5 to 19 and the 2 pixel pen adds 1 on each side, so the ink spans 4 to
    // 20 and leaves 4 clear pixels at each edge.
    QPixmap ring(24, 24);
    ring.fill(Qt::transparent);
    QPainter p(&ring);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 2));
    p.drawEllipse(QRectF(5, 5, 14, 14));
    // The painter must let go of the pixmap before the pixmap is handed to the label.
    p.end();
    auto* label = new QLabel(parent);
    label->setPixmap(ring);
    label->setGeometry(QRect(at, QSize(24, 24)));
    return label;
}

// Render comes first because it yields both the runs and the finished picture that Measure then
// needs to judge them.
std::vector<DrawnText> Probe(QWidget& window)
{
    std::vector<DrawnText> runs;
    const QImage shown = TextProbe::Render(window, QImage(), runs);
    TextProbe::Measure(runs, shown, QPoint(), shown);
    return runs;
}

const QColor kPage(Qt::white);
const QColor kInk(0x1e, 0x1e, 0x22);

// A window of one colour with what `build` puts in it, shown and probed.
struct Probed {
    QWidget window;
    std::vector<DrawnText> runs;
    Probed(const std::function<void(QWidget&)>& build, const QColor& ground)
    {
        // The size is part of the cases: the label test below pushes a label past the right edge
        // at 300.
        window.resize(300, 200);
        Fill(&window, ground);
        build(window);
        // Shown only after build has run, since a child added to a window already visible stays
        // hidden until it is shown itself.
        window.show();
        runs = Probe(window);
    }
};

TEST(TextProbe, MeasuresWhatShowsAroundEachTextAndIcon)
{
    // With icon set, the case looks for a run that is not text. With covered set, the contrast
    // bounds are not used.
    struct Case {
        const char* what;
        std::function<void(QWidget&)> build;
        bool icon;
        bool covered;
        double minContrast, maxContrast;
    };
    const Case cases[] = {
        {"dark text on the page", [](QWidget& w) { Text(&w, "Item", kInk, QRect(20, 20, 100, 30)); }, false, false,
         10.0, 100.0},
        // The list is grey and half clear: over the page alone its text would
        // stand out (4:1), over its own shadow it does not.
        {"dark text on a clear grey list over its shadow",
         [](QWidget& w) {
             auto* list = new QWidget(&w);
             list->setGeometry(20, 20, 200, 100);
             // Blended over the white page alone this grey comes to about 126 (90 * 200/255 + 55).
             // The shadow takes on the list's alpha and darkens the page to about 55 first, so the
             // list ends near 82, much closer to the ink.
             Fill(list, QColor(90, 90, 90, 200));
             auto* shadow = new QGraphicsDropShadowEffect(list);
             shadow->setColor(Qt::black);
             shadow->setOffset(0, 0);
             shadow->setBlurRadius(8);
             list->setGraphicsEffect(shadow);
             Text(list, "Item", kInk, QRect(10, 10, 100, 30));
         },
         false, false, 1.0, 3.0},
        // A faint highlight laid over the row: still read, as it shows.
        {"text under its row's highlight",
         [](QWidget& w) {
             auto* row = new QWidget(&w);
             row->setGeometry(20, 20, 200, 40);
             Fill(row, QColor(82, 82, 82));
             Text(row, "Item", kInk, QRect(10, 5, 100, 30));
             // Created after the label, so it is stacked above it. At alpha 51, one fifth, the row
             // goes from 82 to about 106 and the ink's 30 to about 65: both shift, and the text
             // stays readable.
             auto* mark = new QWidget(row);
             mark->setGeometry(row->rect());
             Fill(mark, QColor(204, 204, 204, 51));
         },
         false, false, 1.5, 2.5},
        // Another control over it (a pop-up that lets a little through) hides it.
        {"text under a pop-up laid over it",
         [](QWidget& w) {
             Text(&w, "Item", kInk, QRect(20, 20, 100, 30));
             // Also stacked above the text by being created later. At alpha 220 the page shows as
             // about 240 and the ink as about 209, so a trace remains, yet the run must count as
             // covered.
             auto* popup = new QWidget(&w);
             popup->setGeometry(10, 10, 150, 60);
             Fill(popup, QColor(0xee, 0xee, 0xee, 220));
         },
         false, true, 0.0, 100.0},
        {"a dark ring on the page", [](QWidget& w) { Icon(&w, kInk, QPoint(20, 20)); }, true, false, 10.0, 100.0},
        {"a pale ring on the page", [](QWidget& w) { Icon(&w, QColor(0xdc, 0xdd, 0xe0), QPoint(20, 20)); }, true,
         false, 1.0, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Probed probed(c.build, kPage);
        const DrawnText* run = nullptr;
        for (const DrawnText& t : probed.runs)
            if (t.icon == c.icon && (c.icon || t.text == "Item"))
                run = &t;
        // ASSERT ends the whole test, not just this case, so the cases after a failing one are not
        // run. The pointer is into probed.runs and holds only for this pass of the loop.
        ASSERT_TRUE(run);
        ASSERT_TRUE(run->measured);
        EXPECT_EQ(run->Covered(), c.covered);
        if (c.covered)
            continue;
        // Both bounds matter: the probe must report poor contrast as poor, not merely good
        // contrast as good.
        EXPECT_GE(run->Contrast(), c.minContrast) << run->shown.name().toStdString() << " on "
                                                  << run->behind.name().toStdString();
        EXPECT_LE(run->Contrast(), c.maxContrast) << run->shown.name().toStdString() << " on "
                                                  << run->behind.name().toStdString();
    }
}

// The parts of controls that show something: a slider's track where its
// fill has not reached, a field's frame and a divider in its skin colour,
// each against what lies around it.
TEST(TextProbe, MeasuresThePartsOfControls)
{
    const QColor card(0x48, 0x48, 0x4b);
    // Returns a builder for the case table. The colour is captured by value because the builder
    // runs later, when this call's argument is gone.
    const auto slider = [](QColor track) {
        return [track](QWidget& w) {
            auto* s = new ZSliderUI(ZSliderUI::Horizontal, true, &w);
            s->setGeometry(20, 20, 200, 14);
            s->m_nMin = 0;
            s->m_nMax = 5;
            // One step of five fills only about a fifth of the slider, which leaves plenty of bare
            // track to measure.
            s->SetValue(1, false);
            s->m_clrBK = track;
            s->m_rcBKInset = ZQX::RECT(10, 6, 10, 6);
            s->m_rcInset = ZQX::RECT(8, 6, 8, 6);
            s->m_clrFore = QColor(0xea, 0x4f, 0x17);
        };
    };
    const auto field = [](QColor frame) {
        return [frame](QWidget& w) {
            auto* f = new ZEditUI(&w, QMargins(6, 4, 6, 4));
            f->setGeometry(20, 20, 150, 24);
            f->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
            f->m_clrBorder = frame;
            f->m_szRound = ZQX::SIZE(5, 5);
        };
    };
    // A line in the skin's colour of a divider.
    const auto divider = [](QColor line) {
        return [line](QWidget& w) {
            Json::Value skin(Json::objectValue);
            // Written as eight hex digits with alpha first and padded with zeros: QColor(0x4c,
            // 0x4c, 0x4d) becomes "0xff4c4c4d".
            skin["ZVKeyBoardMngPage_Divider"] = QStringLiteral("0x%1").arg(line.rgba(), 8, 16, QLatin1Char('0')).toStdString();
            // This replaces the colour table shared by the whole program, so the divider's entry
            // and the line drawn below have the same colour. The test puts the old table back when
            // it ends.
            ZColorCfg::Init(skin);
            auto* l = new ZControlUI(&w);
            l->setGeometry(120, 20, 1, 120);
            l->m_clrBK = line;
        };
    };
    // Copied before any builder runs. It is declared ahead of the guard so that it is still alive
    // when the guard reads it, also when an ASSERT leaves the test early.
    const Json::Value skin = ZColorCfg::m_vColorCfg;
    TestHelper::Finally restore([&skin] { ZColorCfg::Init(skin); });
    struct Case {
        const char* what;
        const char* part;
        std::function<void(QWidget&)> build;
        double minContrast, maxContrast;
    };
    const Case cases[] = {
        {"a track of nearly the card's grey", "slider track", slider(QColor(0x4c, 0x4c, 0x4d)), 1.0, 1.2},
        {"a light track", "slider track", slider(QColor(0xa0, 0xa0, 0xa4)), 3.0, 100.0},
        {"a frame of nearly the card's grey", "field frame", field(QColor(0x50, 0x50, 0x52)), 1.0, 1.5},
        {"a white frame", "field frame", field(Qt::white), 3.0, 100.0},
        {"a divider of nearly the card's grey", "divider", divider(QColor(0x4c, 0x4c, 0x4d)), 1.0, 1.2},
        {"a light divider", "divider", divider(QColor(0xa0, 0xa0, 0xa4)), 3.0, 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Probed probed(c.build, card);
        const DrawnText* run = nullptr;
        // Parts of controls are reported as icons whose text begins with the part's name, so a
        // prefix is matched rather than the whole text.
        for (const DrawnText& t : probed.runs)
            if (t.icon && t.text.startsWith(QLatin1String(c.part)))
                run = &t;
        ASSERT_TRUE(run) << c.part;
        ASSERT_TRUE(run->measured);
        EXPECT_FALSE(run->Covered());
        EXPECT_GE(run->Contrast(), c.minContrast) << run->shown.name().toStdString() << " on "
                                                  << run->behind.name().toStdString();
        EXPECT_LE(run->Contrast(), c.maxContrast) << run->shown.name().toStdString() << " on "
                                                  << run->behind.name().toStdString();
    }
}

// Labels cut on purpose, and the same texts with the room they need: a
// label that is cut shows less than its whole text, however it is cut.
TEST(TextProbe, FindsEveryLabelThatDoesNotShowItsWholeText)
{
    const QString answer = QStringLiteral("Could not reach the update server");
    const QString paragraph = QStringLiteral("One line of text, then a second line and a third line of text");
    // Returns a builder that holds its own copies of the text, size and flags. Without wrap or
    // elide the label keeps its default options, apart from the alignment.
    const auto label = [](const QString& text, QSize size, bool wrap, bool elide) {
        return [=](QWidget& w) {
            ZLabelUI* l = ZLabelUI::Create(QStringLiteral("probe"), text, 0xff1e1e22, 4, size.width(), size.height());
            // Create is given no parent, so the label is attached here. This must come before
            // setGeometry, whose position is relative to the parent.
            l->setParent(&w);
            l->setGeometry(QRect(QPoint(20, 20), size));
            l->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignTop);
            if (wrap)
                l->m_TextOption.setWrapMode(QTextOption::WordWrap);
            l->m_bElideText = elide;
        };
    };
    struct Case {
        const char* what;
        std::function<void(QWidget&)> build;
        bool cut;
    };
    const Case cases[] = {
        {"one line with its room", label(answer, {400, 24}, false, false), false},
        {"one line in too little room: elided", label(answer, {165, 24}, false, false), true},
        {"one line meant to shorten, too little room", label(answer, {165, 24}, false, true), true},
        {"wrapped lines with their room", label(paragraph, {160, 120}, true, false), false},
        {"wrapped lines, room for one", label(paragraph, {160, 24}, true, false), true},
        {"placed partly outside the window", [&](QWidget& w) {
             label(answer, {400, 24}, false, false)(w);
             // The label has ample width of its own, but from x = 200 only 100 of its 400 pixels
             // lie inside the 300 wide window. It must count as cut by what shows, not by its own
             // size.
             w.findChild<ZLabelUI*>()->move(200, 20);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Probed probed(c.build, kPage);
        const std::vector<LabelText> labels = TextProbe::Labels(probed.runs);
        // However many runs the text was drawn in, wrapped lines included, they must come back as
        // one label. The check also guards the index below.
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0].Cut(), c.cut) << "shows \"" << labels[0].shown.toStdString() << "\" of \""
                                          << labels[0].whole.toStdString() << "\"";
    }
}

} // namespace
