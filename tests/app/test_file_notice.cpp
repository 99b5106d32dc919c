// The notice about the user's files in both languages: a damaged file's
// copy is named with the folder it lies in, which the user can open; a
// folder in a file's place is named as such.
#include "app/ZFileNoticeDlg.h"
#include "common/res/ZUnZip.h"
#include "common/text/ZTextConvert.h"
#include "model/ZPenList.h"
#include "model/ZSystemSetting.h"
#include "settings/store/StoreSaver.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "tests/app/PageFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/WaitUntil.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

// Each notice says what happened, in both languages: a damaged file's copy
// is named with the folder it lies in; a folder in a file's place is named
// as what keeps the file from being written.
TEST(FileNotice, NoticesSayWhatHappenedInBothLanguages)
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
    struct Case {
        const char* what;
        sFileNotice notice;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {"a damaged file kept aside",
         {sFileNotice::Damaged, folder + "/EKeySetting.dt", folder + "/EKeySetting.dt.bad.3",
          QStringLiteral("cut short"), sFileNotice::DefaultsUsed, QString()},
         "\"EKeySetting.dt\" could not be read whole. Its content was kept as \"EKeySetting.dt.bad.3\" in "
         "the folder \"%1\". The default settings are used.",
         "“EKeySetting.dt”无法完整读取，其内容已另存为文件夹“%1”中的“EKeySetting.dt.bad.3”。现使用默认设置。"},
        {"a folder where a file is written",
         {sFileNotice::FolderInPlace, folder + "/vk.js", QString(), QStringLiteral("a folder has its name"),
          sFileNotice::NotWritable, QString()},
         "A folder stands where the file \"vk.js\" should be. The file cannot be written until the folder is "
         "moved away.",
         "文件“vk.js”的位置上有一个同名文件夹。在该文件夹被移走之前，该文件无法写入。"},
        {"a folder where a file is read",
         {sFileNotice::FolderInPlace, folder + "/Setting.json", QString(), QStringLiteral("a folder has its name"),
          sFileNotice::DefaultsUsed, QString()},
         "A folder stands where the file \"Setting.json\" should be. The default settings are used.",
         "文件“Setting.json”的位置上有一个同名文件夹。现使用默认设置。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& lang : {std::make_pair("English", c.english), std::make_pair("CN", c.chinese)}) {
            SCOPED_TRACE(lang.first);
            ZTextConvert::SetCurLangName(QString::fromLatin1(lang.first));
            EXPECT_EQ(ZFileNoticeDlg::Text(c.notice).toStdString(),
                      QString::fromUtf8(lang.second).arg(folder).toStdString());
        }
    }
}

namespace {
class FileNoticeOnScreen : public PageFixture {};
} // namespace

// A change made on the window's thread that the disk cannot take: its file
// is written by the store's thread, which tells, and the notice shows on the
// window's thread.
TEST_F(FileNoticeOnScreen, AChangeTheDiskCannotTakeIsToldOnScreen)
{
    const QString data = m_data.path() + "/data";
    ZPenList::SetFilePath(data + "/pen.json");
    ZVKeyboardMng::SetDataFolder(data);
    TestHelper::Finally restore([] {
        ZFileNoticeDlg::Stop();
        ZPenList::SetFilePath(QString());
        ZPenList::m_vList = Json::Value();
        ZVKeyboardMng::Release();
        ZVKeyboardMng::SetDataFolder(QString());
    });
    ZFileNoticeDlg::Listen();
    struct Change {
        const char* file;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"Setting.json", [] { ZSystemSetting::SetSkin(ZSystemSetting::Skin_Light); }},
        {"pen.json", [] { ZPenList::AddPen(QStringLiteral("CUS_A"), 1); }},
        {"vk.js",
         [] {
             ZVKeyboardMng::CreateVKeyboard(QStringLiteral("CUS_A"), 1);
             ZVKeyboardMng::SaveChange();
         }},
    };
    int told = 0;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.file);
        {
            TestHelper::FileSizeLimit full(16);
            c.make();
            ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
        }
        EXPECT_FALSE(QFile::exists(data + "/" + c.file));
        ++told;
        ASSERT_TRUE(TestHelper::WaitUntil(
            [told] { return ZFileNoticeDlg::Shown() && ZFileNoticeDlg::Shown()->Lines().size() == told; }));
        EXPECT_TRUE(ZFileNoticeDlg::Shown()->Lines().last().contains(QLatin1String(c.file)))
            << ZFileNoticeDlg::Shown()->Lines().last().toStdString();
    }
}
