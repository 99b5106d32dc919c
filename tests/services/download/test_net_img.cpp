// The network picture control and its download centre.
#include "common/files/ZMD5.h"
#include "common/sys/ZGlobal.h"
#include "services/download/ZNetImgDownLoadCenter.h"
#include "services/download/ZNetImgUI.h"
#include "tests/services/download/DownloadFixture.h"
#include "tests/support/LogCapture.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

// Draws a white square in the middle of a coloured field. At size 40 it covers pixels 10 to 29
// both ways, so the corner pixel (0, 0) keeps the colour by which the tests recognise a picture.
QByteArray Png(QColor colour, int size = 40)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    // The painter is a temporary that ends with this statement, so the drawing is complete before
    // the image is saved.
    QPainter(&image).fillRect(size / 4, size / 4, size / 2, size / 2, Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives a null image when the control holds none, so callers need no pointer check of their own.
QImage Shown(ZNetImgUI& ui)
{
    return ui.m_NormalImg.m_pImg ? *ui.m_NormalImg.m_pImg : QImage();
}

class NetImg : public DownloadTest {
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        // The directory is set for the class and not for one control, so it would carry over into
        // the next test; TearDown sets it back to an empty string.
        ZNetImgUI::SetSaveDirectory(Path("cache"));
    }
    void TearDown() override { ZNetImgUI::SetSaveDirectory(QString()); }
    // Gray is used by none of the served pictures, so a gray corner means that the control still
    // shows its default.
    QImage* Placeholder() const
    {
        auto* image = new QImage(40, 40, QImage::Format_ARGB32);
        image->fill(Qt::gray);
        return image;
    }
};

TEST_F(NetImg, CacheFileIsNamedByTheAddressAndItsSuffix)
{
    ZNetImgUI::SetSaveDirectory(Path("cache"));
    const QString dir = Path("cache");
    // The text after the last dot of the final path part is kept, with its case, if it is plain
    // letters. Otherwise the suffix is jpg: no dot, a dot in a folder name, a query or hyphen
    // after the dot, or nothing after it.
    struct Case {
        const char* url;
        const char* suffix;
    } cases[] = {
        { "http://h/a/pic.png", "png" },
        { "http://h/a/pic.PNG", "PNG" },
        { "http://h/a/pic", "jpg" },
        { "http://h/a.dir/pic", "jpg" },
        { "http://h/a/pic.png?size=2", "jpg" },
        { "http://h/a/pic.we-bp", "jpg" },
        { "http://h/a/pic.", "jpg" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const QString url = QString::fromLatin1(c.url);
        EXPECT_EQ(ZNetImgUI::UrlToFilePathName(url),
                  dir + "/" + ZMD5::CStringToMd5(url) + "." + QString::fromLatin1(c.suffix));
    }
    EXPECT_EQ(ZMD5::CStringToMd5(QStringLiteral("http://h/a/pic.png")).size(), 32);
}

TEST_F(NetImg, UncreatableCacheFolderFallsBackToTheResourceFolder)
{
    // A plain file stands where the parent folder would have to be, so file/cache cannot be
    // created.
    ASSERT_TRUE(TestHelper::WriteFile(Path("file"), "x"));
    ZNetImgUI::SetSaveDirectory(Path("file/cache"));
    EXPECT_EQ(ZNetImgUI::GetSaveDirectory(), ZGlobal::GetResPath() + "/NetImg");
}

TEST_F(NetImg, PictureIsFetchedOnceAndShownByEveryControlOfItsAddress)
{
    const QByteArray png = Png(Qt::darkBlue);
    m_server.SetFile("/p/icon.png", png);
    const QString url = m_server.Url("/p/icon.png");
    // Both controls ask before the first transfer can end.
    m_server.HoldAnswers(true);
    ZNetImgUI first(Placeholder(), url);
    // Starts without an address and gets it through SetURL, so both ways of asking for a picture
    // are covered.
    ZNetImgUI second(Placeholder(), QString());
    second.SetURL(url);
    EXPECT_EQ(Shown(first).pixelColor(0, 0), QColor(Qt::gray)); // until it has arrived
    m_server.HoldAnswers(false);

    ASSERT_TRUE(TestHelper::WaitUntil([&] { return Shown(first).pixelColor(0, 0) == QColor(Qt::darkBlue)
                                       && Shown(second).pixelColor(0, 0) == QColor(Qt::darkBlue); }));
    const QString cache = ZNetImgUI::UrlToFilePathName(url);
    EXPECT_EQ(ReadAll(cache), png);
    // Two announcements come for one address because both controls asked before a cache file
    // existed.
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return m_msgs.Count("ImgDownFinshed") == 2; }));
    for (const DownMsg& m : m_msgs.Of("ImgDownFinshed")) {
        // These announcements carry 0 as sender, unlike the messages of a download item, so a
        // control has to match them by address.
        EXPECT_EQ(m.sender, 0);
        EXPECT_EQ(m.info.strFileFullName, cache);
        EXPECT_EQ(m.info.strURL, url);
    }
    // Both asked: the second transfer could not replace the cache file.
    EXPECT_TRUE(QFileInfo::exists(cache + ".temp"));
    EXPECT_EQ(ZNetImgUI::FindLocalImg(url), cache);

    // A later control finds the cache and fetches nothing.
    const int gets = m_server.CountRequests("/p/icon.png");
    ZNetImgUI third(Placeholder(), url);
    // Checked without waiting: the cached picture is already there when the constructor returns.
    EXPECT_EQ(Shown(third).pixelColor(0, 0), QColor(Qt::darkBlue));
    Deliver();
    EXPECT_EQ(m_server.CountRequests("/p/icon.png"), gets);

    first.setFixedSize(40, 40);
}

TEST_F(NetImg, EmptyCacheFileIsFetchedAgain)
{
    m_server.SetFile("/e.png", Png(Qt::darkGreen));
    const QString url = m_server.Url("/e.png");
    ASSERT_TRUE(QDir().mkpath(Path("cache")));
    // An empty file under the cache name must not pass for a cached picture, or the control would
    // never fetch the real one.
    ASSERT_TRUE(TestHelper::WriteFile(ZNetImgUI::UrlToFilePathName(url), QByteArray()));
    ZNetImgUI ui(Placeholder(), QStringLiteral("HTTP://127.0.0.1:%1/e.png").arg(m_server.Port()));
    ui.SetURL(url);
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return Shown(ui).pixelColor(0, 0) == QColor(Qt::darkGreen); }));
    EXPECT_EQ(ui.GetURL(), url);
}

TEST_F(NetImg, AddressesAndAnnouncementsThatAreNotItsOwnChangeNothing)
{
    ZNetImgUI ui(Placeholder(), QStringLiteral("ftp://host/pic.png"));
    EXPECT_EQ(ui.GetURL(), QStringLiteral("ftp://host/pic.png")); // stored, never fetched
    // SetURL drops an address of this kind and keeps the previous one, whereas the constructor
    // stored its ftp address as given.
    ui.SetURL(QStringLiteral("file:///etc/passwd"));
    EXPECT_EQ(ui.GetURL(), QStringLiteral("ftp://host/pic.png"));
    EXPECT_EQ(Shown(ui).pixelColor(0, 0), QColor(Qt::gray));

    DownFileInfo other(QStringLiteral("http://elsewhere/pic.png"), Path("x.png"));
    sCmdParam param(0, 0, other.ToJson());
    ZCmd::SendCmd(QStringLiteral("ImgDownFinshed"), param);
    EXPECT_EQ(Shown(ui).pixelColor(0, 0), QColor(Qt::gray));
    EXPECT_EQ(m_server.Log().size(), 0u);

    // A picture object with an empty address: the empty default replaces it.
    ui.SetURL(QString());
    EXPECT_TRUE(Shown(ui).isNull());
}

TEST_F(NetImg, FailedPictureLeavesTheDefaultAndALogLine)
{
    m_server.SetAnswer("/cut.png", LocalHttpServer::CutMidway(Png(Qt::red)));
    const QString url = m_server.Url("/cut.png");
    LogCapture log;
    ZNetImgUI missing(Placeholder(), m_server.Url("/none.png"));
    ZNetImgUI cut(Placeholder(), url);
    // The two controls fail at different stages. The first is refused at the size request and ends
    // with code 1; the second breaks off during the transfer and ends with code 6. The lines are
    // compared in this order, the first control's pair before the second's.
    const QStringList expected{
        QStringLiteral("DownFileSize fail. Url=%1  HttpStatusCode=404").arg(m_server.Url("/none.png")),
        QStringLiteral("Down fail. Url=%1  errCode=1").arg(m_server.Url("/none.png")),
        QStringLiteral("Down error. Url=%1  ").arg(url),
        QStringLiteral("Down Finish. Url=%1  errCode=6").arg(url),
    };
    // Waiting for all four lines also makes the index 2 below valid.
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return log.Lines().size() >= expected.size(); }));
    QStringList lines = log.Lines();
    lines[2] = lines[2].left(expected[2].size()); // the network's own error text follows
    EXPECT_EQ(lines, expected);
    Deliver();
    EXPECT_EQ(m_msgs.Count("ImgDownFinshed"), 0);
    EXPECT_EQ(Shown(cut).pixelColor(0, 0), QColor(Qt::gray));
    // A cut transfer must leave nothing under the cache name, because a later control shows what
    // it finds there without fetching.
    EXPECT_FALSE(QFileInfo::exists(ZNetImgUI::UrlToFilePathName(url)));
}

} // namespace
