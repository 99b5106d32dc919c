/*
 * Exercises the device list page against made-up sets of connected devices. A test connects its
 * devices first, then builds a shown page that has already been sent the list update command, and
 * reads the result from child widgets found by object name. Cards, the scroll toggle and the count
 * label are checked this way, as are the message a click posts and the hover colour. Language,
 * dictionary and device set are shared state, so the tests that vary them set them before each
 * page is built.
 */
#include "tests/app/PageFixture.h"

#include "app/ZDevListPage.h"
#include "common/text/ZTextConvert.h"
#include "skin/ZButton.h"
#include "skin/ZImgView.h"
#include "skin/ZScrollBarUI.h"

#include <QTest>

namespace {

class DevListPage : public PageFixture {
protected:
    void ConnectCount(int n)
    {
        std::vector<std::pair<QString, QString>> devs;
        // Types alternate from CUS_A: n = 3 gives uuid-0 CUS_A, uuid-1 CUS_B, uuid-2 CUS_A. Later
        // tests rely on these pairs.
        for (int i = 0; i < n; ++i)
            devs.push_back({QStringLiteral("uuid-%1").arg(i), i % 2 ? QStringLiteral("CUS_B") : QStringLiteral("CUS_A")});
        if (n > 0)
            Connect(devs);
    }

    std::unique_ptr<ZDevListPage> Page()
    {
        auto page = std::make_unique<ZDevListPage>();
        page->resize(1000, 642);
        // Qt reports a child of a hidden parent as not visible, so the isVisible() checks need the
        // page shown.
        page->show();
        sCmdParam none;
        page->OnCmd(QStringLiteral("UpDateDevList"), none);
        Deliver();
        return page;
    }

    static QList<ZButton*> Cards(ZDevListPage& page)
    {
        return page.m_pDevList->findChildren<ZButton*>(QStringLiteral("ZDevListPage_ZButtonUI_DevCell"));
    }
    static ZOptionUI* Toggle(ZDevListPage& page)
    {
        return page.findChild<ZOptionUI*>(QStringLiteral("ZDevListPage_ZOptionUI_DevScroll"));
    }
    static ZLabelUI* Count(ZDevListPage& page)
    {
        return page.findChild<ZLabelUI*>(QStringLiteral("ZDevListPage_ZLableUI_DevCnt"));
    }
};

TEST_F(DevListPage, CardsPagingAndCountFollowTheDeviceSet)
{
    for (int n : {0, 1, 3, 4, 7}) {
        SCOPED_TRACE(n);
        // Each round numbers its devices from uuid-0 again, so the previous round's set has to go
        // first.
        DevInterface::Clear();
        ConnectCount(n);
        auto page = Page();
        const QList<ZButton*> cards = Cards(*page);
        ASSERT_EQ(cards.size(), n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(cards[i]->m_strUserData, QStringLiteral("uuid-%1").arg(i));
        // The toggle and the count exist for every n and are only hidden below four devices: 3
        // hides them, 4 shows them.
        EXPECT_EQ(Toggle(*page)->isVisible(), n >= 4);
        EXPECT_EQ(Count(*page)->isVisible(), n >= 4);
        EXPECT_FALSE(page->m_pRecommendList->isVisible());
        EXPECT_EQ(page->m_pRecommendList->findChildren<ZImgView*>().size(), 3);
        if (n >= 4) {
            EXPECT_EQ(Count(*page)->m_strText, QStringLiteral("(共%1台)").arg(n));
        }
    }
}

TEST_F(DevListPage, ToggleScrollsTheRowAndAListUpdateResetsIt)
{
    ConnectCount(7);
    auto page = Page();
    ZOptionUI* toggle = Toggle(*page);
    // Kept to show that the update resets the position on the same scroll bar object instead of
    // replacing it.
    ZScrollBarUI* bar = page->m_pDevList->m_pHScrollBar;
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle->IsSelected());
    EXPECT_EQ(page->m_pDevList->HScrollPos(), 626);

    sCmdParam none;
    page->OnCmd(QStringLiteral("UpDateDevList"), none);
    EXPECT_FALSE(toggle->IsSelected());
    EXPECT_EQ(page->m_pDevList->HScrollPos(), 0);
    EXPECT_EQ(bar, page->m_pDevList->m_pHScrollBar);
}

TEST_F(DevListPage, CountTextTakesTheNumberInEitherPlaceholder)
{
    ConnectCount(5);
    // Both values are static and outlive the test, so they are put back at the end. The checks in
    // between are EXPECT, which does not return early on failure.
    const Json::Value dictBefore = ZTextConvert::m_vParam;
    const QString langBefore = ZTextConvert::GetCurLangName();
    // EN writes the placeholder as "s%" and JP as "%s"; five devices must give "5 devices" and
    // "全5台". KO has no entry, so the key itself serves as the text. The brackets come from the
    // page.
    Json::Reader().parse(R"({"共%s台":{"EN":"s% devices","JP":"全%s台"}})", ZTextConvert::m_vParam);
    struct Case { const char* lang; const char* text; };
    for (const Case& c : {Case{"EN", "(5 devices)"}, Case{"JP", "(全5台)"}, Case{"KO", "(共5台)"}}) {
        SCOPED_TRACE(c.lang);
        ZTextConvert::SetCurLangName(QString::fromLatin1(c.lang));
        auto page = Page();
        EXPECT_EQ(Count(*page)->m_strText, QString::fromUtf8(c.text));
    }
    ZTextConvert::m_vParam = dictBefore;
    ZTextConvert::SetCurLangName(langBefore);
}

TEST_F(DevListPage, EveryClickOnACardPostsSwitchDevWithItsUuid)
{
    ConnectCount(3);
    auto page = Page();
    BusLog bus;
    ZButton* second = Cards(*page).at(1);
    const QPoint onPicture(139, 80);   // over the picture, which lets clicks through
    // mouseClick sends its events straight to the given widget, so this hit test is what shows
    // that a real click at the point would reach the card.
    QWidget* under = second->parentWidget()->childAt(second->mapToParent(onPicture));
    EXPECT_EQ(under, second);
    QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, onPicture);
    QTest::mouseClick(second, Qt::LeftButton, Qt::NoModifier, onPicture);
    Deliver();
    ASSERT_EQ(bus.Count(QStringLiteral("SwitchDev")), 2);
    EXPECT_EQ(bus.Last(QStringLiteral("SwitchDev"))->param.vParam["UUID"].asString(), "uuid-1");
}

TEST_F(DevListPage, CardNameFallsBackToTheDeviceType)
{
    ConnectCount(1);
    auto page = Page();
    auto* name = page->m_pDevList->findChild<ZLabelUI*>(QStringLiteral("ZDevListPage_DevName"));
    ASSERT_NE(name, nullptr);
    sTabletInfo info;
    ASSERT_TRUE(DevInterface::GetDevInfo(QStringLiteral("uuid-0"), info));
    // The fallback is only exercised while the product name is empty.
    ASSERT_TRUE(info.GetProductName().isEmpty());
    EXPECT_EQ(name->m_strText, QStringLiteral("CUS_A"));
}

TEST_F(DevListPage, CardHoverColourFollowsTheSkin)
{
    ConnectCount(1);
    struct Case { int skin; QColor hot; };
    // Skin 7 expects the same colour as skin 1, so only skin 0 gets the dark tint here.
    for (const Case& c : {Case{0, QColor(0, 0, 0, 20)}, Case{1, QColor(255, 255, 255, 50)},
                          Case{7, QColor(255, 255, 255, 50)}}) {
        SCOPED_TRACE(c.skin);
        UseSkin(c.skin);
        auto page = Page();
        EXPECT_EQ(Cards(*page).at(0)->m_clrHotBK, c.hot);
    }
}

} // namespace
