/*
 * Checks how a skin property string becomes a file name and rects, how such a rect is placed
 * inside a control, and how an image is cut into nine pieces so its corners keep their size. RECT
 * edges are exclusive while QRect corners are inclusive, so many expected values are one lower
 * than the numbers in the input. The remaining tests run the widget helpers on real widgets, which
 * need a QApplication: lookup, teardown, styling and stacking order. QPointer is used there to see
 * that widgets really were destroyed.
 */
#include "skin/ZUI.h"
#include "skin/sProperty_UI.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using ZQX::RECT;

TEST(PropertyString, Keys)
{
    struct Case { const char* text; QString file; RECT dest, source, corner; };
    // The return value is the file entry, or the whole string without its blanks when no usable
    // file entry is found; the other keys are read in either case. A value whose quotes are
    // missing or unclosed counts as absent, and its rect is zero.
    const Case cases[] = {
        {"file='a.png', source='1,2,3,4', dest='5,6,7,8', corner='9,10,11,12'", "a.png",
         {5, 6, 7, 8}, {1, 2, 3, 4}, {9, 10, 11, 12}},
        {"corner='3,3,3,3' dest='0,0,32,32' file='x/y.png'", "x/y.png", {0, 0, 32, 32}, {}, {3, 3, 3, 3}},
        {"dest='-18,10,-2, 26'", "dest='-18,10,-2,26'", {-18, 10, -2, 26}, {}, {}},  // blanks removed first
        {"file='a b.png'", "ab.png", {}, {}, {}},
        {"source='0,0,10,10'", "source='0,0,10,10'", {}, {0, 0, 10, 10}, {}},  // no file: whole string
        {"plain.png", "plain.png", {}, {}, {}},
        {"file='a.png', dest='1,2,3,4", "a.png", {}, {}, {}},                 // closing quote missing
        {"file=a.png, dest=1,2,3,4", "file=a.png,dest=1,2,3,4", {}, {}, {}},  // quotes missing
        {"file='', dest='1,2,3,4'", "file='',dest='1,2,3,4'", {1, 2, 3, 4}, {}, {}},
        {"File='a.png'", "File='a.png'", {}, {}, {}},                         // keys are case-sensitive
        {"dest='%1,22,%2,42'", "dest='%1,22,%2,42'", {0, 22, 0, 42}, {}, {}}, // unreplaced placeholders read 0
        {"dest='-34,0,-10,21'", "dest='-34,0,-10,21'", {-34, 0, -10, 21}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starting from 9 shows that a rect whose key is absent is reset to zero and not left as
        // the caller had it.
        RECT dest(9, 9, 9, 9), source(9, 9, 9, 9), corner(9, 9, 9, 9);
        EXPECT_EQ(ZUI::ParseStr(c.text, &dest, &source, &corner), c.file);
        EXPECT_EQ(dest, c.dest);
        EXPECT_EQ(source, c.source);
        EXPECT_EQ(corner, c.corner);
    }
    // Any of the three outputs may be null when the caller wants just the file name.
    EXPECT_EQ(ZUI::ParseStr("file='f.png'", nullptr, nullptr, nullptr), "f.png");
}

TEST(PropertyString, Rectangles)
{
    struct Case { const char* text; RECT r; };
    // Three commas are required, otherwise the result is an empty rect. With them, an empty or
    // non-numeric field reads as 0 and a fifth field is ignored.
    const Case cases[] = {
        {"1,2,3,4", {1, 2, 3, 4}}, {"1,2,3", {}}, {"1,2,3,", {1, 2, 3, 0}}, {"1,2,3,4,5", {1, 2, 3, 4}},
        {"-1,-2,-3,-4", {-1, -2, -3, -4}}, {"a,2,b,4", {0, 2, 0, 4}}, {"", {}}, {"7", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZUI::StrToRect(c.text), c.r) << c.text;
}

TEST(ImagePlacement, PositiveZeroAndNegativeEdges)
{
    struct Case { RECT pos; QRect expected; };
    const QRect control(0, 0, 100, 40);  // (0, 0) to (99, 39)
    // A negative edge counts back from the control's last pixel. For -34 and -10 in a control
    // ending at 99, the left is 99 - 34 = 65 and the right is 99 - 10 - 1 = 88, as the right edge
    // is exclusive. A zero right or bottom edge follows the same rule, 99 - 0 - 1 = 98, unless all
    // four are zero, which means the whole control.
    const Case cases[] = {
        {{0, 0, 0, 0}, control},
        {{-34, 0, -10, 21}, QRect(QPoint(65, 0), QPoint(88, 20))},
        {{10, 0, 0, 0}, QRect(QPoint(10, 0), QPoint(98, 38))},  // zero right/bottom end one pixel inside
        {{0, 0, 32, 32}, QRect(QPoint(0, 0), QPoint(31, 31))},
        {{4, 5, 20, 30}, QRect(QPoint(4, 5), QPoint(19, 29))},
        {{-20, -10, 0, 0}, QRect(QPoint(79, 29), QPoint(98, 38))},
        {{0, 0, -1, -1}, QRect(QPoint(0, 0), QPoint(97, 37))},
    };
    for (const Case& c : cases) {
        const sImgPos pos(c.pos);
        EXPECT_EQ(sProperty_UI::GetImgRect(control, pos), c.expected)
            << c.pos.left << "," << c.pos.top << "," << c.pos.right << "," << c.pos.bottom;
    }
    // Placement is relative to the rect's origin.
    EXPECT_EQ(sProperty_UI::GetImgRect(QRect(10, 20, 100, 40), sImgPos(RECT(2, 3, 12, 13))),
              QRect(QPoint(12, 23), QPoint(21, 32)));
}

TEST(NineSlice, Rects)
{
    // The RECT holds margins here, not coordinates: 2 left, 3 top, 4 right, 1 bottom. The pieces
    // come row by row, so 0 is the top left, 4 the centre and 8 the bottom right. The centre spans
    // x from 2 to 10 - 4 - 1 = 5 and y from 3 to 8 - 1 - 1 = 6.
    const QVector<QRect> r = ZUI::GetRects(QRect(0, 0, 10, 8), RECT(2, 3, 4, 1));
    ASSERT_EQ(r.size(), 9);
    EXPECT_EQ(r[0], QRect(QPoint(0, 0), QPoint(1, 2)));
    EXPECT_EQ(r[1], QRect(QPoint(2, 0), QPoint(5, 2)));
    EXPECT_EQ(r[2], QRect(QPoint(6, 0), QPoint(10, 2)));  // one column beyond the rect
    EXPECT_EQ(r[4], QRect(QPoint(2, 3), QPoint(5, 6)));
    EXPECT_EQ(r[8], QRect(QPoint(6, 7), QPoint(10, 7)));
}

// A 6 x 6 image: 2-pixel corners red, edges green, centre blue.
QImage NineColourImage()
{
    QImage image(6, 6, QImage::Format_ARGB32);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool edgeX = x < 2 || x >= 4;
            const bool edgeY = y < 2 || y >= 4;
            image.setPixelColor(x, y, edgeX && edgeY ? Qt::red : (edgeX || edgeY) ? Qt::green : Qt::blue);
        }
    }
    return image;
}

TEST(NineSlice, CornersKeepTheirSize)
{
    QImage image = NineColourImage();
    QImage canvas(40, 30, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        // The far column of the right pieces lies beyond the image and paints nothing.
        ZUI::DrawImgWithCorner(painter, QRect(5, 5, 30, 20), &image, RECT(2, 2, 2, 2));
    }
    struct Probe { int x, y; QColor c; };
    // The target covers x 5 to 34 and y 5 to 24. Its corners stay 2 pixels wide although the image
    // is stretched from 6 to 30, so red ends at 6 and blue starts at 7, and on the right the green
    // edge starts at 33. The white probes lie just outside the target.
    const Probe probes[] = {
        {5, 5, Qt::red}, {6, 6, Qt::red}, {7, 7, Qt::blue}, {20, 5, Qt::green}, {5, 15, Qt::green},
        {20, 15, Qt::blue}, {33, 23, Qt::red}, {34, 24, Qt::red}, {32, 15, Qt::blue}, {33, 15, Qt::green},
        {4, 4, Qt::white}, {20, 25, Qt::white},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(canvas.pixelColor(p.x, p.y), p.c) << p.x << "," << p.y;
    QPainter painter(&canvas);
    ZUI::DrawImgWithCorner(painter, QRect(0, 0, 5, 5), nullptr, RECT());  // no image: nothing
}

TEST(WidgetHelpers, MainWindowAndChildren)
{
    EXPECT_EQ(ZUI::GetMainWindow("NoSuchClass"), nullptr);
    QMainWindow window;
    // The window is found by its class name although it has never been shown.
    EXPECT_EQ(ZUI::GetMainWindow("QMainWindow"), &window);

    QWidget parent;
    QPointer<QWidget> a = new QWidget(&parent);
    QPointer<QWidget> b = new QWidget(a);
    // The last argument decides how far to look: false accepts direct children, true any depth.
    // The same holds for FindChild below.
    EXPECT_TRUE(ZUI::AIsChildOfB(a, &parent, false));
    EXPECT_FALSE(ZUI::AIsChildOfB(b, &parent, false));
    EXPECT_TRUE(ZUI::AIsChildOfB(b, &parent, true));
    EXPECT_FALSE(ZUI::AIsChildOfB(&parent, b, true));
    b->setObjectName("deep");
    EXPECT_EQ(ZUI::FindChild(&parent, "deep", false), nullptr);
    EXPECT_EQ(ZUI::FindChild(&parent, "deep", true), b.data());
    ZUI::ClearSubWidgets(parent);
    // No event loop has run since the call, so a deferred deletion would leave these pointers set;
    // the widgets must be gone at once.
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
}

TEST(WidgetHelpers, BackgroundShadowAndLayouts)
{
    QWidget w;
    ZUI::SetWidgetBackColor(&w, QColor(1, 2, 3));
    EXPECT_TRUE(w.autoFillBackground());
    // The inactive colour group is read on purpose: setting the active group alone would let the
    // colour change when the window loses focus.
    EXPECT_EQ(w.palette().color(QPalette::Inactive, QPalette::Window), QColor(1, 2, 3));
    ZUI::SetShadowEffect(&w, 0x00102030u);
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(w.graphicsEffect());
    ASSERT_NE(shadow, nullptr);
    // The colour was passed with a zero alpha byte, yet the shadow is opaque, so the argument is
    // plain RGB.
    EXPECT_EQ(shadow->color(), QColor(0x10, 0x20, 0x30, 255));
    EXPECT_EQ(shadow->blurRadius(), 20);
    EXPECT_EQ(shadow->offset(), QPointF(0, 0));

    auto* layout = new QVBoxLayout(&w);
    auto* inner = new QVBoxLayout;
    layout->addLayout(inner);
    // The item is created without a parent; adding it to a layout installed on w makes it a child
    // of w.
    QPointer<QWidget> item = new QWidget;
    item->setObjectName("item");
    inner->addWidget(item);
    EXPECT_EQ(ZUI::FindChild(layout, "item", true), item.data());
    // Clearing reaches into nested layouts: the item sits in the inner one and is destroyed too.
    ZUI::ClearLayout(layout);
    EXPECT_EQ(layout->count(), 0);
    EXPECT_TRUE(item.isNull());
}

TEST(WidgetHelpers, FileSizeText)
{
    // Units change at multiples of 1024, and from K upwards two decimals are shown: 1536 / 1024 =
    // 1.50.
    EXPECT_EQ(ZUI::FileSizeToString(1023), "1023B");
    EXPECT_EQ(ZUI::FileSizeToString(1536), "1.50K");
    EXPECT_EQ(ZUI::FileSizeToString(3 * 1024 * 1024), "3.00M");
}

// A widget outside another is painted over it when its branch is stacked
// above the other's under their nearest common parent (made later, or
// raised); never an ancestor, nor one of another window.
TEST(WidgetHelpers, PaintedOverFollowsTheStackingOfTheBranches)
{
    QWidget window;
    auto* page = new QWidget(&window);
    auto* key = new QWidget(page);
    auto* editor = new QWidget(&window);   // made after the page
    auto* field = new QWidget(editor);
    QWidget other;
    EXPECT_TRUE(ZUI::IsPaintedOver(editor, page));
    // The two widgets share no direct parent, so the comparison is between their branches under
    // the window, editor and page.
    EXPECT_TRUE(ZUI::IsPaintedOver(field, key));
    EXPECT_FALSE(ZUI::IsPaintedOver(page, editor));
    EXPECT_FALSE(ZUI::IsPaintedOver(page, key)) << "an ancestor";
    EXPECT_FALSE(ZUI::IsPaintedOver(&other, page)) << "another window";
    // Raising moves the page to the top of its siblings, which reverses the answer for the widgets
    // inside both branches.
    page->raise();
    EXPECT_FALSE(ZUI::IsPaintedOver(field, key));
    EXPECT_TRUE(ZUI::IsPaintedOver(key, field));
}
