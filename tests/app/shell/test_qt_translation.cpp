// Qt's own dialogs speak the program's language: a file dialog's labels and
// buttons after the language's Qt texts are loaded.
#include "app/shell/ZQtTranslation.h"
#include "common/res/ZUnZip.h"
#include "common/text/ZTextConvert.h"
#include "tests/support/WaitUntil.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

// Loads one language after another in the same process, so each case also shows that the texts of
// the one before are gone.
TEST(QtTranslation, FileDialogsSpeakTheProgramsLanguage)
{
    ZUnZip zip;
    ASSERT_TRUE(zip.OpenZip(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources/data.rs"));
    QByteArray dictionary = zip.GetZipItemData("Lang.json");
    ASSERT_TRUE(ZTextConvert::LoadDictionary(dictionary));
    // The dictionary and the loaded texts outlive the test, so both are reset, also when an ASSERT
    // returns early.
    TestHelper::Finally restore([] {
        ZQtTranslation::Load(QString());
        ZTextConvert::m_vParam = Json::Value();
    });
    // The block of common Chinese characters; one of them in a text is enough to match.
    const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    struct Case {
        const char* lang;
        bool loaded;
        bool chinese;   // else English, Qt's own
    };
    // CN comes twice: the second time it is loaded after other languages have replaced it.
    const Case cases[] = {
        {"CN", true, true},
        {"English", false, false},
        {"Japan", false, false},   // no texts of ours: English throughout
        {"CN", true, true},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        EXPECT_EQ(ZQtTranslation::Load(QString::fromLatin1(c.lang)), c.loaded);
        // Made anew after each Load, so its labels are created in that language.
        QFileDialog dialog(nullptr, QString(), QDir::homePath());
        // A native dialog would not have the Qt widgets looked up by name below.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
        auto* name = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
        auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        ASSERT_TRUE(lookIn && name && buttons);
        QStringList texts{lookIn->text(), name->text()};
        for (QAbstractButton* b : buttons->buttons())
            texts << b->text();
        for (const QString& text : texts)
            EXPECT_EQ(text.contains(han), c.chinese) << text.toStdString();
        // An empty label has no Chinese characters either, so one English text is compared
        // exactly.
        if (!c.chinese) {
            EXPECT_EQ(lookIn->text(), QStringLiteral("Look in:"));
        }
    }
}
