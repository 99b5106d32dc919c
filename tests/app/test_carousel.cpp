/*
 * Checks where the carousel's pictures and links come from and how ZDisconnectedPage steps through
 * them. ZLoopAdDataSource answers from the server's list when it has one and otherwise from the
 * AD_DefaultCfg list picked by the region of the locale. These sources are static, so the fixture
 * empties them and fixes the locale before a test and puts the defaults back afterwards. The page
 * tests call the timer's slot directly and catch opened links with a URL handler instead of
 * starting a browser.
 */
#include "tests/app/PageFixture.h"

#include "app/ZDisconnectedPage.h"
#include "app/ZLoopAdDataSource.h"
#include "services/update/ZRegion.h"
#include "common/text/ZTextConvert.h"
#include "skin/ZButton.h"

#include <QDesktopServices>
#include <QLocale>
#include <QTest>
#include <thread>

namespace {

class Carousel : public PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        ZLoopAdDataSource::Clear();
        // With no server list and a null configuration the picture count is 0, so a test starts
        // without pictures and adds just the source it is about.
        AD_DefaultCfg::m_vCfg = Json::Value();
        // The default lists are chosen by region, and the cases below count on CN.
        QLocale::setDefault(QLocale(QStringLiteral("zh_CN")));
    }
    void TearDown() override
    {
        ZLoopAdDataSource::Clear();
        AD_DefaultCfg::InitDefaultCfg();
        QLocale::setDefault(QLocale::system());
        PageFixture::TearDown();
    }

    // Three server pictures; the second file is missing.
    Json::Value ServerList()
    {
        Json::Value list(Json::arrayValue);
        for (int i = 0; i < 3; ++i) {
            const QString path = m_data.path() + QStringLiteral("/ad%1.png").arg(i);
            if (i != 1)
                QImage(4, 4, QImage::Format_RGB32).save(path);
            Json::Value e;
            e["ImgSavePath"] = path.toStdString();
            e["url"] = QStringLiteral("https://ads.example/%1").arg(i).toStdString();
            list.append(e);
        }
        return list;
    }
    QString Server(int i) const { return m_data.path() + QStringLiteral("/ad%1.png").arg(i); }

    static sAdInfo Info(int i)
    {
        // The stale values make sure that an empty link expected by a test was really written by
        // GetAdInfo and not just left as it was.
        sAdInfo info{QStringLiteral("stale"), QStringLiteral("stale")};
        EXPECT_TRUE(ZLoopAdDataSource::GetAdInfo(i, info));
        return info;
    }
};

TEST_F(Carousel, RegionCodeIsTheUpperCasedLastPartOfTheLocaleName)
{
    EXPECT_EQ(ZRegion::RegionOf(QStringLiteral("zh_CN")), QStringLiteral("CN"));
    // Hyphen and underscore both separate the parts, and a script part in the middle is passed
    // over: zh_Hant_TW gives TW.
    EXPECT_EQ(ZRegion::RegionOf(QStringLiteral("en-us")), QStringLiteral("US"));
    EXPECT_EQ(ZRegion::RegionOf(QStringLiteral("zh_Hant_TW")), QStringLiteral("TW"));
    EXPECT_EQ(ZRegion::GetCurrentRegionCode(), QStringLiteral("CN"));
}

TEST_F(Carousel, ServerPicturesClampTheIndexAndFallBackWhenTheFileIsGone)
{
    Json::Value list = ServerList();
    ZLoopAdDataSource::SetData(list);
    ASSERT_EQ(ZLoopAdDataSource::GetAdCount(), 3);
    struct Case { int index; QString path; QString url; };
    // An index outside the list takes the nearest end: -1 reads entry 0 and 7 reads entry 2. Entry
    // 1 has no file, so its picture is replaced, but its link still comes from the list.
    const Case cases[] = {
        {-1, Server(0), "https://ads.example/0"},
        {0, Server(0), "https://ads.example/0"},
        {1, "skin/Images1/UI/ad1.jpg", "https://ads.example/1"},
        {2, Server(2), "https://ads.example/2"},
        {7, Server(2), "https://ads.example/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const sAdInfo info = Info(c.index);
        EXPECT_EQ(info.strImgPath, c.path);
        EXPECT_EQ(info.strUrl, c.url);
    }
}

TEST_F(Carousel, EmptyOrWrongServerListsKeepThePreviousPictures)
{
    Json::Value list = ServerList();
    ZLoopAdDataSource::SetData(list);
    // None of these is an array with entries, so each is ignored and the three pictures stay.
    Json::Value empty(Json::arrayValue), null, object(Json::objectValue);
    for (Json::Value* v : {&empty, &null, &object})
        ZLoopAdDataSource::SetData(*v);
    EXPECT_EQ(ZLoopAdDataSource::GetAdCount(), 3);

    // One empty object is enough to make the array count as a list: it replaces the three entries,
    // and its missing url is read as an empty string.
    Json::Value partial(Json::arrayValue);
    partial.append(Json::Value(Json::objectValue));
    ZLoopAdDataSource::SetData(partial);
    ASSERT_EQ(ZLoopAdDataSource::m_vectAdInfo.size(), 1u);
    EXPECT_TRUE(ZLoopAdDataSource::m_vectAdInfo[0].strUrl.isEmpty());
}

TEST_F(Carousel, ListFromTheMailboxThreadIsStoredOnTheGuiThread)
{
    Json::Value list = ServerList();
    std::thread mailbox([&list] { ZLoopAdDataSource::SetData(list); });
    // After the join SetData has returned on the other thread, yet nothing is stored, because this
    // thread has not handled its events.
    mailbox.join();
    EXPECT_TRUE(ZLoopAdDataSource::m_vectAdInfo.empty());
    // Runs what was queued for the GUI thread; the three entries appear only now.
    Deliver();
    EXPECT_EQ(ZLoopAdDataSource::m_vectAdInfo.size(), 3u);
}

TEST_F(Carousel, DefaultsComeFromTheRegionOrTheDefualtMember)
{
    // path0 and path5 are the file names expected for index 0 and 5. Index 5 is beyond every list
    // here, so it gives the last picture, c4.jpg in the first case.
    struct Case { const char* cfg; int count; QString path0; QString path5; };
    // The Defualt list steps in only when the region has no member at all. A CN member that is a
    // string or an empty array gives no pictures, although Defualt names one.
    const Case cases[] = {
        {R"({"CN":["c1.jpg","c2.jpg","c3.jpg","c4.jpg"],"Defualt":["d1.jpg"]})", 4, "c1.jpg", "c4.jpg"},
        {R"({"US":["u1.jpg"],"Defualt":["d1.jpg","d2.jpg"]})", 2, "d1.jpg", "d2.jpg"},
        {R"({"CN":"c1.jpg","Defualt":["d1.jpg"]})", 0, "", ""},
        {R"({"CN":[],"Defualt":["d1.jpg"]})", 0, "", ""},
        {R"({"US":["u1.jpg"]})", 0, "", ""},
        {"null", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cfg);
        Json::Reader().parse(c.cfg, AD_DefaultCfg::m_vCfg);
        EXPECT_EQ(AD_DefaultCfg::GetPicCount(), c.count);
        EXPECT_EQ(ZLoopAdDataSource::GetAdCount(), c.count);
        // Without a picture the file name is empty and the path is the bare folder, while
        // GetAdInfo still returns true.
        EXPECT_EQ(Info(0).strImgPath, "skin/Images1/UI/ADLoop/" + c.path0);
        EXPECT_EQ(Info(5).strImgPath, "skin/Images1/UI/ADLoop/" + c.path5);
        EXPECT_TRUE(Info(0).strUrl.isEmpty());
    }
}

TEST_F(Carousel, ShippedDefaultsNamePicturesOfTheArchive)
{
    for (int skin : {0, 1}) {
        UseSkin(skin);
        // Called after UseSkin, so the list is loaded with that skin in place.
        AD_DefaultCfg::InitDefaultCfg();
        // With an empty list the loop below would pass without looking at a picture.
        ASSERT_GT(AD_DefaultCfg::GetPicCount(), 0);
        for (int i = 0; i < AD_DefaultCfg::GetPicCount(); ++i)
            EXPECT_FALSE(ZResLoader::GetImg(Info(i).strImgPath).isNull()) << i;
    }
    EXPECT_FALSE(ZResLoader::GetImg(QStringLiteral("skin/Images1/UI/ad1.jpg")).isNull());
}

TEST_F(Carousel, DisabledLoopShowsTheFallbackAndKeepsTheLink)
{
    // Starts from a copy of the current parameters, so the other brand values stay as they are.
    Json::Value brand = AppConfig::m_vParam;
    brand["DisableAdPicLoop"] = true;
    AppConfig::Init(brand);
    Json::Value list = ServerList();
    ZLoopAdDataSource::SetData(list);
    // Index 1 is left out because its file is missing: it would show the fallback picture even
    // with the loop enabled.
    for (int i : {0, 2}) {
        EXPECT_EQ(Info(i).strImgPath, QStringLiteral("skin/Images1/UI/ad1.jpg"));
        EXPECT_EQ(Info(i).strUrl, QStringLiteral("https://ads.example/%1").arg(i));
    }
    ZLoopAdDataSource::Clear();
    // Without a server list the fallback is still shown, not a path in the ADLoop folder.
    EXPECT_EQ(Info(0).strImgPath, QStringLiteral("skin/Images1/UI/ad1.jpg"));
}

// The page steps its index only while it is shown, modulo the picture count
// (5 without any picture); its timer runs only then.
TEST_F(Carousel, TimerStepsTheIndexWhileThePageIsVisible)
{
    ZDisconnectedPage page;
    page.resize(1000, 642);
    EXPECT_FALSE(page.m_timer.isActive());
    // Calling the slot directly spares the test the interval of 5000 ms.
    page.OnTimeOut();
    EXPECT_EQ(page.m_nCurAd, 0);   // hidden

    page.show();
    EXPECT_TRUE(page.m_timer.isActive());
    EXPECT_EQ(page.m_timer.interval(), 5000);
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        page.OnTimeOut();
        seen.push_back(page.m_nCurAd);
    }
    // Six steps from index 0, modulo 5, wrap once after 4.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 0, 1}));

    Json::Value list = ServerList();
    ZLoopAdDataSource::SetData(list);
    seen.clear();
    for (int i = 0; i < 4; ++i) {
        page.OnTimeOut();
        seen.push_back(page.m_nCurAd);
    }
    // The index goes on from 1 when the list arrives, now modulo 3: 2, 0, 1, 2.
    EXPECT_EQ(seen, (std::vector<int>{2, 0, 1, 2}));

    page.hide();
    EXPECT_FALSE(page.m_timer.isActive());
}

// Catches the links the page hands to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    UrlCatcher()
    {
        // Qt calls the handler by its name, so Open has to be a slot and the class needs Q_OBJECT.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
    }
    ~UrlCatcher() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls.append(url); }
};

TEST_F(Carousel, HelpButtonsOpenThePageOfTheLanguage)
{
    Json::Value brand = AppConfig::m_vParam;
    brand["Url_Server"] = "https://www.pellan.example/api";
    AppConfig::Init(brand);
    const QString before = ZTextConvert::GetCurLangName();
    ZDisconnectedPage page;
    struct Case { const char* lang; const char* button; const char* url; };
    // The links take their host from Url_Server and drop its /api path. The language is compared
    // with its case: "cn" gets the same contact page as EN, not the one of CN.
    const Case cases[] = {
        {"CN", "ZButtonUI_Contact", "http://www.pellan.example/page90"},
        {"TCN", "ZButtonUI_Contact", "http://www.pellan.example/page90"},
        {"EN", "ZButtonUI_Contact", "https://www.pellan.example/contact_us.html"},
        {"cn", "ZButtonUI_Contact", "https://www.pellan.example/contact_us.html"},
        {"CN", "ZButtonUI_NoSignal", "https://www.pellan.example/service/qa/zizhuweixiu/150.html"},
        {"EN", "ZButtonUI_NotRecognize",
         "https://www.pellan.example/support/solutions/articles/"
         "44001163422-what-to-do-when-pellan-driver-shows-device-disconnected-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.button);
        ZTextConvert::SetCurLangName(QString::fromLatin1(c.lang));
        // A new catcher for each case starts with an empty list, so the size of 1 counts this
        // click alone.
        UrlCatcher catcher;
        auto* button = page.findChild<ZButton*>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        emit button->Clicked(button);
        ASSERT_EQ(catcher.urls.size(), 1);
        EXPECT_EQ(catcher.urls[0].toString(), QString::fromLatin1(c.url));
    }
    // The fixture does not restore the language, so the test does.
    ZTextConvert::SetCurLangName(before);

    // The shown contact button is the one of the page's row.
    page.resize(1000, 642);
    page.show();
    UrlCatcher catcher;
    auto* contact = page.findChild<ZButton*>(QStringLiteral("ZButtonUI_Contact"));
    ASSERT_TRUE(contact->isVisible());
    QTest::mouseClick(contact, Qt::LeftButton);
    // Only the number of links is checked, since the address depends on the language just
    // restored.
    EXPECT_EQ(catcher.urls.size(), 1);
}

} // namespace

#include "test_carousel.moc"
