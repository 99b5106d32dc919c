#include "skin/ZGDI.h"
#include "skin/ZRing.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Four quarter arcs as every user builds them, turned by 45 degrees.
ZRing QuarterRing()
{
    ZRing ring(ZQX::POINT(100, 100), 80, 30);
    const char* names[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i)
        ring.m_vArcs.push_back(ZRingArc(i * 90, 90, QColor(Qt::gray), names[i]));
    ring.m_bQuadrantText = true;
    ring.Rotate(45);
    return ring;
}

} // namespace

TEST(ZRing, Rotation)
{
    ZRing ring = QuarterRing();
    std::vector<int> starts;
    for (const ZRingArc& arc : ring.m_vArcs)
        starts.push_back(arc.m_nStartAngle);
    EXPECT_EQ(starts, (std::vector<int>{45, 135, 225, 315}));
    ring.Rotate(-90);
    starts.clear();
    for (const ZRingArc& arc : ring.m_vArcs)
        starts.push_back(arc.m_nStartAngle);
    EXPECT_EQ(starts, (std::vector<int>{315, 45, 135, 225}));
    ring.Rotate(0);
    EXPECT_EQ(ring.GetArc(0)->m_nStartAngle, 315);
}

TEST(ZRing, HitTestAtRadiiAndArcBorders)
{
    ZRing ring = QuarterRing();  // a: 45..135 (top), b: left, c: bottom, d: right
    struct Case { ZQX::POINT p; const char* arc; };
    const Case cases[] = {
        {{100, 20}, "a"},     // on the outer radius, straight up
        {{100, 50}, "a"},     // on the inner radius R - W
        {{100, 51}, nullptr}, // one pixel inside the inner radius
        {{100, 19}, nullptr}, // outside
        {{30, 100}, "b"}, {{100, 170}, "c"}, {{170, 100}, "d"},
        {{50, 50}, "a"},      // 135 degrees: the border of a and b goes to the earlier arc
        {{150, 50}, "a"},     // 45 degrees: border of d and a, a comes first
        {{150, 150}, "c"},    // 315: border of c and d
        {{100, 100}, nullptr},
    };
    for (const Case& c : cases) {
        const ZRingArc* hit = ring.HitTest(c.p);
        if (!c.arc)
            EXPECT_EQ(hit, nullptr) << c.p.x << "," << c.p.y;
        else
            EXPECT_TRUE(hit && hit->m_strName == c.arc) << c.p.x << "," << c.p.y;
    }
    EXPECT_TRUE(ring.IsContainPoint(ZQX::POINT(180, 100)));
    EXPECT_FALSE(ring.IsContainPoint(ZQX::POINT(181, 100)));
}

TEST(ZRing, LookupsAndEmptyRing)
{
    ZRing ring = QuarterRing();
    EXPECT_EQ(ring.GetArcCount(), 4);
    EXPECT_EQ(ring.GetArc(-1), nullptr);
    EXPECT_EQ(ring.GetArc(4), nullptr);
    EXPECT_EQ(ring.FindArc("c"), ring.GetArc(2));
    EXPECT_EQ(ring.FindArc("zz"), nullptr);

    ZRing empty;  // no arcs, zero radius and width
    EXPECT_EQ(empty.HitTest(ZQX::POINT(0, 0)), nullptr);
    QImage canvas(10, 10, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    empty.Draw(painter);
}

TEST(ZRing, LabelBoxes)
{
    ZRing ring = QuarterRing();
    // Top arc: anchor at the band's middle (radius 65) moved 10 down; box (2R/3 - 20) wide.
    const ZQX::RECT top = ring.LabelRect(*ring.FindArc("a"), 20);
    EXPECT_EQ(top.right - top.left, 2 * ((2 * 80 / 3 - 20) / 2));
    EXPECT_EQ(top.bottom - top.top, 2 * ((2 * 80 / 4 - 20) / 2));
    EXPECT_EQ(ZGDI::CenterPoint(top), ZQX::POINT(100, 100 - 65 + 10));
    const ZQX::RECT left = ring.LabelRect(*ring.FindArc("b"), 20);
    EXPECT_EQ(ZGDI::CenterPoint(left), ZQX::POINT(100 - 65 + 10, 100));
    ring.m_bQuadrantText = false;
    const ZQX::RECT plain = ring.LabelRect(*ring.FindArc("a"), 20);
    EXPECT_EQ(plain.bottom - plain.top, 20);
}

TEST(ZRing, DrawPassesByState)
{
    ZRing ring = QuarterRing();
    ring.m_clrRing = Qt::black;
    for (ZRingArc& arc : ring.m_vArcs) {
        arc.m_clrBK = Qt::blue;
        arc.m_clrHotBK = Qt::green;
        arc.m_clrAccent = Qt::red;
    }
    ring.FindArc("a")->m_nStatus = 1;
    ring.FindArc("b")->m_bSelected = true;
    ring.FindArc("c")->m_nStatus = 2;  // never drawn
    QImage canvas(200, 200, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        ring.Draw(painter);
    }
    EXPECT_EQ(canvas.pixelColor(100, 40), QColor(Qt::green));   // hot arc, inner part
    EXPECT_EQ(canvas.pixelColor(100, 23), QColor(Qt::red));     // hot accent, outer 10 px
    EXPECT_EQ(canvas.pixelColor(40, 100), QColor(Qt::green));   // selected arc
    EXPECT_EQ(canvas.pixelColor(160, 100), QColor(Qt::blue));   // normal arc
    EXPECT_EQ(canvas.pixelColor(100, 160), QColor(Qt::black));  // status 2: only the band
}
