// Feature guide page and its overlay form: topics, Next and Finish, the close
// messages and the sizes of their labels and buttons.
#include "tests/pages/services/SettingsPageFixture.h"

#include "pages/services/AppSettingPage.h"
#include "pages/services/GuideTopics.h"
#include "pages/services/ZGuidPage.h"
#include "skin/ZBoxUI.h"

#include <QLabel>
#include <QMovie>
#include <functional>

namespace {

// In the order Next walks through them. The strings are also the object names of the list entries,
// so Current() and the clicks below depend on them.
const QStringList kTopics = {"VKeyboard", "ShortKeySetting", "DevBackup", "AppSetting", "DevSetting"};

// Returns the first selected topic, or an empty string when none is. The page must contain an
// entry for every topic, since the lookup result is used unchecked.
QString Current(QWidget& page)
{
    for (const QString& t : kTopics)
        if (page.findChild<ZOptionUI*>(t)->IsSelected())
            return t;
    return QString();
}

ZButton* Next(QWidget& page) { return page.findChild<ZButton*>(QStringLiteral("GuidPage_Next")); }

// Texts of the description labels with their alignment.
std::vector<std::pair<QString, Qt::Alignment>> DescriptionOf(QWidget& page)
{
    // Description labels have no object name, so they are found by exclusion: named, empty and
    // hidden labels are skipped, as are those in fonts 50, 14 and 40. isVisibleTo() looks only at
    // the state below the page, so this also works when the page itself is not shown. The mask
    // drops the vertical part of the alignment.
    std::vector<std::pair<QString, Qt::Alignment>> out;
    for (ZLabelUI* l : page.findChildren<ZLabelUI*>())
        if (l->objectName().isEmpty() && !l->m_strText.isEmpty() && l->isVisibleTo(&page) && l->m_nFontID != 50
            && l->m_nFontID != 14 && l->m_nFontID != 40)
            out.push_back({l->m_strText, l->m_TextOption.alignment() & Qt::AlignHorizontal_Mask});
    return out;
}

using GuidePages = SettingsPageFixture;

TEST_F(GuidePages, SizesOfLabelsAndNextButton)
{
    struct Case { int height, line, text, wrap, expected; };
    // Lines are text / wrap + 1 in whole numbers, so an exact multiple still gets one more: 1180 /
    // 590 + 1 = 3 lines, 3 * 17 + 10 = 61. A single line gives 17 + 10 = 27, and a label that is
    // already higher, such as 68, keeps its height.
    const Case labels[] = {
        {12, 17, 1180, 590, 3 * 17 + 10}, {12, 17, 100, 590, 27}, {68, 17, 100, 590, 68}, {12, 20, 960, 480, 70},
    };
    for (const Case& c : labels)
        EXPECT_EQ(GuideLabelHeight(c.height, c.line, c.text, c.wrap), c.expected) << c.text;
    // Text width plus 40, but at least 76: 36 just meets the minimum and 37 gives 77.
    EXPECT_EQ(GuideNextWidth(30), 76);
    EXPECT_EQ(GuideNextWidth(36), 76);
    EXPECT_EQ(GuideNextWidth(37), 77);
    EXPECT_EQ(GuideNextWidth(50), 90);
}

TEST_F(GuidePages, GuideStepsThroughTheTopicsAndFinishes)
{
    // Created before the page, so that it records whatever the page posts from the start.
    BusLog log;
    ZGuidPage page;
    page.resize(1000, 610);
    page.show();
    EXPECT_EQ(Current(page), "VKeyboard");
    EXPECT_EQ(page.NextTopic(), "ShortKeySetting");
    EXPECT_EQ(Next(page)->m_strText, ZTextConvert::Text(QStringLiteral("下一个")));
    EXPECT_EQ(Next(page)->GetProperty("Finish"), "0");
    EXPECT_EQ(page.Player().Movie().state(), QMovie::Running);
    EXPECT_EQ(page.MovieLabel()->movie(), &page.Player().Movie());
    EXPECT_GT(page.Player().Movie().frameCount(), 1);
    // The first topic stands right aligned, the others left.
    for (const auto& d : DescriptionOf(page))
        EXPECT_EQ(d.second, Qt::AlignRight) << d.first.toStdString();

    // Four clicks lead from the first topic to the fifth. The button then changes its text and its
    // "Finish" property, and only one more click closes the page.
    for (int i = 1; i < kTopics.size(); ++i) {
        QTest::mouseClick(Next(page), Qt::LeftButton);
        EXPECT_EQ(Current(page), kTopics[i]);
        for (const auto& d : DescriptionOf(page))
            EXPECT_EQ(d.second, Qt::AlignLeft) << d.first.toStdString();
    }
    EXPECT_TRUE(page.NextTopic().isEmpty());
    EXPECT_EQ(Next(page)->m_strText, ZTextConvert::Text(QStringLiteral("完成")));
    EXPECT_EQ(Next(page)->GetProperty("Finish"), "1");
    // Handles pending messages first, so that a close posted too early would be counted by the
    // next check.
    Deliver();
    EXPECT_EQ(log.Count("GuideClose"), 0);
    QTest::mouseClick(Next(page), Qt::LeftButton);
    Deliver();
    EXPECT_FALSE(page.isVisible());
    EXPECT_EQ(log.Count("GuideClose"), 1);
    EXPECT_EQ(Current(page), "DevSetting") << "the page keeps its topic";
}

TEST_F(GuidePages, ListJumpsAndTheBusCommandReturnsToTheStart)
{
    BusLog log;
    ZGuidPage page;
    page.show();
    QTest::mouseClick(page.findChild<ZOptionUI*>("DevSetting"), Qt::LeftButton);
    // The button follows the selected topic, not the number of clicks: jumping to the last entry
    // makes it finish, and going back to an earlier one makes it step again.
    EXPECT_EQ(Next(page)->GetProperty("Finish"), "1");
    QTest::mouseClick(page.findChild<ZOptionUI*>("DevBackup"), Qt::LeftButton);
    EXPECT_EQ(Next(page)->GetProperty("Finish"), "0");
    EXPECT_EQ(Next(page)->m_strText, ZTextConvert::Text(QStringLiteral("下一个")));
    EXPECT_EQ(page.NextTopic(), "AppSetting");

    ZCmd::PostCmd(QStringLiteral("CMD_ShowGuidPage_VKeyboard"));
    Deliver();
    EXPECT_EQ(Current(page), "VKeyboard");
    EXPECT_EQ(page.NextTopic(), "ShortKeySetting");

    QTest::mouseClick(page.findChild<ZButton*>("GuidPage_Close"), Qt::LeftButton);
    Deliver();
    EXPECT_FALSE(page.isVisible());
    EXPECT_EQ(log.Count("GuideClose"), 1);
}

TEST_F(GuidePages, MissingAnimationStopsThePlayer)
{
    ZGuidPage page;
    page.show();
    ZGifPlay& player = page.Player();
    EXPECT_EQ(player.Movie().state(), QMovie::Running);
    // A failed load must also stop the animation that was running, rather than leave the previous
    // topic's picture playing. The player stays usable, as the load after it shows.
    EXPECT_FALSE(player.LoadGif(QStringLiteral("skin/gif/none.gif")));
    EXPECT_EQ(player.Movie().state(), QMovie::NotRunning);
    EXPECT_TRUE(player.LoadGif(QStringLiteral("skin/gif/backup.gif")));
    EXPECT_TRUE(player.Movie().isValid());
}

// The animation is decoded only while the page is on screen: hidden with
// its window (the program in the tray) or alone, it pauses, and it goes on
// once shown again.
TEST_F(GuidePages, AnimationPlaysOnlyWhileThePageIsOnScreen)
{
    QWidget window;
    // Allocated with new because the window, as its parent, deletes it.
    auto* page = new ZGuidPage(&window);
    QMovie& movie = page->Player().Movie();
    EXPECT_NE(movie.state(), QMovie::Running) << "built hidden";
    // Selects the entry directly instead of by a click, so it also works while the window is
    // hidden.
    auto topic = [page](const char* name) { page->findChild<ZOptionUI*>(name)->Selected(true, true); };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool running;
    };
    // Each step starts from the state the one before it left, so their order matters. Choosing a
    // topic while hidden must not start its animation; showing the window again does.
    const Step steps[] = {
        {"window shown", [&] { window.show(); }, true},
        {"window hidden", [&] { window.hide(); }, false},
        {"another topic while hidden", [&] { topic("DevBackup"); }, false},
        {"window shown again", [&] { window.show(); }, true},
        {"another topic while shown", [&] { topic("AppSetting"); }, true},
        {"page hidden", [&] { page->hide(); }, false},
        {"page shown", [&] { page->show(); }, true},
        {"window minimised and hidden", [&] { window.showMinimized(); window.hide(); }, false},
    };
    for (const Step& step : steps) {
        step.act();
        Deliver();
        EXPECT_EQ(movie.state() == QMovie::Running, step.running) << step.what;
    }
    EXPECT_EQ(Current(*page), "AppSetting");
}

TEST_F(GuidePages, OverlayShowsTheFirstTopicAndClosesWithSettingClose)
{
    BusLog log;
    ZGuidPage guide;
    // Moves the separate guide page off the first topic, so that its return to "VKeyboard" proves
    // it received the command.
    QTest::mouseClick(guide.findChild<ZOptionUI*>("AppSetting"), Qt::LeftButton);
    // The first round leaves the overlay on the last topic, so the second one shows that reopening
    // starts from the beginning again.
    for (int round = 0; round < 2; ++round) {
        AppSettingPage::ShowModal();
        AppSettingPage& overlay = *AppSettingPage::GetInstance();
        EXPECT_TRUE(overlay.isVisible());
        Deliver();
        EXPECT_EQ(Current(overlay), "VKeyboard");
        EXPECT_EQ(Current(guide), "VKeyboard") << "the guide page follows the overlay's command";
        QTest::mouseClick(overlay.findChild<ZOptionUI*>("DevSetting"), Qt::LeftButton);
        EXPECT_EQ(Next(overlay)->GetProperty("Finish"), "1");
        QTest::mouseClick(Next(overlay), Qt::LeftButton);
        Deliver();
        EXPECT_FALSE(overlay.isVisible());
        // Unlike the guide page, which posts "GuideClose" on Finish, the overlay only hides. Its
        // message comes from the close button, tested after the loop.
        EXPECT_EQ(log.Count("SettingClose"), 0) << "finishing posts nothing";
    }
    AppSettingPage::ShowModal();
    Deliver();
    QTest::mouseClick(AppSettingPage::GetInstance()->findChild<ZButton*>("GuidPage_Close"), Qt::LeftButton);
    Deliver();
    EXPECT_FALSE(AppSettingPage::GetInstance()->isVisible());
    EXPECT_EQ(log.Count("SettingClose"), 1);
    AppSettingPage::Release();
}

TEST_F(GuidePages, OverlayBackdropFollowsTheStoredSkin)
{
    struct Case { int skin, alpha; };
    for (const Case& c : {Case{0, 13}, Case{1, 153}, Case{2, 153}}) {
        // Has to be stored before GetInstance(), because the overlay takes its backdrop from the
        // skin when it is built. The Release() at the end of the loop makes the next round build a
        // new one.
        ZSystemSetting::m_vParam["Skin"] = c.skin;
        AppSettingPage* overlay = AppSettingPage::GetInstance();
        std::vector<int> alphas;
        // The backdrop is recognised by its corner rounding of 20 x 20. Comparing with a
        // one-element list also checks that exactly one such box exists. Out of 255, alpha 13 is
        // about 5% and 153 is 60%.
        for (ZVBoxUI* box : overlay->findChildren<ZVBoxUI*>())
            if (box->m_szRound == ZQX::SIZE(20, 20))
                alphas.push_back(box->m_clrBK.alpha());
        EXPECT_EQ(alphas, std::vector<int>{c.alpha}) << c.skin;
        // The left column is wide enough for its topics.
        EXPECT_GE(overlay->findChild<ZOptionUI*>("ShortKeySetting")->width(), 100);
        AppSettingPage::Release();
    }
}

} // namespace
