/*
 * Checks that the static ZDevImgMng opens data.rs once and serves pictures from it. Both tests
 * share its static m_UnZipObj, so each closes it before InitTwice; without that, a state left by
 * an earlier test would decide the result. InitTwice collects Qt debug messages as evidence of an
 * open attempt, and LoadImg is then used to see which archive is being served.
 */
#include "common/res/ZDevImgMng.h"
#include "tests/common/res/ResTestUtil.h"
#include "tests/support/BundleFixture.h"

#include <gtest/gtest.h>
#include <memory>

using namespace ResTest;

namespace {

// Global because a Qt message handler is a plain function and cannot carry state of its own.
QStringList g_debug;

void KeepDebug(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type == QtDebugMsg)
        g_debug << msg;
}

QStringList InitTwice()
{
    g_debug.clear();
    qInstallMessageHandler(KeepDebug);
    ZDevImgMng::InitDevImgMng();
    ZDevImgMng::InitDevImgMng();
    // A null handler restores Qt's default, so later messages no longer reach g_debug.
    qInstallMessageHandler(nullptr);
    return g_debug;
}

QSize LoadSize(const QString& name)
{
    std::unique_ptr<QImage> img(ZDevImgMng::LoadImg(name));
    return img ? img->size() : QSize(-1, -1);
}

} // namespace

TEST(ZDevImgMng, OpensDataArchiveOnce)
{
    BundleFixture bundle;
    ASSERT_TRUE(bundle.IsValid());
    const QString path = bundle.TabletRes() + "/data.rs";
    ZDevImgMng::m_UnZipObj.Close();

    // A failed attempt also counts as opened.
    EXPECT_EQ(InitTwice(), QStringList{"Open zipfile  \"" + path + "\"  failed"});
    EXPECT_EQ(LoadSize("dev/pad.png"), QSize(0, 0));
    // The archive appears after the failed attempt, yet the next two inits stay silent: a retry
    // needs Close first.
    ASSERT_TRUE(bundle.WriteRes("data.rs", Zip({{"dev/pad.png", Png(7, 3, qRgb(1, 2, 3))}})));
    EXPECT_TRUE(InitTwice().isEmpty());

    ZDevImgMng::m_UnZipObj.Close();
    EXPECT_EQ(InitTwice(), QStringList{"\"" + path + "\""});
    EXPECT_EQ(LoadSize("dev/pad.png"), QSize(7, 3));
    EXPECT_EQ(LoadSize("dev/none.png"), QSize(0, 0));   // a new null image, never a null pointer
}

TEST(ZDevImgMng, EachDeviceItsOwnPictureAlsoAfterTheArchiveChanges)
{
    BundleFixture bundle;
    ASSERT_TRUE(bundle.IsValid());
    auto pixel = [](const QString& name) {
        std::unique_ptr<QImage> img(ZDevImgMng::LoadImg(name));
        return img->isNull() ? QRgb(0) : img->pixel(0, 0);
    };
    const QRgb pad = qRgb(1, 2, 3), pen = qRgb(4, 5, 6), newPad = qRgb(7, 8, 9);
    ASSERT_TRUE(bundle.WriteRes("data.rs", Zip({{"dev/pad.png", Png(2, 2, pad)}, {"dev/pen.png", Png(2, 2, pen)}})));
    ZDevImgMng::m_UnZipObj.Close();
    InitTwice();
    EXPECT_EQ(pixel("dev/pad.png"), pad);
    EXPECT_EQ(pixel("dev/pen.png"), pen);
    {
        // The caller owns the returned image, and painting on it must not change what the next
        // load returns.
        std::unique_ptr<QImage> drawnOn(ZDevImgMng::LoadImg("dev/pad.png"));
        drawnOn->fill(pen);
    }
    EXPECT_EQ(pixel("dev/pad.png"), pad);

    ASSERT_TRUE(bundle.WriteRes("data.rs", Zip({{"dev/pad.png", Png(2, 2, newPad)}})));
    ZDevImgMng::m_UnZipObj.Close();
    InitTwice();
    EXPECT_EQ(pixel("dev/pad.png"), newPad);
    EXPECT_EQ(pixel("dev/pen.png"), QRgb(0));
}
