// Feedback dialog: counted fields and their limits, hint texts, pictures
// through the file picker, the prepared mail and the dialog's placement.
#include "tests/pages/services/SettingsPageFixture.h"

#include "common/bus/ZCmd.h"
#include "pages/services/ProFeedBackPage.h"
#include "skin/ZEditUI.h"
#include "skin/ZGDI.h"
#include "skin/ZListUI.h"

#include <QKeyEvent>
#include <QTextEdit>
#include <QUrlQuery>

namespace {

std::vector<QString> g_picks;  // what the stand-in picker returns, in order
int g_asked = 0;

// Counts the request before looking at the queue, so a cancelled pick counts too. An empty queue
// yields an empty path, which is how a cancelled pick looks to the dialog.
QString Pick(QWidget*, const QString&, const QString&, const QString&)
{
    ++g_asked;
    if (g_picks.empty())
        return QString();
    const QString path = g_picks.front();
    g_picks.erase(g_picks.begin());
    return path;
}

class FeedbackDialog : public SettingsPageFixture {
protected:
    void SetUp() override
    {
        SettingsPageFixture::SetUp();
        ProFeedBackPage::SetFilePicker(&Pick);
        // Both are globals that outlive a test, so leftovers of the previous one are dropped here.
        g_picks.clear();
        g_asked = 0;
    }
    void TearDown() override
    {
        // The dialog goes first, while the language, the settings and the bus it was built on are
        // still set up. The next test then gets a newly built one.
        ProFeedBackPage::Release();
        ProFeedBackPage::SetFilePicker(nullptr);
        SettingsPageFixture::TearDown();
    }
    // Looked up anew on every call, as are the widgets below, so these helpers still work after a
    // test releases the dialog halfway through.
    ProFeedBackPage& Dlg() { return *ProFeedBackPage::GetInstance(); }
    QLineEdit* Contact() { return Dlg().findChild<ZEditUI*>("ZProFeedBackPage_ZEditUI_Phone")->GetEdit(); }
    QTextEdit* Content() { return Dlg().findChild<ZRichEditUI*>("ZProFeedBackPage_ZEditUI_Content")->GetEdit(); }
    QString Label(const char* name) { return Dlg().findChild<ZLabelUI*>(name)->m_strText; }
    // Sends the press straight to the widget, so no real keyboard focus is needed. The counter is
    // updated by a posted command, hence the Deliver() before a caller reads the label.
    void Type(QWidget* target, Qt::Key key, const QString& text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        Deliver();
    }
    void Focus(QWidget* target, QEvent::Type type)
    {
        QFocusEvent e(type, Qt::OtherFocusReason);
        QApplication::sendEvent(target, &e);
    }
};

// The counter is fed with the length found when the key arrives, before its character is inserted.
// Typing a, b and c therefore shows 0, 1 and 2 while the field ends up holding three characters.
TEST_F(FeedbackDialog, CounterShowsTheLengthBeforeTheKey)
{
    Focus(Contact(), QEvent::FocusIn);
    EXPECT_TRUE(Contact()->text().isEmpty()) << "focus takes the hint away";
    QStringList seen;
    for (QChar c : QStringLiteral("abc")) {
        // Qt's key codes for letters equal the upper-case character codes, so 'a' has to become
        // 'A' first.
        Type(Contact(), Qt::Key(c.toUpper().unicode()), c);
        seen << Label("ZProFeedBackPage_ZLabel_PhoneNum");
    }
    EXPECT_EQ(seen, (QStringList{"0", "1", "2"}));
    EXPECT_EQ(Contact()->text(), "abc");
}

TEST_F(FeedbackDialog, FieldsStopAtTheirLimits)
{
    // The two inputs have different classes and text calls, so each row wraps them in functions
    // and one loop can run the same steps on both.
    struct Field {
        const char* what;
        std::function<QWidget*()> widget;
        std::function<void(const QString&)> set;
        std::function<QString()> get;
        const char* count;
        ZControlUI* control;
        int limit;
    };
    auto* contactUi = Dlg().findChild<ZEditUI*>("ZProFeedBackPage_ZEditUI_Phone");
    auto* contentUi = Dlg().findChild<ZRichEditUI*>("ZProFeedBackPage_ZEditUI_Content");
    const Field fields[] = {
        {"contact", [&] { return Contact(); }, [&](const QString& t) { Contact()->setText(t); },
         [&] { return Contact()->text(); }, "ZProFeedBackPage_ZLabel_PhoneNum", contactUi, 50},
        {"description", [&] { return Content(); }, [&](const QString& t) {
             Content()->setPlainText(t);
             // setPlainText leaves the cursor at the start, where Backspace would delete nothing.
             Content()->moveCursor(QTextCursor::End);
         },
         [&] { return Content()->toPlainText(); }, "ZProFeedBackPage_ZLabel_ContentNum", contentUi, 500},
    };
    const QColor red(0xFF, 0x5C, 0x5C);
    for (const Field& f : fields) {
        SCOPED_TRACE(f.what);
        // For the contact field: 50 characters, then "y" is refused, the counter reads 50 and the
        // border turns red. Backspace leaves 49, yet the counter still reads 50 because it shows
        // the length before the key. The border is no longer red.
        f.set(QString(f.limit, 'x'));
        Type(f.widget(), Qt::Key_Y, "y");
        EXPECT_EQ(f.get().length(), f.limit) << "the key is refused";
        EXPECT_EQ(Label(f.count), QString::number(f.limit));
        EXPECT_EQ(f.control->m_clrBorder, red);
        Type(f.widget(), Qt::Key_Backspace);
        EXPECT_EQ(f.get().length(), f.limit - 1);
        EXPECT_EQ(Label(f.count), QString::number(f.limit));
        EXPECT_NE(f.control->m_clrBorder, red);

        // A paste may go past the limit; then only Backspace passes.
        f.set(QString(f.limit + 5, 'x'));
        Type(f.widget(), Qt::Key_Y, "y");
        EXPECT_EQ(f.get().length(), f.limit + 5);
        Type(f.widget(), Qt::Key_Backspace);
        EXPECT_EQ(f.get().length(), f.limit + 4);
    }
}

TEST_F(FeedbackDialog, HintTextComesBackOnAnEmptyField)
{
    // The hint is the field's real text, not a placeholder, so toPlainText() returns it. Code that
    // reads the field has to tell a hint from user input.
    const QString hint = Content()->toPlainText();
    EXPECT_FALSE(hint.isEmpty());
    Focus(Content(), QEvent::FocusIn);
    EXPECT_TRUE(Content()->toPlainText().isEmpty());
    Focus(Content(), QEvent::FocusOut);
    EXPECT_EQ(Content()->toPlainText(), hint);
    auto* ui = Dlg().findChild<ZRichEditUI*>("ZProFeedBackPage_ZEditUI_Content");
    EXPECT_EQ(ui->m_clrText, ZGDI::RGBColor(ZColorCfg::dwColor_TipText));
    // An untouched hint counts as empty, in the mail and in the counter.
    EXPECT_TRUE(Dlg().MailBody().startsWith("<br/><br/>"));
    EXPECT_TRUE(Dlg().MailBody().contains("联系方式：<br/>"));
    // The hint is back in the field at this point. The counter still reads 0 for the first key, so
    // the hint's own length is not counted.
    Type(Content(), Qt::Key_A, "a");
    EXPECT_EQ(Label("ZProFeedBackPage_ZLabel_ContentNum"), "0");
}

// The hints read in the program's language, and an untouched one counts as
// empty in it too.
TEST_F(FeedbackDialog, HintsInTheProgramsLanguage)
{
    const QString contactHint = QString::fromUtf8("选填，以便我们及时反馈结果告知。");
    const QString contentHint =
        QString::fromUtf8("您的意见是我们不断改进的动力，请留下您在使用过程中遇到的问题或提出宝贵建议。");
    // Translations are looked up by the source text. Only English entries are added, so under "CN"
    // the source text itself is expected.
    ZTextConvert::m_vParam[contactHint.toStdString()]["English"] = "Optional contact";
    ZTextConvert::m_vParam[contentHint.toStdString()]["English"] = "What went wrong";
    struct Case { const char* lang; QString contact, content; };
    const Case cases[] = {
        {"English", QStringLiteral("Optional contact"), QStringLiteral("What went wrong")},
        {"CN", contactHint, contentHint},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        // The hints are set when the dialog is built. It has to be released before the language
        // changes, so that the next Contact() builds one with the new texts.
        ProFeedBackPage::Release();
        ZTextConvert::SetCurLangName(QString::fromLatin1(c.lang));
        EXPECT_EQ(Contact()->text(), c.contact);
        EXPECT_EQ(Content()->toPlainText(), c.content);
        EXPECT_TRUE(Dlg().MailBody().startsWith("<br/><br/>")) << Dlg().MailBody().toStdString();
        EXPECT_TRUE(Dlg().MailBody().contains(QString::fromUtf8("联系方式：<br/>")));
        Focus(Contact(), QEvent::FocusIn);
        Focus(Content(), QEvent::FocusIn);
        EXPECT_TRUE(Contact()->text().isEmpty());
        EXPECT_TRUE(Content()->toPlainText().isEmpty());
        Focus(Contact(), QEvent::FocusOut);
        EXPECT_EQ(Contact()->text(), c.contact);
    }
    // The table is shared by the whole process, so the entries added above must not reach later
    // tests.
    ZTextConvert::m_vParam = Json::Value();
}

TEST_F(FeedbackDialog, UpToFourPicturesThroughThePicker)
{
    QTemporaryDir dir;
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(dir.path() + "/a.png"));
    auto* add = Dlg().findChild<ZButton*>("ZProFeedBackPage_ZButtonUI_AddImage");

    QTest::mouseClick(add, Qt::LeftButton);  // cancelled pick
    EXPECT_EQ(g_asked, 1);
    EXPECT_EQ(Dlg().PictureCount(), 0);
    EXPECT_EQ(Label("ZProFeedBackPage_ZLabel_ImageCount"), "0");

    // Neither a repeated path nor a file that does not exist is turned away: each pick adds one
    // picture, and the count goes 1, 2, 3, 4.
    g_picks = {dir.path() + "/a.png", dir.path() + "/a.png", dir.path() + "/missing.png", dir.path() + "/a.png"};
    for (int i = 1; i <= 4; ++i) {
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_EQ(Dlg().PictureCount(), i);
        EXPECT_EQ(Label("ZProFeedBackPage_ZLabel_ImageCount"), QString::number(i));
    }
    EXPECT_FALSE(add->IsInnerVisible());
    EXPECT_EQ(Dlg().findChildren<ZImgView*>().size(), 4);
    // The button is hidden by now, so the handler is called directly to show that the limit holds
    // there as well. Five requests are the cancelled one plus the four that succeeded.
    Dlg().OnShowDeliog();
    EXPECT_EQ(g_asked, 5) << "a fifth pick is not offered";
    EXPECT_EQ(Dlg().PictureCount(), 4);
}

// The device name, description and contact contain &, =, ? and %, which would split the address
// into extra fields if they were not encoded. The query must still hold exactly to, subject and
// body.
TEST_F(FeedbackDialog, MailCarriesTheExactFields)
{
    ZTextConvert::SetCurLangName(QStringLiteral("English"));
    sTabletInfo dev;
    dev.sDevType = "CUS_A&cc=x@y";
    DevInterface::SetCurTabletInfo(dev);
    auto* combo = Dlg().findChild<ZCombUI*>();
    combo->SelectItem(1, true);
    // The type stays Chinese in the mail although the program's language is English, and so do the
    // captions in the body.
    EXPECT_EQ(Dlg().FeedbackType(), "功能建议");
    const QString description = "Pen lags & skips?\nsubject=hi&body=x 100%";
    const QString contact = " me@x.example?cc=a&b ";
    Content()->setPlainText(description);
    Contact()->setText(contact);
    QTest::mouseClick(Dlg().findChild<ZButton*>("ZProFeedBackPage_ZButtonUI_OK"), Qt::LeftButton);

    // Must be fatal, because the next line reads the first element.
    ASSERT_EQ(m_urls.urls.size(), 1u);
    const QUrl url = m_urls.urls[0];
    EXPECT_EQ(url.scheme(), "mailto");
    const QUrlQuery query(url);
    QStringList keys;
    for (const auto& item : query.queryItems())
        keys << item.first;
    EXPECT_EQ(keys, (QStringList{"to", "subject", "body"}));
    EXPECT_EQ(query.queryItemValue("to", QUrl::FullyDecoded), "support@pellan.example");
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Pellan驱动问题反馈");
    // The contact appears without its surrounding spaces, while the line break typed in the
    // description is kept as it was.
    const QString expected = description + "<br/><br/>问题类型：功能建议<br/>联系方式：me@x.example?cc=a&b<br/>"
                             + "设备型号：CUS_A&cc=x@y<br/>系统版本号：" + QSysInfo::prettyProductName()
                             + "<br/>驱动版本号：" + ZGlobal::GetModuleVersion(ZGlobal::GetAppFullPath(), true);
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded), expected);
    EXPECT_TRUE(Dlg().findChild<ZEditUI*>("ZProFeedBackPage_ZEditUI_Phone") != nullptr) << "the dialog keeps its contents";
    EXPECT_EQ(Content()->toPlainText(), description);
}

// Counter commands come over the command bus; a number that is no int there
// reads as absent instead of stopping the application.
TEST_F(FeedbackDialog, CounterCommandsWithNumbersOutOfRange)
{
    struct Case {
        const char* note;
        Json::Value flag;
        Json::Value length;
        const char* shown;  // counter text afterwards
        bool recoloured;    // border set by the flag
    };
    // Flag and length are judged separately. 4294967296 does not fit an int, so that flag leaves
    // the border alone while the length 4 is still shown. A length that is no int shows "-1", and
    // its valid flag still sets the border. Cutting the values to 32 bits would instead give 0 for
    // both 4294967296 and its negative.
    const Case cases[] = {
        { "plain", 0, 3, "3", true },
        { "flag beyond int", Json::UInt64(4294967296ULL), 4, "4", false },
        { "flag beyond every signed number", Json::UInt64(UINT64_MAX), 5, "5", false },
        { "length beyond int", 1, Json::Int64(-4294967296LL), "-1", true },
        { "fractional length", 1, 2.5, "-1", true },
    };
    auto* edit = Dlg().findChild<ZEditUI*>("ZProFeedBackPage_ZEditUI_Phone");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // A colour unlike what the flags set, so any change of the border shows that the flag was
        // used.
        const QColor marker(1, 2, 3);
        edit->m_clrBorder = marker;
        Json::Value v(Json::objectValue);
        v["flag"] = c.flag;
        v["nLen"] = c.length;
        ZCmd::PostCmd(QStringLiteral("UpdateProfbPage_pEdit"), sCmdParam(0, 0, v));
        Deliver();
        EXPECT_EQ(Label("ZProFeedBackPage_ZLabel_PhoneNum"), QString::fromLatin1(c.shown));
        EXPECT_EQ(edit->m_clrBorder != marker, c.recoloured);
    }
}

TEST_F(FeedbackDialog, PlacementOverItsParent)
{
    // The dialog is taller than its parent, so y is (670 - 730) / 2 = -30 and its top lies above
    // the parent's. The x of 230 is right of the centred position, which would be 120.
    EXPECT_EQ(ProFeedBackPage::PlaceOverParent(QSize(1000, 670), QSize(760, 730)), QPoint(230, -30));
    EXPECT_EQ(Dlg().size(), QSize(760, 730));
}

} // namespace
