/*
 * Checks the shared font table and the decorations that are painted onto a control. A decoration
 * holds either an image or an icon, takes ownership of it, and computes its place from the
 * control's rect at paint time. A decoration set in turn owns its items, which is why these tests
 * create items with new and do not delete them.
 */
#include "skin/ZFontMng.h"
#include "skin/ZUIImg.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ZFontMng, IdsAndFallback)
{
    struct Case { int id; int pixels; bool bold; };
    // Ids 0 to 29 are regular fonts of 10 to 39 pixels, and 30 to 59 repeat those sizes in bold,
    // so 42 is the bold form of 12 at 22 pixels. An id outside this range falls back to id 4.
    const Case cases[] = {
        {0, 10, false}, {4, 14, false}, {29, 39, false}, {30, 10, true}, {31, 11, true}, {59, 39, true},
        {60, 14, false}, {-1, 14, false}, {1000, 14, false},
    };
    for (const Case& c : cases) {
        const QFont* f = ZFontMng::Font(c.id);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->pixelSize(), c.pixels) << c.id;
        EXPECT_EQ(f->bold(), c.bold) << c.id;
        EXPECT_FALSE(f->italic());
        EXPECT_EQ(f->family(), "Microsoft YaHei");
    }
    EXPECT_EQ(ZFontMng::Font(60), ZFontMng::Font(4));
    EXPECT_EQ(ZFontMng::Font(-1), ZFontMng::Font(4));
    // The same id gives the same pointer, so these fonts are shared and must not be deleted;
    // CreateQFont below hands out a font the caller owns.
    EXPECT_EQ(ZFontMng::Font(12), ZFontMng::Font(12));
    EXPECT_NE(ZFontMng::Font(12), ZFontMng::Font(42));
    std::unique_ptr<QFont> own(ZFontMng::CreateQFont("Sans", 17, QFont::Bold, true));
    EXPECT_EQ(own->pixelSize(), 17);
    EXPECT_TRUE(own->italic());
}

TEST(Decoration, Placement)
{
    struct Case { QRect pos; QRect expected; };
    const QRect control(QPoint(0, 0), QPoint(99, 39));
    // A negative x measures from the right end: 99 - 20 - 16 = 63 for a 16-pixel width. A zero
    // size stretches to the control's end. With both, the width is 100 - 10 = 90 and x is 99 - 10
    // - 90 = -1, one pixel outside the control.
    const Case cases[] = {
        {QRect(), control},                                                   // default null rect
        {QRect(-20, 4, 16, 16), QRect(QPoint(63, 4), QPoint(78, 19))},
        {QRect(10, 5, 16, 16), QRect(QPoint(10, 5), QPoint(25, 20))},
        {QRect(0, 0, 16, 16), QRect(QPoint(0, 0), QPoint(15, 15))},
        {QRect(QPoint(10, 0), QPoint(9, -1)), QRect(QPoint(10, 0), QPoint(99, 39))},  // zero size stretches
        {QRect(QPoint(-10, -5), QPoint(-11, -6)), QRect(QPoint(-1, -1), QPoint(88, 33))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZUIImg::PlaceRect(c.pos, control), c.expected) << c.pos.x() << "," << c.pos.y();
}

TEST(Decoration, ImageOrIconAndPaint)
{
    ZUIImg item;
    auto* image = new QImage(2, 2, QImage::Format_ARGB32);
    image->fill(Qt::red);
    item.SetImg(image, QRect(-20, 4, 16, 16), ZQX::RECT());
    item.SetIcon(new QIcon, QRect(), ZQX::RECT());
    EXPECT_EQ(item.m_pImg, nullptr);
    ASSERT_NE(item.m_pIcon, nullptr);
    auto* red = new QImage(2, 2, QImage::Format_ARGB32);
    red->fill(Qt::red);
    item.SetImg(red, QRect(-20, 4, 16, 16), ZQX::RECT());
    EXPECT_EQ(item.m_pIcon, nullptr);
    // Replacing an image with itself must not free it first; the painting below still reads it.
    item.SetImg(red, QRect(-20, 4, 16, 16), ZQX::RECT());  // the image it holds stays
    EXPECT_EQ(item.m_pImg, red);

    QImage canvas(100, 40, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        item.PaintImg(painter, QRect(0, 0, 100, 40));
    }
    EXPECT_EQ(canvas.pixelColor(63, 4), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(78, 19), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(62, 4), QColor(Qt::white));
    EXPECT_EQ(canvas.pixelColor(79, 20), QColor(Qt::white));
}

TEST(Decoration, LoadFromFileCutsSource)
{
    QTemporaryDir dir;
    QImage file(8, 4, QImage::Format_ARGB32);
    file.fill(Qt::blue);
    file.setPixelColor(5, 1, Qt::red);
    ASSERT_TRUE(file.save(dir.filePath("pic.png")));
    ZUIImg item(QString("file='%1', source='4,0,8,4', dest='1,1,1,1'").arg(dir.filePath("pic.png")), QRect(),
                ZQX::RECT());
    ASSERT_NE(item.m_pImg, nullptr);
    // The source rect keeps columns 4 to 7, so the red pixel at (5, 1) in the file ends up at (1,
    // 1).
    EXPECT_EQ(item.m_pImg->size(), QSize(4, 4));
    EXPECT_EQ(item.m_pImg->pixelColor(1, 1), QColor(Qt::red));
    EXPECT_EQ(item.m_rcPos, QRect());  // the string's dest is not used
    ZUIImg missing("file='/nonexistent.png'", QRect(), ZQX::RECT());
    // A file that can't be loaded still leaves an image object, but a null one, so testing the
    // pointer alone does not reveal the failure.
    ASSERT_NE(missing.m_pImg, nullptr);
    EXPECT_TRUE(missing.m_pImg->isNull());
}

TEST(DecorationSet, NamesOrderAndRemoval)
{
    ZUIImgSet set;
    ZUIImg* a = new ZUIImg;
    ZUIImg* b = new ZUIImg;
    ZUIImg* c = new ZUIImg;
    set.AddItem(a, "x");
    set.AddItem(b, "y");
    set.AddItem(c, "x");
    EXPECT_EQ(b->m_strName, "y");
    // Names need not be unique; matches come back in the order they were added.
    EXPECT_EQ(set.FindItem("x"), (std::vector<ZUIImg*>{a, c}));
    EXPECT_TRUE(set.FindItem("z").empty());
    // From here on a and c dangle, and b is the one item still usable.
    set.RemovItem("x");  // destroys a and c (checked by the leak sanitizer)
    EXPECT_EQ(set.Items(), (std::vector<ZUIImg*>{b}));
    set.AddItem(new ZUIImg, "w");
    set.RemovAll();
    EXPECT_TRUE(set.Items().empty());
}
