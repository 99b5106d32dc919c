// The packed archive holds the pictures of the settings, guide and feedback
// pages in both skins, and the guide's animations decode frame by frame.
#include "common/res/ZUnZip.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

namespace {

// The tests read items of the built archive by their path inside it and hand the raw bytes to Qt
// for decoding. They share only this path, and each opens the archive for itself, so the
// application bundle must have been built before they run.
const QString kRes = PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources/Res.rs";

TEST(SettingsPictures, BothSkinsHoldThemInOneSize)
{
    // These spellings are the lookup keys, the odd ones included: correcting one here without
    // renaming the packed item would ask for another picture.
    const char* const pictures[] = {
        "check_normal.png", "check_hot.png", "check_selected.png", "check_selectedhot.png", "close_normal.png",
        "close_hotR.png", "min_normal.png", "min_hot.png", "comb_down.png", "combhot_down.png", "comb_up.png",
        "combhot_up.png", "vidoria_normal.png", "vidoria_hot.png", "chirpel_noraml.png", "chirpel_hot.png",
        "pellanMail_normal.png", "pellanMail_hot.png.png", "skin_light.png", "skin_dark.png", "skin_system.png",
        "guide_opt_hot.png", "round1.png", "rcOptS.png", "addImage_normal.png", "addImage_hot.png",
        "giud_left_bk_1.png", "giud_left_bk_2.png", "giud_left_bk_3.png", "giud_left_bk_4.png", "giud_left_bk_5.png"};
    ZUnZip res;
    ASSERT_TRUE(res.OpenZip(kRes));
    for (const char* picture : pictures) {
        const QImage dark = QImage::fromData(res.GetZipItemData("skin/UI/" + QString::fromLatin1(picture)));
        const QImage light = QImage::fromData(res.GetZipItemData("skin/UI_light/" + QString::fromLatin1(picture)));
        EXPECT_FALSE(dark.isNull()) << picture;
        // Two null images would have equal sizes, so the null check on the dark one is needed too.
        // Once that one has decoded, a light one that has not fails here.
        EXPECT_EQ(dark.size(), light.size()) << picture;
    }
}

TEST(SettingsPictures, GuideAnimationsDecodeEveryFrame)
{
    ZUnZip res;
    ASSERT_TRUE(res.OpenZip(kRes));
    for (const char* gif : {"vkboard.gif", "shortkeysetting.gif", "backup.gif", "appsetting.gif", "devsetting.gif"}) {
        QByteArray data = res.GetZipItemData("skin/gif/" + QString::fromLatin1(gif));
        // The buffer works on data itself and makes no copy, so data has to outlive both buffer
        // and reader.
        QBuffer buffer(&data);
        QImageReader reader(&buffer, "gif");
        int frames = 0;
        QImage first, last;
        // A null image ends the loop at the last frame and on a decoding error alike; the count of
        // 8 below tells the two apart.
        for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) {
            if (frames++ == 0)
                first = frame;
            last = frame;
        }
        EXPECT_EQ(frames, 8) << gif << " " << reader.errorString().toStdString();
        EXPECT_EQ(last.size(), QSize(472, 313)) << gif;
        EXPECT_NE(first, last) << gif << " moves";
    }
}

} // namespace
