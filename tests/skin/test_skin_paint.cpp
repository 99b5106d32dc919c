/*
 * Renders skin records into images and reads single pixels back to see which image, colour, border
 * or text was chosen for a state. Paint() calls PaintUI() directly on a record without a widget,
 * while grab() goes through a widget's own painting where the enabled state or a relayout matters.
 * In these tables status 0 is normal, 1 is hot and 2 is disabled. The later tests cover the image
 * and property setters, hot state, container layout and the canvas paint function.
 */
#include "skin/ZContainerUI.h"
#include "skin/ZFontMng.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The format has an alpha channel, as does the canvas in Paint(), so that "nothing painted" can be
// told from black.
QImage Solid(QColor c, int w = 4, int h = 4)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(c);
    return image;
}

// Paints a record into a transparent 40 x 40 image.
QImage Paint(sProperty_UI& ui, int w = 40, int h = 40)
{
    QImage canvas(w, h, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels; without the fill the alpha checks would read
    // garbage.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    ui.PaintUI(painter, QRect(0, 0, w, h));
    return canvas;
}

// Looks for an exact match including alpha. Smoothed glyph edges on a transparent canvas are only
// partly opaque, so a hit needs at least one fully covered pixel.
bool HasColour(const QImage& image, QColor c)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == c)
                return true;
    return false;
}

// Background slots fill the control; state slots only its top-left 20 x 20.
void FillSlots(sProperty_UI& ui, const char* which)
{
    const QString bk = "dest='0,0,0,0'";
    const QString state = "dest='0,0,20,20'";
    // Each letter fills one slot, and its red value from 10 to 90 tells in the result which slot
    // was drawn. Slots without a letter stay empty, which is how the fallbacks are reached.
    for (const char* c = which; *c; ++c) {
        switch (*c) {
        case 'n': ui.SetNormalImage(Solid(QColor(10, 0, 0)), state); break;
        case 'b': ui.SetNormalBKImage(Solid(QColor(20, 0, 0)), bk); break;
        case 'h': ui.SetHotImage(Solid(QColor(30, 0, 0)), state); break;
        case 'k': ui.SetHotBKImage(Solid(QColor(40, 0, 0)), bk); break;
        case 'd': ui.SetDisabledImage(Solid(QColor(50, 0, 0)), state); break;
        case 's': ui.SetSelectedImage(Solid(QColor(60, 0, 0)), state); break;
        case 't': ui.SetSelectedHotImage(Solid(QColor(70, 0, 0)), state); break;
        case 'e': ui.SetExpandImage(Solid(QColor(80, 0, 0)), state); break;
        case 'x': ui.SetExpandHotImage(Solid(QColor(90, 0, 0)), state); break;
        }
    }
}

} // namespace

TEST(SkinPaint, FreshRecordPaintsNothing)
{
    sProperty_UI ui(nullptr);
    const QImage image = Paint(ui);
    // ASSERT stops at the first painted pixel instead of reporting up to 1600 of them.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(image.pixelColor(x, y).alpha(), 0);
}

TEST(SkinPaint, StateImageChoice)
{
    // Red component of the state area (10, 10) and of the background area (30, 30); 0 = nothing.
    struct Case { const char* images; int status; bool selected; bool expanded; int state; int bk; };
    // Selected and hot with "nbkst" gives SelectedHot (70) over HotBK (40). Without 't' the state
    // area falls back to Selected (60), and without 'k' the background falls back to NormalBK
    // (20). Expanded and hot falls back in the same way from ExpandHot (90) to Expand (80).
    const Case cases[] = {
        {"nb", 0, false, false, 10, 20},
        {"nbhk", 1, false, false, 30, 40},
        {"nb", 1, false, false, 10, 20},       // hot without hot images: normal ones
        {"nbs", 1, true, false, 60, 20},       // selected and hot: NormalBK, then Selected
        {"nbks", 1, true, false, 60, 40},      // ... HotBK when present
        {"nbkst", 1, true, false, 70, 40},
        {"nbs", 0, true, false, 60, 0},        // selected, not hot: no background image
        {"nb", 0, true, false, 10, 0},
        {"nb", 2, false, false, 10, 0},        // disabled look without Disabled image: Normal only
        {"nbd", 2, false, false, 50, 0},
        {"nbe", 0, false, true, 80, 20},
        {"nb", 0, false, true, 10, 20},
        {"nbkex", 1, false, true, 90, 40},
        {"nbke", 1, false, true, 80, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.images << " status " << c.status << " sel " << c.selected << " exp "
                                        << c.expanded);
        // A new record for each case, so no image from the previous one remains in a slot.
        sProperty_UI ui(nullptr);
        FillSlots(ui, c.images);
        ui.m_nStatus = c.status;
        ui.m_bSelected = c.selected;
        ui.m_bExpanded = c.expanded;
        const QImage image = Paint(ui);
        // (10, 10) is inside the 20 x 20 state area and shows the state image on top of the
        // background; (30, 30) is outside it and shows the background alone. The alpha test turns
        // an unpainted pixel into 0.
        EXPECT_EQ(image.pixelColor(10, 10).alpha() ? image.pixelColor(10, 10).red() : 0, c.state);
        EXPECT_EQ(image.pixelColor(30, 30).alpha() ? image.pixelColor(30, 30).red() : 0, c.bk);
    }
}

TEST(SkinPaint, DisabledOwnerShowsDisabledImageWhateverTheState)
{
    ZControlUI owner;
    owner.resize(40, 40);
    // The slots are filled on the control directly, since a control is itself a skin record.
    FillSlots(owner, "nbdh");
    owner.setEnabled(false);
    // m_nStatus is not set here: the widget's disabled state alone must select the Disabled image.
    // This needs a real owner, so the control is grabbed instead of calling Paint().
    EXPECT_EQ(owner.grab().toImage().pixelColor(10, 10).red(), 50);
    EXPECT_EQ(owner.grab().toImage().pixelColor(30, 30).alpha(), 0);  // no NormalBK
    owner.setEnabled(true);
    EXPECT_EQ(owner.grab().toImage().pixelColor(10, 10).red(), 10);
}

TEST(SkinPaint, BackgroundColours)
{
    sProperty_UI ui(nullptr);
    ui.m_clrBK = Qt::red;
    ui.m_clrHotBK = Qt::green;
    ui.m_clrSelectedBK = Qt::blue;
    ui.m_clrSelectedHotBK = Qt::yellow;
    struct Case { int status; bool selected; QColor c; };
    // The last row is disabled without selection and shows the plain background colour.
    const Case cases[] = {
        {0, false, Qt::red}, {1, false, Qt::green}, {0, true, Qt::blue}, {1, true, Qt::yellow}, {2, false, Qt::red},
    };
    for (const Case& c : cases) {
        ui.m_nStatus = c.status;
        ui.m_bSelected = c.selected;
        EXPECT_EQ(Paint(ui).pixelColor(20, 20), c.c) << c.status << c.selected;
    }
    // Inset: left and top move in, right and bottom shrink by their absolute values.
    ui.m_nStatus = 0;
    ui.m_bSelected = false;
    // A right inset of -5 counts as 5, so of the 40 columns 5 to 34 are filled. The four checks
    // look at both sides of each edge.
    ui.m_rcBKInset = ZQX::RECT(5, 5, -5, 5);
    const QImage inset = Paint(ui);
    EXPECT_EQ(inset.pixelColor(4, 20).alpha(), 0);
    EXPECT_EQ(inset.pixelColor(5, 20), QColor(Qt::red));
    EXPECT_EQ(inset.pixelColor(34, 20), QColor(Qt::red));
    EXPECT_EQ(inset.pixelColor(35, 20).alpha(), 0);
}

TEST(SkinPaint, RoundedBackground)
{
    sProperty_UI ui(nullptr);
    ui.m_clrBK = Qt::blue;
    // The radius of 8 leaves (1, 1) outside the arc, while (20, 1) lies on the straight part of
    // the upper edge and is filled.
    ui.m_szRound = ZQX::SIZE(8, 8);
    const QImage image = Paint(ui);
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);   // corner cut off
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(20, 1), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(20, 0).alpha(), 0);  // shrunk by one pixel
}

TEST(SkinPaint, BorderColourPrecedence)
{
    struct Case { int status; bool selected; bool hot, sel, normal; QColor expected; };
    const QColor none(0, 0, 0, 0);
    // When selected and hot, the hot border colour wins, then the selected one. Hot alone without
    // a hot colour falls back to the normal colour. The last row has hot and selected colours, but
    // neither state applies and there is no normal colour, so nothing is drawn.
    const Case cases[] = {
        {1, true, true, true, true, Qt::green},
        {1, true, false, true, true, Qt::blue},
        {0, true, true, true, true, Qt::blue},
        {0, false, true, true, true, Qt::red},
        {1, false, false, false, true, Qt::red},
        {0, false, true, true, false, none},
    };
    for (const Case& c : cases) {
        sProperty_UI ui(nullptr);
        ui.m_rcBorder = ZQX::RECT(1, 1, 1, 1);
        // Only the colours the case names are set; the others stay unset, which makes the fallback
        // visible.
        if (c.hot) ui.m_clrHotBorder = Qt::green;
        if (c.sel) ui.m_clrSelectedBorder = Qt::blue;
        if (c.normal) ui.m_clrBorder = Qt::red;
        ui.m_nStatus = c.status;
        ui.m_bSelected = c.selected;
        const QColor at = Paint(ui).pixelColor(1, 20);  // left line at x = 1
        // For "no border" only alpha can be compared. Otherwise rgb() is used, which ignores the
        // alpha of the drawn line.
        if (c.expected.alpha() == 0)
            EXPECT_EQ(at.alpha(), 0);
        else
            EXPECT_EQ(at.rgb(), c.expected.rgb()) << c.status << c.selected;
    }
    sProperty_UI none0(nullptr);
    none0.m_clrBorder = Qt::red;  // widths all zero: no border
    EXPECT_EQ(Paint(none0).pixelColor(1, 20).alpha(), 0);
}

TEST(SkinPaint, TextColourByState)
{
    struct Case { int status; bool selected; QColor expected; };
    // Selection goes before the disabled state: status 2 with selection gives the selected colour,
    // not gray.
    const Case cases[] = {
        {0, false, Qt::black}, {1, false, Qt::red}, {2, false, Qt::gray}, {0, true, Qt::blue},
        {1, true, Qt::green}, {2, true, Qt::blue},
    };
    for (const Case& c : cases) {
        sProperty_UI ui(nullptr);
        ui.m_clrText = Qt::black;
        ui.m_clrHotText = Qt::red;
        ui.m_clrDisabledText = Qt::gray;
        ui.m_clrSelectedText = Qt::blue;
        ui.m_clrSelectedHotText = Qt::green;
        ui.m_nStatus = c.status;
        ui.m_bSelected = c.selected;
        // The chosen colour is checked twice, once as returned and once in the painted pixels, so
        // PaintUI() has to use the same choice.
        EXPECT_EQ(ui.GetPaintTextColor(), c.expected);
        ui.m_nFontID = 59;
        ui.SetText("W");
        EXPECT_TRUE(HasColour(Paint(ui, 80, 60), c.expected)) << c.status << c.selected;
    }
    sProperty_UI unset(nullptr);
    unset.m_clrText = Qt::black;
    unset.m_nStatus = 1;
    EXPECT_EQ(unset.GetPaintTextColor(), QColor(Qt::black));  // unset state colour keeps the base
}

TEST(SkinPaint, TextInsetAndEliding)
{
    sProperty_UI ui(nullptr);
    // With all insets zero the rect comes back unchanged, without the extra pixel taken off below.
    EXPECT_EQ(ui.TextRect(QRect(0, 0, 100, 40)), QRect(0, 0, 100, 40));
    ui.m_rcTextInset = ZQX::RECT(10, 5, 20, 5);
    // QRect corners are inclusive, so the right edge of a width of 100 is 99. Inset and one more
    // pixel are taken off: 99 - 20 - 1 = 78 and 39 - 5 - 1 = 33.
    EXPECT_EQ(ui.TextRect(QRect(0, 0, 100, 40)), QRect(QPoint(10, 5), QPoint(78, 33)));
    ui.m_rcTextInset = ZQX::RECT(0, 0, -20, 0);
    // The right inset counts by its absolute value, so -20 also gives 78. The bottom inset of 0
    // still loses the one pixel: 39 - 1 = 38.
    EXPECT_EQ(ui.TextRect(QRect(0, 0, 100, 40)), QRect(QPoint(0, 0), QPoint(78, 38)));
    ui.m_rcTextInset = ZQX::RECT(0, 0, 200, 0);  // too large: the edge stays
    // An inset of 200 exceeds the width of 100 and is not applied; only the one pixel goes, 99 - 1
    // = 98.
    EXPECT_EQ(ui.TextRect(QRect(0, 0, 100, 40)), QRect(QPoint(0, 0), QPoint(98, 38)));

    // A long text in a rect lower than two lines is drawn elided on one line.
    sProperty_UI text(nullptr);
    text.m_clrText = Qt::black;
    text.m_nFontID = 10;
    // Measured with the same font ID as the record, so that the image is sure to be higher than
    // one line and lower than two.
    const QFontMetrics metrics(*ZFontMng::Font(10));
    text.SetText("a long text that never fits into the narrow rect at all");
    const QImage image = Paint(text, 120, metrics.height() + 4);
    int inked = 0;
    // Counts painted pixels in the last 20 of the 120 columns.
    for (int x = 100; x < 120; ++x)
        for (int y = 0; y < image.height(); ++y)
            inked += image.pixelColor(x, y).alpha() > 0;
    EXPECT_GT(inked, 0);  // the ellipsis reaches the right part, nothing is cut to the left only
}

TEST(SkinPaint, SettersRepaintOnlyNormalSlots)
{
    ZControlUI owner;
    owner.resize(20, 20);
    owner.show();
    // The paints caused by show() are handled before the counter is installed, so it starts from a
    // quiet widget.
    QApplication::processEvents();
    struct Counter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::UpdateRequest || e->type() == QEvent::Paint)
                ++paints;
            // Returning false lets the event go on to the widget; the filter only counts.
            return false;
        }
    } counter;
    owner.installEventFilter(&counter);
    owner.SetHotImage(new QImage(Solid(Qt::red)));
    owner.SetBkColor(Qt::red);
    // A repaint request is only posted, so the events have to be processed before a count of 0
    // means anything.
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    owner.SetNormalImage(new QImage(Solid(Qt::red)));
    QApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
}

TEST(SkinRecord, ImagesFromFilesAndProperties)
{
    sProperty_UI ui(nullptr);
    ui.SetNormalImage(QString("file='/nonexistent.png', dest='1,2,3,4'"));
    // A file that cannot be loaded still leaves an image object, but a null one. The rest of the
    // property string is parsed and the string itself is kept.
    ASSERT_NE(ui.m_NormalImg.m_pImg, nullptr);
    EXPECT_TRUE(ui.m_NormalImg.m_pImg->isNull());
    EXPECT_EQ(ui.m_NormalImg.m_Dest, ZQX::RECT(1, 2, 3, 4));
    EXPECT_EQ(ui.m_strNormalImg, "file='/nonexistent.png', dest='1,2,3,4'");

    QImage big = Solid(Qt::blue, 10, 10);
    big.setPixelColor(6, 6, Qt::red);
    // The source is left, top, right, bottom: 8 - 5 = 3 pixels each way. The red pixel at (6, 6)
    // therefore lands at (1, 1) in the cut-out.
    ui.SetSelectedImage(big, "source='5,5,8,8', corner='1,1,1,1'");
    ASSERT_EQ(ui.m_SelectedImg.m_pImg->size(), QSize(3, 3));
    EXPECT_EQ(ui.m_SelectedImg.m_pImg->pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(ui.m_SelectedImg.m_rcCorner, ZQX::RECT(1, 1, 1, 1));
    QImage* same = ui.m_SelectedImg.m_pImg;
    // Passing the held pointer back must not free it first, or the slot would point to a deleted
    // image.
    ui.SetSelectedImage(same);  // the image it holds stays
    EXPECT_EQ(ui.m_SelectedImg.m_pImg, same);
    // The cast selects the pointer overload, as the setter also takes strings and images. A null
    // pointer empties the slot.
    ui.SetSelectedImage(static_cast<QImage*>(nullptr));
    EXPECT_EQ(ui.m_SelectedImg.m_pImg, nullptr);

    // Looking up a missing key must not add it, which the empty map on the next line confirms.
    EXPECT_TRUE(ui.GetProperty("missing").isNull());
    EXPECT_TRUE(ui.m_mapProperty.empty());
    ui.SetProperty("k", "v");
    ui.SetProperty("k", "w");
    EXPECT_EQ(ui.GetProperty("k"), "w");
    EXPECT_EQ(ui.GetFixedWidth(), 0);
}

TEST(ControlUI, PropertyClassAndHotState)
{
    ZControlUI control;
    EXPECT_EQ(ZControlUI::FromObject(&control), &control);
    EXPECT_EQ(ZControlUI::FromObject(nullptr), nullptr);
    QObject plain;
    // An object that is not a control gives null, just as a null pointer does, so callers can test
    // the result.
    EXPECT_EQ(ZControlUI::FromObject(&plain), nullptr);
    EXPECT_EQ(control.GetClass(), "ZControlUI");

    // Starts from a stale disabled and pressed state: Enter has to set hot and clear the press
    // whatever was there before, and Leave returns to normal.
    control.m_nStatus = 2;
    control.m_bPressed = true;
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&control, &enter);
    EXPECT_EQ(control.m_nStatus, 1);
    EXPECT_FALSE(control.m_bPressed);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&control, &leave);
    EXPECT_EQ(control.m_nStatus, 0);

    control.resize(0, 10);
    control.grab();  // zero width paints nothing and does not fail
}

TEST(ControlUI, UpdateHotStateFromCursor)
{
    ZControlUI control;
    // The control covers 100 to 149 both ways, so the cursor at 125 is inside and at 10 outside.
    control.setGeometry(100, 100, 50, 50);
    control.show();
    QCursor::setPos(125, 125);
    // Some platforms ignore setPos(); the test is then skipped, because the result would depend on
    // where the cursor really is.
    if (QCursor::pos() != QPoint(125, 125))
        GTEST_SKIP() << "the platform does not move the cursor";
    control.UpdateMouseEnterAndLeaveStatus(false);
    EXPECT_EQ(control.m_nStatus, 1);
    QCursor::setPos(10, 10);
    control.UpdateMouseEnterAndLeaveStatus(true);
    EXPECT_EQ(control.m_nStatus, 0);
}

TEST(ContainerUI, FloatPlacement)
{
    // A negative coordinate counts from the far edge: 200 - 20 - 1 - 1 = 178 and 100 - 10 - 1 - 1
    // = 88. Zero and above are used as they are, so (-10, 0) gives 200 - 20 - 10 - 1 = 169 and 0.
    EXPECT_EQ(ZContainerUI::FloatPos(ZQX::POINT(-1, -1), 20, 10, 200, 100), QPoint(178, 88));
    EXPECT_EQ(ZContainerUI::FloatPos(ZQX::POINT(5, 7), 20, 10, 200, 100), QPoint(5, 7));
    EXPECT_EQ(ZContainerUI::FloatPos(ZQX::POINT(-10, 0), 20, 10, 200, 100), QPoint(169, 0));
}

TEST(ContainerUI, ChildDeletedElsewhereLeavesTheList)
{
    // Held by pointer so that the container can be destroyed inside the test, after one child has
    // already gone.
    auto box = std::make_unique<ZContainerUI>();
    auto* kept = new ZControlUI;
    auto* gone = new ZControlUI;
    box->Add(gone);
    box->Add(kept);
    delete gone;   // a pop-up released by its owner while hosted
    // The deleted child was first in the list, so the kept one moves up to index 0.
    ASSERT_EQ(box->GetItemCount(), 1);
    EXPECT_EQ(box->GetItemAt(0), kept);
    box->Relayout();
    box.reset();   // no deleted child is touched on the way out
}

TEST(ContainerUI, RelayoutFillsHidesAndFloats)
{
    ZContainerUI box;
    box.SetInset(ZQX::RECT(-5, 5, 5, -5));
    // Negative insets are stored by their absolute values.
    EXPECT_EQ(box.m_rcInset, ZQX::RECT(5, 5, 5, 5));
    auto* fill = new ZControlUI;
    auto* hidden = new ZControlUI;
    auto* floating = new ZControlUI;
    floating->setMinimumSize(20, 10);
    floating->SetFloat(true);
    floating->m_ptFixedXY = ZQX::POINT(-1, -1);
    box.Add(fill);
    box.Add(hidden);
    box.Add(floating);
    box.Add(nullptr);
    // The null child is ignored.
    EXPECT_EQ(box.GetItemCount(), 3);
    hidden->setVisible(false);
    box.resize(210, 110);
    box.Relayout();
    // The insets of 5 on each side leave 200 x 100 of 210 x 110. The children below are placed
    // relative to this content area, not to the box.
    EXPECT_EQ(box.GetContent()->geometry(), QRect(5, 5, 200, 100));
    EXPECT_EQ(fill->geometry(), QRect(0, 0, 200, 100));
    // A hidden child keeps its index but is shrunk to nothing.
    EXPECT_EQ(hidden->size(), QSize(0, 0));
    // The floating child takes its minimum size, and its place at (-1, -1) follows the rule of
    // FloatPos().
    EXPECT_EQ(floating->geometry(), QRect(178, 88, 20, 10));
    EXPECT_EQ(box.GetItemAt(-1), nullptr);
    EXPECT_EQ(box.GetItemAt(3), nullptr);
    EXPECT_EQ(box.GetItemIndex(floating), 2);
    EXPECT_EQ(box.GetClass(), "ZContainerUI");

    // A child of a hidden window that was asked to be visible keeps its place.
    EXPECT_FALSE(fill->isVisible());
    EXPECT_TRUE(fill->IsInnerVisible());
}

TEST(ContainerUI, ChildChangesRelayoutAtNextPaint)
{
    ZContainerUI box;
    auto* a = new ZControlUI;
    box.Add(a);
    box.resize(100, 50);
    box.show();
    QApplication::processEvents();
    // Painting carries out a pending relayout, so the flag is clear before the child is changed.
    box.grab();
    EXPECT_FALSE(box.m_bNeedRelayout);
    a->setVisible(false);
    EXPECT_TRUE(box.m_bNeedRelayout);
    // Hiding only marks the container; the old size remains until the next paint.
    EXPECT_EQ(a->size(), QSize(100, 50));
    box.grab();  // paints
    EXPECT_FALSE(box.m_bNeedRelayout);
    EXPECT_EQ(a->size(), QSize(0, 0));
    box.Relayout();  // changes made by a relayout mark nothing
    EXPECT_FALSE(box.m_bNeedRelayout);
    box.RemoveAll();
    EXPECT_EQ(box.GetItemCount(), 0);
}

TEST(CanvasUI, PaintFunctionReplacesSkin)
{
    ZCanvasUI canvas;
    canvas.resize(20, 20);
    canvas.m_clrBK = Qt::red;
    EXPECT_EQ(canvas.grab().toImage().pixelColor(10, 10), QColor(Qt::red));
    // Static, so the lambda can write to it without a capture; the colour travels through the data
    // pointer.
    static QRect seen;
    canvas.SetPaintFunc(
        [](ZCanvasUI*, QPainter& painter, const QRect& rect, void* data) {
            seen = rect;
            painter.fillRect(QRect(0, 0, 5, 5), *static_cast<QColor*>(data));
        },
        new QColor(Qt::green));
    const QImage image = canvas.grab().toImage();
    // The test frees the colour itself. The canvas still holds the pointer, so it must not be
    // painted after this.
    delete static_cast<QColor*>(canvas.m_pPaintData);
    EXPECT_EQ(seen, QRect(0, 0, 20, 20));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::green));
    // Outside the small square the red is gone: with a paint function set, the skin background is
    // not drawn.
    EXPECT_NE(image.pixelColor(10, 10), QColor(Qt::red));
    EXPECT_EQ(canvas.GetClass(), "ZCanvasUI");
}
