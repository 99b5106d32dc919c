/*
 * Checks the overlay that labels a device's keys in two layers. The first tests feed the pure
 * geometry functions fixed numbers and need no window or data. The fixture below then loads
 * layouts, models and the picture archive, and builds a fresh overlay to drive through opening,
 * replacing and closing. Opening shows the window at once, but its picture arrives only after the
 * posted relayout is handled, so tests call Deliver() before they look for it.
 */
#include "pages/keys/EKeyValueGeometry.h"
#include "pages/keys/ZShowEKeyValueDlg.h"

#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZDevImgMng.h"
#include "settings/catalog/IDevCfg.h"
#include "settings/catalog/IDevLayout.h"
#include "skin/ZButton.h"
#include "tests/app/PageFixture.h"

#include <QDir>
#include <QFile>

using namespace EKeyValueGeometry;

namespace {

bool Same(const ZQX::RECT& a, const ZQX::RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TEST(EKeyValueGeometry, EdgePointFacingAPoint)
{
    const ZQX::RECT r(100, 50, 200, 90); // centre (150, 70)
    struct Case {
        ZQX::POINT p, expected;
    };
    // Results are the middle of one edge, never the nearest point on the outline. From the centre
    // (150, 70), (160, 20) is off by (10, -50), so the vertical side wins and gives the top middle
    // (150, 50). (190, 110) is off by (40, 40), and that tie goes to the right edge. The centre
    // itself comes back unchanged.
    const Case cases[] = {
        {{150, 0}, {150, 50}},   {{150, 200}, {150, 90}}, {{0, 70}, {100, 70}},  {{300, 70}, {200, 70}},
        {{160, 20}, {150, 50}},  {{300, 100}, {200, 70}}, {{150, 70}, {150, 70}}, {{190, 110}, {200, 70}},
    };
    for (const Case& c : cases) {
        const ZQX::POINT got = GetVPoint(c.p, r);
        EXPECT_EQ(got, c.expected) << c.p.x << "," << c.p.y << " -> " << got.x << "," << got.y;
    }
    EXPECT_EQ(ZShowEKeyValueDlg::GetVPoint({150, 0}, r), ZQX::POINT(150, 50));
}

TEST(EKeyValueGeometry, LabelWidthAndPictureOrigin)
{
    // Text width plus 10, capped at 400: 380 gives 390, 390 just reaches the cap, and 391 stays at
    // 400.
    const std::pair<int, int> widths[] = {{0, 10}, {380, 390}, {390, 400}, {391, 400}, {900, 400}};
    for (const auto& w : widths)
        EXPECT_EQ(LabelWidth(w.first), w.second) << w.first;
    EXPECT_EQ(PictureOrigin(QSize(1000, 600), QSize(800, 500)), ZQX::POINT(100, 50));
    // Half the spare space, with odd remainders rounded down: (1001 - 800) / 2 is 100 and (600 -
    // 501) / 2 is 49. A picture larger than the window gets a negative origin, as the next line
    // shows.
    EXPECT_EQ(PictureOrigin(QSize(1001, 600), QSize(800, 501)), ZQX::POINT(100, 49));
    EXPECT_EQ(PictureOrigin(QSize(300, 200), QSize(800, 500)), ZQX::POINT(-250, -150));
}

TEST(EKeyValueGeometry, LeaderOfAKeyAndADial)
{
    const ZQX::POINT o(100, 50);
    struct Case {
        const char* what;
        ZQX::RECT band;
        ZQX::POINT mid0, mid1;
        bool dial;
        Leader expected;
    };
    const ZQX::RECT key(40, 110, 120, 146); // centre (80, 128)
    // Inputs are relative to the picture and results are shifted by its origin o. In the second
    // case the band starts at 660, so the line ends at 660 + 100 = 760 and the 60 wide box runs on
    // to 820. With the band on the left, the line ends at its right edge, -20 + 100 = 80, and the
    // box reaches back to 20. The box keeps the band's height.
    const Case cases[] = {
        {"key without a view item: all at its centre", key, {80, 128}, {80, 128}, false,
         {{180, 178}, {180, 178}, {180, 178}, {150, 160, 210, 196}}},
        {"label band to the right of the bend", {660, 116, 820, 140}, {124, 128}, {650, 128}, false,
         {{224, 178}, {750, 178}, {760, 178}, {760, 166, 820, 190}}},
        {"label band to the left of the bend", {-180, 58, -20, 82}, {46, 70}, {-10, 70}, false,
         {{146, 120}, {90, 120}, {80, 120}, {20, 108, 80, 132}}},
        {"dial bend above its band: line ends on the band, label 12 px higher", {0, 200, 160, 240}, {80, 300},
         {80, 100}, true, {{180, 350}, {180, 150}, {180, 250}, {150, 238, 210, 278}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Leader l = KeyLeader(o, c.band, c.mid0, c.mid1, 60, c.dial);
        EXPECT_EQ(l.p0, c.expected.p0);
        EXPECT_EQ(l.p1, c.expected.p1);
        EXPECT_EQ(l.end, c.expected.end) << l.end.x << "," << l.end.y;
        EXPECT_TRUE(Same(l.box, c.expected.box))
            << l.box.left << "," << l.box.top << "," << l.box.right << "," << l.box.bottom;
    }
}

// The overlay against the packed device pictures and layouts of the build.
class EKeyValueOverlayTest : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // The layout lists as many dials as the model's capabilities name.
        QFile layouts(QStringLiteral(PELLAN_SOURCE_DIR "/resources/data/TabletLayout.dt"));
        QFile models(QStringLiteral(PELLAN_SOURCE_DIR "/resources/data/TabletCfg.dt"));
        ASSERT_TRUE(layouts.open(QIODevice::ReadOnly) && models.open(QIODevice::ReadOnly));
        IDevLayout::LoadFromMemory(layouts.readAll());
        IDevCfg::LoadFromMemory(models.readAll());
        ZDevImgMng::m_UnZipObj.Close();
        ASSERT_TRUE(
            ZDevImgMng::m_UnZipObj.OpenZip(QStringLiteral(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources/data.rs")));
        // The overlay lives for the process (a hub of an earlier test made one);
        // each test starts with a new one.
        delete ZShowEKeyValueDlg::GetInstance(nullptr);
        m_dlg = ZShowEKeyValueDlg::GetInstance(nullptr);
        // Open() toggles, so a test has to start from a hidden overlay.
        m_dlg->hide();
    }
    void TearDown() override
    {
        // If an assertion stopped SetUp early, m_dlg is still null here and the delete does
        // nothing.
        delete m_dlg;
        ZDevImgMng::m_UnZipObj.Close();
        IDevCfg::LoadFromMemory(QByteArray());
        PageFixture::TearDown();
    }
    void Open(const QString& rd)
    {
        // QRect built from two points includes both corners, so this is 1280 x 800, the size the
        // test expects.
        m_dlg->ShowModal(nullptr, QRect(QPoint(0, 0), QPoint(1279, 799)), rd, QStringLiteral("/Applications/A.app"));
    }

    ZShowEKeyValueDlg* m_dlg = nullptr;
};

TEST_F(EKeyValueOverlayTest, TogglesPerDevice)
{
    Open("PELLAN_V604");
    EXPECT_TRUE(m_dlg->isVisible());
    EXPECT_EQ(m_dlg->size(), QSize(1280, 800));
    EXPECT_FALSE(m_dlg->HasPicture()) << "loaded when the posted relayout comes back";
    Deliver();
    EXPECT_TRUE(m_dlg->HasPicture());

    Open("CUS47_V627");
    EXPECT_TRUE(m_dlg->isVisible()) << "another device replaces the shown one";
    EXPECT_EQ(m_dlg->RDCode(), "CUS47_V627");
    Open("CUS47_V627");
    EXPECT_FALSE(m_dlg->isVisible());

    Open("CUS47_V627");
    ASSERT_TRUE(m_dlg->isVisible());
    sCmdParam none;
    // SendCmd acts before it returns, so the overlay is already hidden without a Deliver().
    ZCmd::SendCmd(ZMsg::DevDisConnected, none);
    EXPECT_FALSE(m_dlg->isVisible());
    Open("CUS47_V627");
    m_dlg->findChild<ZButton*>("ZShowEKeyValueDlg_ButtonUI_Close")->OnClicked();
    EXPECT_FALSE(m_dlg->isVisible());
}

