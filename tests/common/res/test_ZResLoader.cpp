/*
 * Checks the lookup order of the static ZResLoader: the bare entry name first, then the name
 * behind the skin prefix given to SetResRoot. The fixture writes a small archive whose pictures
 * are coloured by origin, so one pixel tells which entry was served. Archive and prefix are static
 * state that outlives a test, which is why SetUp sets both again. Pictures, icons and JSON fall
 * back to the skin, while GetFileData does not.
 */
#include "common/res/ZResLoader.h"
#include "tests/common/res/ResTestUtil.h"

#include <gtest/gtest.h>
#include <memory>

using namespace ResTest;

namespace {

const QRgb kTop = qRgb(200, 0, 0);
const QRgb kDark = qRgb(0, 0, 200);
const QRgb kLight = qRgb(0, 200, 0);

// A small "Res.rs" with entries at the top and in both skin folders.
class ResLoader : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = tmp.path() + "/Res.rs";
        WriteFile(path, Zip({{"both.png", Png(2, 2, kTop)},
                             {"skin/UI/both.png", Png(2, 2, kDark)},
                             {"skin/UI/only.png", Png(2, 2, kDark)},
                             {"skin/UI_light/only.png", Png(2, 2, kLight)},
                             {"bad.png", "not a picture"},
                             {"skin/UI/bad.png", Png(2, 2, kDark)},
                             {"skin/UI_light/bad.png", Png(2, 2, kLight)},
                             {"c.json", "null"},
                             {"skin/UI/c.json", "{\"skin\": \"dark\"}"},
                             {"skin/UI_light/c.json", "{\"skin\": \"light\"}"},
                             {"top.json", "{\"skin\": \"top\"}"},
                             {"skin/UI/top.json", "{\"skin\": \"dark\"}"}}));
        ASSERT_TRUE(ZResLoader::SetResZip(path));
        // Clears the prefix a previous test may have left; tests that need a skin set it
        // themselves.
        ZResLoader::SetResRoot(QString());
    }
    QTemporaryDir tmp;
    QString path;
};

// Zero works as "no picture" because qRgb sets alpha to 255, so none of the colours used here can
// equal it.
QRgb Pixel(const QImage& img)
{
    return img.isNull() ? 0 : img.pixel(0, 0);
}

QRgb Pixel(const QIcon& icon)
{
    return icon.isNull() ? 0 : icon.pixmap(2, 2).toImage().pixel(0, 0);
}

} // namespace

TEST_F(ResLoader, BareNameFirstThenSkinFolder)
{
    struct Case { const char* name; QRgb dark; QRgb light; };
    const Case cases[] = {
        {"both.png", kTop, kTop},       // the top entry serves every skin
        {"only.png", kDark, kLight},
        {"bad.png", kDark, kLight},     // undecodable at the top
        {"none.png", 0, 0},
    };
    for (const char* root : {"skin/UI/", "skin/UI_light/"}) {
        ZResLoader::SetResRoot(root);
        const bool dark = QString(root) == "skin/UI/";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(root) + c.name);
            const QRgb want = dark ? c.dark : c.light;
            EXPECT_EQ(Pixel(ZResLoader::GetImg(c.name)), want);
            EXPECT_EQ(Pixel(ZResLoader::GetIcon(c.name)), want);
            // The pointer variants hand ownership to the caller and return a null pointer, not a
            // null image, when neither place has a usable entry.
            std::unique_ptr<QImage> img(ZResLoader::GetImgP(c.name));
            std::unique_ptr<QIcon> icon(ZResLoader::GetIconP(c.name));
            EXPECT_EQ(img ? Pixel(*img) : 0, want);
            EXPECT_EQ(icon ? Pixel(*icon) : 0, want);
            if (want == 0) {
                EXPECT_EQ(img, nullptr);
                EXPECT_EQ(icon, nullptr);
            }
        }
        // A literal null at the top counts as missing.
        EXPECT_EQ(ZResLoader::GetJson("c.json")["skin"].asString(), dark ? "dark" : "light");
        // A usable top entry hides the skin entry of the same name, as with both.png.
        EXPECT_EQ(ZResLoader::GetJson("top.json")["skin"].asString(), "top");
        EXPECT_TRUE(ZResLoader::GetJson("none.json").isNull());
    }
}

TEST_F(ResLoader, PicturesShownBeforeASkinOrArchiveChangeAreNotServedAfter)
{
    ZResLoader::SetResRoot("skin/UI/");
    EXPECT_EQ(Pixel(ZResLoader::GetImg("only.png")), kDark);
    ZResLoader::SetResRoot("skin/UI_light/");
    EXPECT_EQ(Pixel(ZResLoader::GetImg("only.png")), kLight);
    std::unique_ptr<QImage> held(ZResLoader::GetImgP("only.png"));
    ASSERT_TRUE(held);
    held->fill(kTop);   // the holder's own copy
    EXPECT_EQ(Pixel(ZResLoader::GetImg("only.png")), kLight);

    const QRgb fresh = qRgb(7, 70, 140);
    // The path stays the same and the content changes, so pictures remembered by path or entry
    // name alone would show the old colour. SetResZip has to drop them.
    WriteFile(path, Zip({{"skin/UI_light/only.png", Png(2, 2, fresh)}}));
    ASSERT_TRUE(ZResLoader::SetResZip(path));
    EXPECT_EQ(Pixel(ZResLoader::GetImg("only.png")), fresh);
    // The rewritten archive lacks both.png; a colour here would come from the old one.
    EXPECT_TRUE(ZResLoader::GetImg("both.png").isNull());
}

TEST_F(ResLoader, EmptyPrefixRepeatsTheBareName)
{
    // With an empty prefix the full entry name still works, since it is looked up as a bare name.
    EXPECT_EQ(Pixel(ZResLoader::GetImg("skin/UI_light/only.png")), kLight);
    EXPECT_TRUE(ZResLoader::GetImg("only.png").isNull());
    EXPECT_TRUE(ZResLoader::GetJson("c.json").isNull());
}

TEST_F(ResLoader, FileDataNeverTriesTheSkin)
{
    ZResLoader::SetResRoot("skin/UI/");
    // Starts filled to show that a failed read clears the buffer instead of leaving old bytes in
    // it.
    QByteArray data("stale");
    EXPECT_FALSE(ZResLoader::GetFileData("only.png", data));
    EXPECT_TRUE(data.isEmpty());
    // The raw bytes come back undecoded, so an entry that fails as a picture is still a successful
    // read here.
    EXPECT_TRUE(ZResLoader::GetFileData("bad.png", data));
    EXPECT_EQ(data, "not a picture");
}

TEST_F(ResLoader, UnreadableArchiveGivesNothing)
{
    // SetUp had already opened a good archive; after this failed switch its entries must no longer
    // be served.
    EXPECT_FALSE(ZResLoader::SetResZip(tmp.path() + "/missing.rs"));
    ZResLoader::SetResRoot("skin/UI/");
    QByteArray data;
    EXPECT_TRUE(ZResLoader::GetImg("both.png").isNull());
    EXPECT_EQ(ZResLoader::GetImgP("both.png"), nullptr);
    EXPECT_TRUE(ZResLoader::GetJson("top.json").isNull());
    EXPECT_FALSE(ZResLoader::GetFileData("bad.png", data));
}
