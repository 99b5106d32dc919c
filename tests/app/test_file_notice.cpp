// The notice about the user's files in both languages: a damaged file's
// copy is named with the folder it lies in, which the user can open.
#include "app/ZFileNoticeDlg.h"
#include "common/res/ZUnZip.h"
#include "common/text/ZTextConvert.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

TEST(FileNotice, ADamagedFileNamesItsCopyAndTheCopysFolderInBothLanguages)
{
    ZUnZip zip;
    ASSERT_TRUE(zip.OpenZip(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources/data.rs"));
    QByteArray dictionary = zip.GetZipItemData("Lang.json");
    ASSERT_TRUE(ZTextConvert::LoadDictionary(dictionary));
    const QString old = ZTextConvert::GetCurLangName();
    TestHelper::Finally restore([old] {
        ZTextConvert::SetCurLangName(old);
        ZTextConvert::m_vParam = Json::Value();
    });
    const QString folder = QStringLiteral("/home/ann/Apps/PellanTablet.app/Contents/Resources/Pellan/data");
    const sFileNotice damaged{sFileNotice::Damaged, folder + "/EKeySetting.dt", folder + "/EKeySetting.dt.bad.3",
                              QStringLiteral("cut short"), sFileNotice::DefaultsUsed, QString()};
    struct Case { const char* lang; const char* expected; };
    const Case cases[] = {
        {"English", "\"EKeySetting.dt\" could not be read whole. Its content was kept as \"EKeySetting.dt.bad.3\" in "
                    "the folder \"%1\". The default settings are used."},
        {"CN", "“EKeySetting.dt”无法完整读取，其内容已另存为文件夹“%1”中的“EKeySetting.dt.bad.3”。现使用默认设置。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        ZTextConvert::SetCurLangName(QString::fromLatin1(c.lang));
        EXPECT_EQ(ZFileNoticeDlg::Text(damaged).toStdString(), QString::fromUtf8(c.expected).arg(folder).toStdString());
    }
}
