/*
 * Drives the device settings popup through its own widgets and checks what reaches the
 * configuration, the driver messages and the files on disk. The fixture replaces the page's file
 * chooser and message box with static functions, so a test sets the answers beforehand and reads
 * the recorded texts afterwards. Widgets are looked up by object name on the singleton page, which
 * has to be opened first, and work that is posted or done on another thread needs a Deliver or a
 * wait before its result is checked. The later tests move backups in and out with the keyboards
 * file beside the settings file, and compare memory, both files and a fresh load.
 */
#include "tests/pages/device/PopupFixture.h"

#include "pages/device/ZDevSettingPage.h"
#include "pages/device/ZScreenCalibrateDlg.h"
#include "pages/vkeyboard/ZVKeyBoardMngPage.h"
#include "pages/vkeyboard/ZVKeyBoardWnd.h"
#include "model/ZPageParts.h"
#include "platform/PlatformFolders.h"
#include "settings/store/StoreSaver.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZScrollBarUI.h"
#include "skin/ZSliderUI.h"
#include "tests/app/JsonFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/StoreThreadHold.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowThread.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// Prefix of the widgets' object names. Find appends the role, so "ZButtonUI_OSD" is looked up as
// "ZDevSettingPage_ZButtonUI_OSD".
const QString P = QStringLiteral("ZDevSettingPage_");

TEST(DevSettingTexts, BackupNamesDeviceCodesAndSleepTimes)
{
    // Input and expected path. A missing suffix is added, ".ek" is kept in either case, and
    // another suffix is replaced. The dot in the folder "u.v1" must not be taken for the start of
    // a suffix, whether the path uses slashes or backslashes.
    const std::pair<const char*, const char*> paths[] = {
        {"/home/u/backup", "/home/u/backup.ek"},
        {"/home/u/backup.EK", "/home/u/backup.EK"},
        {"/home/u/backup.json", "/home/u/backup.ek"},
        {"/home/u.v1/backup", "/home/u.v1/backup.ek"},
        {"C:\\u.v1\\backup", "C:\\u.v1\\backup.ek"}};
    for (const auto& p : paths)
        EXPECT_EQ(ZDevSettingPage::BackupPath(QString::fromLatin1(p.first)), QString::fromLatin1(p.second)) << p.first;

    // The leading "CUS_" is cut and the later underscore stays. A code without that prefix comes
    // back unchanged.
    EXPECT_EQ(ZDevSettingPage::DevCode("CUS_V65C_X"), "V65C_X");
    EXPECT_EQ(ZDevSettingPage::DevCode("V65C"), "V65C");
    // The index is the stored value, 0 to 5. The slider test relies on the same scale: value 4
    // reads "1.5hr" and 5 reads "2hr".
    const char* const sleeps[] = {"无", "15mins", "30mins", "1hr", "1.5hr", "2hr"};
    for (int v = 0; v <= 5; ++v)
        EXPECT_EQ(ZPageParts::DormantText(v), QString::fromUtf8(sleeps[v]));
    // Values outside 0 to 5 get the text of value 1 on both sides; they are not clamped to the
    // nearest end.
    EXPECT_EQ(ZPageParts::DormantText(6), "15mins");
    EXPECT_EQ(ZPageParts::DormantText(-1), "15mins");
}

// The program's own file chooser, before the fixture answers in its place.
const ZDevSettingPage::ChooseFileFunc kRealChooser = ZDevSettingPage::s_ChooseFile;

// Answers of the file chooser and the message boxes, and what was shown.
struct Dialogs {
    // The page calls plain functions without an object, so this state has to be static. It
    // outlives a test, which is why SetUp resets it.
    static QString file;
    // What the message box returns: 1 confirms a question, 0 declines it.
    static int answer;
    static QStringList shown;
    // Gives the same path for opening and saving. The empty path that SetUp leaves stands for a
    // cancelled chooser.
    static QString Choose(bool) { return file; }
    // The comma operator records the text first and then returns the answer. Questions are
    // recorded as well as reports, so tests mostly look at the last entry.
    static int Message(QWidget*, const QString& text, int) { return shown << text, answer; }
};
QString Dialogs::file;
int Dialogs::answer = 1;
QStringList Dialogs::shown;

// "vk.js" of this test's own, in the folder of its settings (`folder`), as
// the programs keep them: an import lands both files together, in one
// folder.
class KeyboardsBesideTheSettings {
public:
    // Built before a test creates keyboards, so that they are saved as "vk.js" in this folder, the
    // path the test then reads back.
    explicit KeyboardsBesideTheSettings(const QString& folder) { ZVKeyboardMng::SetDataFolder(folder); }
    ~KeyboardsBesideTheSettings()
    {
        // The keyboards in memory are dropped before the folder is changed back, so none of them
        // is carried over to the next test's folder.
        ZVKeyboardMng::Release();
        ZVKeyboardMng::SetDataFolder(QString());
    }
    // The destructor changes global state. A copy that went out of scope would release the
    // keyboards and reset the folder while the original is still in use.
    KeyboardsBesideTheSettings(const KeyboardsBesideTheSettings&) = delete;
    KeyboardsBesideTheSettings& operator=(const KeyboardsBesideTheSettings&) = delete;
};

// The host window has a fixed size of 1000 by 670 because the popup's position is computed from
// it; the expected numbers in the opening test depend on this size.
class DevSettingPage : public PopupFixture {
protected:
    void SetUp() override
    {
        PopupFixture::SetUp();
        // A path left from the test before would turn a chooser meant as cancelled into a real
        // export or import.
        Dialogs::file.clear();
        Dialogs::answer = 1;
        Dialogs::shown.clear();
        ZDevSettingPage::s_ChooseFile = &Dialogs::Choose;
        ZDevSettingPage::s_Message = &Dialogs::Message;
        m_host.resize(1000, 670);
        m_host.show();
    }
    void TearDown() override
    {
        // Open makes the page a child of m_host. It is released here, while the host still exists;
        // otherwise the host's destructor would delete the page as its child and the singleton
        // would keep a dangling pointer.
        ZDevSettingPage::Release();
        // The calibration test leaves this singleton dialog on screen, and it would still be
        // visible in the next test.
        ZScreenCalibrateDlg::GetInstance()->hide();
        PopupFixture::TearDown();
    }
    ZDevSettingPage* Open()
    {
        ZDevSettingPage* page = ZDevSettingPage::GetInstance();
        // setParent hides a widget, so the parent has to be set before the page is shown.
        // ShowModal does not wait for the popup to close: the tests go on with the page it leaves
        // open.
        page->setParent(&m_host);
        page->SetFloat(true);
        page->ShowModal();
        return page;
    }
    // Matches both the name and the type and yields null if either differs. The helpers below use
    // the result without a check, so the role must name an existing child of type T.
    template <class T> T* Find(const char* role) { return ZDevSettingPage::GetInstance()->findChild<T*>(P + role); }
    // isHidden looks at the widget's own flag and not at its parents. A widget inside a hidden box
    // still counts as shown here.
    bool Shown(const char* role) { return !Find<QWidget>(role)->isHidden(); }
    QString Text(const char* role) { return Find<ZLabelUI>(role)->m_strText; }
    void Click(const char* role)
    {
        ZButton* b = Find<ZButton>(role);
        // Emits the signal directly, so it works on a button that is scrolled out of view, hidden
        // or disabled. A test that needs the real mouse path uses QTest::mouseClick instead.
        emit b->Clicked(b);
    }
    static sUIPenConfig Pen()
    {
        // Read anew on each call, so a check sees what is stored at that moment and not what a
        // widget shows.
        sUIPenConfig pen;
        DevInterface::GetPenConfig(pen);
        return pen;
    }
    static sUITabletConfig Tablet()
    {
        sUITabletConfig t;
        DevInterface::GetTabletConfig(t);
        return t;
    }
    static void Mouse(QWidget* w, QEvent::Type type, QPoint p) { SendMouse(w, type, p); }
    // The current device's backup exported through the page into "mine.ek"
    // (Dialogs::file), as it was written.
    void Export(Json::Value& backup)
    {
        Dialogs::file = m_data.path() + "/mine.ek";
        Click("ZButtonUI_ExportBackups");
        Deliver();
        // A fatal assertion needs a void function, hence the result through the reference. It
        // leaves just this helper, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as
        // well.
        ASSERT_EQ(Dialogs::shown.last(), "导出成功");
        backup = ReadJsonFile(Dialogs::file);
    }

    QWidget m_host;
};

// Export offers a file named after the device and the day in the documents
// folder; import opens there.
TEST_F(DevSettingPage, BackupDialogsOpenInTheDocumentsFolder)
{
    Json::Value desc = Description("dev-1", "CUS_A");
    // Two different names, because the product name may come from either field.
    desc["param"]["sProductName"] = "数位板 A";
    desc["param"]["sProductName_Abroad"] = "Tablet A";
    Drive({List({{"dev-1", "CUS_A"}}), desc});
    sTabletInfo info;
    ASSERT_TRUE(DevInterface::GetDevInfo("dev-1", info));
    DevInterface::SetCurTabletInfoEx(info);
    Deliver();
    Open();
    const QString docs = Platform::Folders::Documents();
    ASSERT_TRUE(QDir(docs).exists()) << docs.toStdString();
    const QString product = DevInterface::GetCurTabletInfo().GetProductName();
    // The test does not fix which of the two names is in use. It accepts either and then expects
    // the suggested file name to start with the one that was returned.
    ASSERT_TRUE(product == "Tablet A" || product == QString::fromUtf8("数位板 A")) << product.toStdString();
    ZDevSettingPage::s_ChooseFile = kRealChooser;
    struct Case { const char* button; bool save; };
    for (const Case& c : {Case{"ZButtonUI_ExportBackups", true}, Case{"ZButtonUI_LoadBackups", false}}) {
        SCOPED_TRACE(c.button);
        QString folder, name;
        bool seen = false;
        // The real chooser runs its own event loop, so Click does not return until the dialog is
        // closed. The timer fires inside that loop, reads the dialog and rejects it; without it
        // the test would hang.
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // The dialog may not be up yet at the first tick, and a tick may still come while it
            // closes. Both are skipped.
            if (!dialog || seen)
                return;
            seen = true;
            folder = dialog->directory().absolutePath();
            // "fileNameEdit" is the object name of the name field in Qt's own dialog, so this step
            // depends on the chooser not using the native one.
            name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            dialog->reject();
        });
        look.start(20);
        // Midnight may pass while the dialog is open. The day is taken before and after, and a
        // name with either date is accepted.
        const QDate before = QDate::currentDate();
        Click(c.button);
        const QDate after = QDate::currentDate();
        ASSERT_TRUE(seen);
        EXPECT_EQ(folder, docs);
        if (c.save) {
            EXPECT_TRUE(name == product + " " + before.toString(Qt::ISODate) + ".ek"
                        || name == product + " " + after.toString(Qt::ISODate) + ".ek")
                << name.toStdString();
        } else {
            EXPECT_EQ(name, QString());
        }
        EXPECT_TRUE(Dialogs::shown.isEmpty()) << "a cancelled dialog does nothing";
    }
    // Characters no file name takes.
    sTabletInfo odd = DevInterface::GetCurTabletInfo();
    // The slash, the colon and the quotes each become a dash, so the name turns into "Pad 1-2-
    // -A-". Both name fields are set, so the result does not depend on which one is used.
    odd.sProductName = odd.sProductName_Abroad = QStringLiteral("Pad 1/2: \"A\"");
    EXPECT_EQ(ZDevSettingPage::SuggestedBackup(odd, QDate(2026, 3, 4)), docs + "/Pad 1-2- -A- 2026-03-04.ek");
}

TEST_F(DevSettingPage, OpeningPlacesAndFillsThePopup)
{
    ConnectDevice(QStringLiteral("CUS_A"), {"bMonitor", "bOSD", "bBattery"});
    ZDevSettingPage* page = Open();
    EXPECT_TRUE(page->isVisible());
    // Works out to (695, 10): 105 / 2 is 52 in integer arithmetic, less 42.
    EXPECT_EQ(page->pos(), QPoint(1000 - 293 - 12, (670 - 565) / 2 - 42));
    EXPECT_EQ(Text("ZLableUI_DevVer"), ZTextConvert::Text(QStringLiteral("固件版本：")) + "CUS_A_1.2.3");
    EXPECT_TRUE(Shown("ZButtonUI_Calibration"));
    EXPECT_TRUE(Shown("ZButtonUI_OSD"));
    EXPECT_TRUE(Shown("ZBoxUI_Pressure"));
    EXPECT_TRUE(Shown("ZBoxUI_Preference"));
    EXPECT_EQ(Find<ZSliderUI>("ZSliderUI_LCDBrightness")->GetValue(), 3);
    EXPECT_EQ(Text("ZLableUI_LCDBrightness"), "3");
    EXPECT_EQ(Find<ZSliderUI>("ZSliderUI_DormantTime")->GetValue(), 2);
    EXPECT_EQ(Text("ZLableUI_DormantTime"), "30mins");
    EXPECT_EQ(Find<ZSliderUI>("ZSliderUI_MouseSensibility")->GetValue(), 50);   // speed 0.5
    EXPECT_EQ(Text("ZLableUI_MouseSensibility"), "50");
    EXPECT_FALSE(Find<ZSliderUI>("ZSliderUI_MouseSensibility")->isEnabled());   // mouse mode off
    // The brightness is sent at the first opening; the sleep time is asked for.
    EXPECT_EQ(SentFor(36).size(), 1u);
    const std::vector<QString> asked = SentFor(41);   // the fixture's markers are 41 too
    // Counts the entries that carry the device id, because the fixture's markers of the same type
    // would spoil a check of the total size.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), QStringLiteral("dev-1")), 1);
}

TEST_F(DevSettingPage, PanelsFollowTheModelAndItsCapabilities)
{
    // Neither the model nor the flags decide alone. Without flags, "Pellan_V612" shows the
    // preferences but no pressure panel, and "CUS_D" shows the reverse.
    struct Case {
        const char* type;
        std::vector<const char*> flags;
        bool pressure, preference, calibration, osd;
    };
    const Case cases[] = {{"Pellan_V612", {}, false, true, false, false},
                          {"CUS_A", {"bMonitor"}, true, true, true, false},
                          {"CUS_D", {}, true, false, false, false}};
    for (const Case& c : cases) {
        // A separate id per model makes each round a new device; the assertion below confirms that
        // it has become the current one.
        ConnectDevice(QString::fromLatin1(c.type), c.flags, QStringLiteral("id-") + c.type);
        ASSERT_EQ(DevInterface::GetCurTabletInfo().sDevType, QString::fromLatin1(c.type));
        Open();
        EXPECT_EQ(Shown("ZBoxUI_Pressure"), c.pressure) << c.type;
        EXPECT_EQ(Shown("ZBoxUI_Preference"), c.preference) << c.type;
        // Shown ignores hidden parents, so the box around the button is asked as well. The button
        // alone could count as shown inside a hidden panel.
        EXPECT_EQ(Shown("ZButtonUI_Calibration") && ZDevSettingPage::GetInstance()->findChild<QWidget*>(P + "ZButtonUI_Calibration")->parentWidget()->isVisible(), c.calibration) << c.type;
        EXPECT_EQ(Find<QWidget>("ZButtonUI_OSD")->isVisible(), c.osd) << c.type;
        // Without this the next round would open the page built for the model before.
        ZDevSettingPage::Release();
    }
}

TEST_F(DevSettingPage, AModelWithoutCapabilitiesHasItsOptionsSwitchedOff)
{
    ConnectDevice(QStringLiteral("CUS_D"));
    sUIPenConfig pen = Pen();
    // Stores options that this model does not offer, before the page exists. Opening has to clear
    // them in the store; hiding their controls would leave them in effect with no way to switch
    // them off.
    pen.Enable(sUIPenConfig::PenOpt_MouseMode, true);
    pen.Enable(sUIPenConfig::PenOpt_GameMode, true);
    DevInterface::ModifyPenCfg(pen);
    ASSERT_TRUE(Tablet().IsEnable(sUITabletConfig::TabOpt_KeyView));   // stored 257
    Open();
    EXPECT_FALSE(Pen().IsEnable(sUIPenConfig::PenOpt_MouseMode));
    EXPECT_FALSE(Pen().IsEnable(sUIPenConfig::PenOpt_GameMode));
    EXPECT_FALSE(Tablet().IsEnable(sUITabletConfig::TabOpt_KeyView));
    for (const char* box : {"ZBoxUI_Preference_LCD", "ZBoxUI_Preference_Dormant", "ZBoxUI_Preference_MouseModal",
                            "ZBoxUI_Preference_EnablePressKeyView"})
        EXPECT_FALSE(Shown(box)) << box;
}

TEST_F(DevSettingPage, SwitchesStoreTheirOption)
{
    ConnectDevice(QStringLiteral("CUS_A"));
    Open();
    // Pairs a switch with a reader of the stored option, so the loop can compare the widget with
    // the configuration.
    struct Case {
        const char* name;
        std::function<bool()> stored;
    };
    const Case cases[] = {
        {"ZOptionUI_EnableDipAngle", [] { return Pen().IsEnable(sUIPenConfig::PenOpt_Tilt); }},
        {"ZOptionUI_EnablePressure", [] { return Pen().IsEnable(sUIPenConfig::PenOpt_Pressure); }},
        {"ZOptionUI_EnablePressKeyView", [] { return Tablet().IsEnable(sUITabletConfig::TabOpt_KeyView); }},
        {"ZOptionUI_MouseModal", [] { return Pen().IsEnable(sUIPenConfig::PenOpt_MouseMode); }}};
    for (const Case& c : cases) {
        ZOptionUI* sw = Find<ZOptionUI>(c.name);
        // The switch is flipped from whatever state it has, after checking that it agrees with the
        // store. The test thus does not depend on an option's factory value.
        const bool was = sw->IsSelected();
        ASSERT_EQ(c.stored(), was) << c.name;
        sw->Selected(!was, true);
        EXPECT_EQ(c.stored(), !was) << c.name;
    }
    // The mouse mode was flipped last, and the sensitivity slider has to follow it without the
    // page being opened again.
    EXPECT_EQ(Find<ZSliderUI>("ZSliderUI_MouseSensibility")->isEnabled(), Pen().IsEnable(sUIPenConfig::PenOpt_MouseMode));
}

TEST_F(DevSettingPage, SlidersStoreCommittedValuesOnly)
{
    ConnectDevice(QStringLiteral("CUS_A"));
    Open();
    Sent();   // what the opening sent has arrived
    // Opening can itself send a brightness. The record is emptied so that the counts below start
    // at zero.
    m_driver.Clear();
    ZSliderUI* lcd = Find<ZSliderUI>("ZSliderUI_LCDBrightness");
    // A fixed size gives the track a known length; the rectangles below are in the slider's own
    // coordinates.
    lcd->resize(231, 14);
    QRect fill, thumb, track;
    lcd->GetThumbRect(fill, thumb, track);
    Mouse(lcd, QEvent::MouseButtonPress, thumb.center());
    QStringList labels;
    // Drags from the thumb at 3 towards the right end in steps of 10 pixels, so the label passes 4
    // on its way to 5. The last step may stop up to 9 pixels short of the end and must still read
    // 5.
    for (int x = thumb.center().x(); x <= track.right(); x += 10) {
        Mouse(lcd, QEvent::MouseMove, QPoint(x, thumb.center().y()));
        labels << Text("ZLableUI_LCDBrightness");
    }
    EXPECT_TRUE(labels.contains("4")) << labels.join(",").toStdString() << " " << thumb.center().x() << " " << track.right();
    EXPECT_EQ(labels.last(), "5");
    // During the drag just the label follows. Storing and sending wait for the release, which
    // keeps a drag from flooding the driver with values.
    EXPECT_TRUE(SentFor(36).empty());
    Mouse(lcd, QEvent::MouseButtonRelease, QPoint(track.right(), thumb.center().y()));
    const std::vector<Json::Value> mails = ParamsOf(36);
    // One message for the whole drag, with the value at the release.
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(mails[0]["Brightness"].asInt(), 5);
    EXPECT_EQ(Tablet().GetBrightness(), 5);

    // The slider counts hundredths of the pen's mouse speed, so 37 is stored as 0.37.
    Find<ZSliderUI>("ZSliderUI_MouseSensibility")->SetValue(37, true);
    EXPECT_FLOAT_EQ(Pen().MouseSpeed, 0.37f);
    EXPECT_EQ(Text("ZLableUI_MouseSensibility"), "37");

    Find<ZSliderUI>("ZSliderUI_DormantTime")->SetValue(4, true);
    EXPECT_EQ(Text("ZLableUI_DormantTime"), "1.5hr");
    const std::vector<Json::Value> sleep = ParamsOf(37);
    ASSERT_EQ(sleep.size(), 1u);
    EXPECT_EQ(sleep[0]["DormantTime"].asInt(), 4);
    EXPECT_EQ(Tablet().GetDormantTime(), 4);

    Json::Value answer;
    answer["DormantTime"] = 5;
    // Plays the driver's answer to the question for the sleep time. The slider and its label take
    // the value over, but it must not travel back as if the user had chosen it.
    ZCmd::PostCmd(ZMsg::DormantTime, sCmdParam(0, 0, answer), false);
    Deliver();
    EXPECT_EQ(Find<ZSliderUI>("ZSliderUI_DormantTime")->GetValue(), 5);
    EXPECT_EQ(Text("ZLableUI_DormantTime"), "2hr");
    EXPECT_EQ(ParamsOf(37).size(), 1u);   // the driver's own value is not sent back
}

TEST_F(DevSettingPage, PressesOutsideCloseAndInsideDragTheBody)
{
    ConnectDevice(QStringLiteral("CUS_A"));
    ZDevSettingPage* page = Open();
    ZScrollBarUI* bar = page->Body()->GetScrollBar();
    ZLabelUI* text = Find<ZLabelUI>("ZLableUI_ProductName");
    // A press on a plain label grabs the popup's body for scrolling, and the release lets it go.
    Mouse(text, QEvent::MouseButtonPress, QPoint(5, 5));
    EXPECT_TRUE(bar->m_bDragging);
    Mouse(text, QEvent::MouseButtonRelease, QPoint(5, 5));
    EXPECT_FALSE(bar->m_bDragging);
    // Far more than the content needs, to bring the lower end into view. The assertion below makes
    // sure that the slider really lies inside the popup before it is pressed.
    page->Body()->VScrollTo(10000);   // the sliders are below the fold
    ZSliderUI* slider = Find<ZSliderUI>("ZSliderUI_LCDBrightness");
    ASSERT_TRUE(page->rect().contains(slider->mapTo(page, QPoint(2, 2))));
    // A slider needs the drag for itself, so a press on it must not start scrolling the body.
    Mouse(slider, QEvent::MouseButtonPress, QPoint(2, 2));
    EXPECT_FALSE(bar->m_bDragging);
    Mouse(slider, QEvent::MouseButtonRelease, QPoint(2, 2));
    EXPECT_TRUE(page->isVisible());

    Mouse(&m_host, QEvent::MouseButtonPress, QPoint(10, 10));
    EXPECT_FALSE(page->isVisible());
    // Plain show and not ShowModal, so the watch for presses outside is not set up again and the
    // next press leaves the page open.
    page->show();
    Mouse(&m_host, QEvent::MouseButtonPress, QPoint(10, 10));   // the filter went with the first press
    EXPECT_TRUE(page->isVisible());

    sCmdParam none;
    // A change of the device list closes the popup too, since the device it shows may be gone. The
    // command is handed straight to the handler.
    page->OnCmd(ZMsg::UpDateDevList, none);
    EXPECT_FALSE(page->isVisible());
}

TEST_F(DevSettingPage, CalibrationButtonOpensTheCalibrationOnTheMappedDisplay)
{
    ConnectDevice(QStringLiteral("CUS_A"), {"bMonitor"});
    ZDevSettingPage* page = Open();
    Click("ZButtonUI_Calibration");
    // The popup has to give way, as the calibration takes over the mapped display.
    EXPECT_FALSE(page->isVisible());
    ZScreenCalibrateDlg* dlg = ZScreenCalibrateDlg::GetInstance();
    EXPECT_TRUE(dlg->isVisible());
    const ZQX::RECT r = ZShell::GetScreenCalibrateRect();
    EXPECT_EQ(dlg->size(), QSize(r.right - r.left, r.bottom - r.top));
    // Compared as a whole list: exactly one message of type 6, carrying the current device's id.
    EXPECT_EQ(SentFor(6), std::vector<QString>{"dev-1"});
}

TEST_F(DevSettingPage, ExportImportAndRestoreReportTheirOutcome)
{
    KeyboardsBesideTheSettings keyboards(m_data.path() + "/data");
    ConnectDevice(QStringLiteral("CUS_A"));
    Open();
    Click("ZButtonUI_ExportBackups");   // chooser cancelled
    EXPECT_TRUE(Dialogs::shown.isEmpty());

    // The blanks at the end are trimmed before the suffix is added, so "mine  " becomes "mine.ek".
    Dialogs::file = m_data.path() + "/mine  ";
    Click("ZButtonUI_ExportBackups");
    Deliver();
    EXPECT_TRUE(QFile::exists(m_data.path() + "/mine.ek"));
    EXPECT_EQ(Dialogs::shown, QStringList{"导出成功"});

    // "mine.ek" is a regular file by now and nothing can be created below it, so the export has to
    // fail whatever rights the user has.
    Dialogs::file = m_data.path() + "/mine.ek/x";   // below a file
    Click("ZButtonUI_ExportBackups");
    Deliver();
    EXPECT_EQ(Dialogs::shown.last(), "导出失败");

    // Import: changed settings come back from the backup.
    sUIPenConfig pen = Pen();
    pen.Enable(sUIPenConfig::PenOpt_Tilt, !pen.IsEnable(sUIPenConfig::PenOpt_Tilt));
    // The copy was flipped just above, so its opposite is the value the backup holds. If tilt was
    // on at the export, the copy now has it off and this is true.
    const bool exported = !pen.IsEnable(sUIPenConfig::PenOpt_Tilt);
    DevInterface::ModifyPenCfg(pen);
    Dialogs::file = m_data.path() + "/mine.ek";
    Dialogs::answer = 0;
    Click("ZButtonUI_LoadBackups");   // not confirmed
    EXPECT_NE(Pen().IsEnable(sUIPenConfig::PenOpt_Tilt), exported);
    // Discards commands still waiting from the steps before, so that the log counts just what the
    // import sends.
    ZCmd::DropPending();
    Dialogs::answer = 1;
    BusLog log;
    Click("ZButtonUI_LoadBackups");
    Deliver();
    EXPECT_EQ(Pen().IsEnable(sUIPenConfig::PenOpt_Tilt), exported);
    EXPECT_EQ(Dialogs::shown.last(), "导入成功");
    // The import announces itself once, after the new settings are in place; more announcements
    // would make the pages reload repeatedly.
    EXPECT_EQ(log.Count(ZMsg::DevConfigChanged), 1);

    Dialogs::file = m_data.path() + "/nothing.ek";
    Click("ZButtonUI_LoadBackups");
    Deliver();
    EXPECT_EQ(Dialogs::shown.last(), "导入失败");

    // Restore: the factory brightness 3 comes back.
    ZShell::SetBrightness(5);
    // Brightness was just moved away from 3. Otherwise the check below would pass even if the
    // restore did nothing.
    BusLog restore;
    Click("ZButtonUI_RestoreDefault");
    Deliver();
    EXPECT_EQ(Tablet().GetBrightness(), 3);
    EXPECT_EQ(Dialogs::shown.last(), "恢复默认设置成功");
    // Fatal, because the next line reads through the entry that Last returns, which needs at least
    // one command in the log.
    ASSERT_EQ(restore.Count(ZMsg::ResetToDefaultConfig), 1);
    EXPECT_EQ(restore.Last(ZMsg::ResetToDefaultConfig)->param.vParam["RDCode"].asString(), "CUS_A");
    EXPECT_EQ(restore.Count(ZMsg::DevConfigChanged), 1);
}

// An import either lands whole (the device's settings and its keyboards,
// which its keys name by their place) or changes nothing, in memory or in
// either file: when the keyboards cannot be saved (a folder has the file's
// name) or the settings cannot (a full disk).
TEST_F(DevSettingPage, AnImportThatCannotBeSavedWholeChangesNothing)
{
    KeyboardsBesideTheSettings keyboards(m_data.path() + "/data");
    const QString dev = QStringLiteral("CUS_A");
    const QString vk = m_data.path() + "/data/vk.js";
    const QString settings = IEKeySetting::SettingsFilePath();
    ConnectDevice(dev);
    ZVKeyboardMng::CreateVKeyboard(dev, ZVKeyboard::Layout_Ring);
    ASSERT_TRUE(TestHelper::AsTheTest([] { return ZVKeyboardMng::Save(); }));
    Open();
    Json::Value backup;
    ASSERT_NO_FATAL_FAILURE(Export(backup));
    // The backup holds more than a full disk takes.
    backup["EKeyCfg"]["Notes"] = std::string(16 * 1024, 'n');
    // The 16384 characters in "Notes" go beyond the limit of 4096 set further down, so the
    // settings cannot be written with them. The key also marks the import: if it appears in the
    // file, something of the backup got through.
    ASSERT_TRUE(TestHelper::WriteFile(Dialogs::file, QByteArray::fromStdString(Json::FastWriter().write(backup))));

    // Since the export: another keyboard, the pen's tilt.
    ZVKeyboardMng::CreateVKeyboard(dev, ZVKeyboard::Layout_Rect);
    // The device now has two keyboards and the backup one. The size of the list later tells which
    // state is in place.
    ASSERT_TRUE(TestHelper::AsTheTest([] { return ZVKeyboardMng::Save(); }));
    sUIPenConfig pen = Pen();
    pen.Enable(sUIPenConfig::PenOpt_Tilt, !pen.IsEnable(sUIPenConfig::PenOpt_Tilt));
    DevInterface::ModifyPenCfg(pen);
    Deliver();   // its save landed
    // Copies of the state before the import, twice in memory and twice as file contents, against
    // which a failed import is compared.
    const Json::Value node = IEKeySetting::Root()[dev.toStdString()];
    const Json::Value lists = ZVKeyboardMng::GetDevVKListJson(dev);
    const QByteArray settingsText = TestHelper::ReadFile(settings);
    const QByteArray vkText = TestHelper::ReadFile(vk);

    // Each row sets up its obstacle, lets the import fail and clears the obstacle again. The full
    // disk is not set up by the functions but by the limit inside the loop.
    const struct {
        const char* what;
        std::function<void()> hinder;
        std::function<void()> free;
        bool fullDisk;
    } rows[] = {
        {"the keyboards cannot be saved",
         [&] {
             ASSERT_TRUE(QFile::remove(vk));
             // A folder takes the file's name, and the folder within it keeps it from being
             // removed as an empty one.
             ASSERT_TRUE(QDir().mkpath(vk + "/in-the-way"));
         },
         [&] {
             ASSERT_TRUE(QDir(vk).removeRecursively());
             // Writes the old contents back, so the next row starts from the same files.
             ASSERT_TRUE(TestHelper::WriteFile(vk, vkText));
         },
         false},
        {"the settings cannot be saved", [] {}, [] {}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        row.hinder();
        {
            // The limit exists just for the full disk row. The block ends it before the test
            // writes files itself, and Deliver stays inside because the import does its writing
            // during that wait.
            std::unique_ptr<TestHelper::FileSizeLimit> full;
            if (row.fullDisk)
                full = std::make_unique<TestHelper::FileSizeLimit>(4096);
            Click("ZButtonUI_LoadBackups");
            // The import works off the window's thread.
            Deliver();
        }
        EXPECT_EQ(Dialogs::shown.last(), "导入失败");
        // Both halves are checked in both rows. If the keyboards fail, the settings must not have
        // changed either, and the other way round.
        EXPECT_EQ(IEKeySetting::Root()[dev.toStdString()], node);
        EXPECT_EQ(ZVKeyboardMng::GetDevVKListJson(dev), lists);
        EXPECT_EQ(TestHelper::ReadFile(settings), settingsText);
        row.free();
        EXPECT_EQ(TestHelper::ReadFile(vk), vkText);
        // A later save writes nothing of the import.
        ASSERT_TRUE(TestHelper::AsTheTest([] { return IEKeySetting::Save(); }));
        ASSERT_TRUE(TestHelper::AsTheTest([] { return ZVKeyboardMng::Save(); }));
        EXPECT_FALSE(ReadJsonFile(settings)[dev.toStdString()].isMember("Notes"));
        // Both keyboards are still there; one would mean that the backup's list had been saved
        // after all.
        EXPECT_EQ(ReadJsonFile(vk)[dev.toStdString()].size(), 2u);
    }
    // With room for both, it lands whole.
    Click("ZButtonUI_LoadBackups");
    Deliver();
    EXPECT_EQ(Dialogs::shown.last(), "导入成功");
    EXPECT_TRUE(ReadJsonFile(settings)[dev.toStdString()].isMember("Notes"));
    // The single keyboard of the backup replaces the two; the lists are not merged.
    EXPECT_EQ(ReadJsonFile(vk)[dev.toStdString()].size(), 1u);
}

// What the user does while an import waits behind a save and while it
// lands, on the real pages: the keyboard page's sliders, a rename, its
// refresh, the floating keyboard, an option of the device page, Restore
// Defaults. The import is taken in one step on this thread: the device's
// node and keyboards are both the backup's or both not, memory and both
// files agree, and so does the next start.
TEST_F(DevSettingPage, WhatTheUserDoesWhileAnImportWaitsIsKeptOrReplacedWhole)
{
    KeyboardsBesideTheSettings keyboards(m_data.path() + "/data");
    const QString dev = QStringLiteral("CUS_A");
    const std::string key = dev.toStdString();
    ConnectDevice(dev);
    ZVKeyboardMng::CreateVKeyboard(dev, ZVKeyboard::Layout_Rect);
    ZVKeyboardMng::CreateVKeyboard(dev, ZVKeyboard::Layout_Ring);
    ASSERT_TRUE(TestHelper::AsTheTest([] { return ZVKeyboardMng::Save(); }));
    Open();
    Json::Value backup;
    ASSERT_NO_FATAL_FAILURE(Export(backup));
    // Marks the backup so that the import is recognised later: a name in the key group and one
    // keyboard with its own GUID, where the device has two.
    backup["EKeyCfg"]["KeyGroup"]["0"]["Name"] = "imported";
    Json::Value imported = backup["VKList"][0];
    imported["GUID"] = "{imported}";
    imported["CustomName"] = "imported";
    // The list is replaced by the marked copy alone. That copy was taken first, since the original
    // entry goes with the old list.
    backup["VKList"] = Json::Value(Json::arrayValue);
    backup["VKList"].append(imported);
    ASSERT_TRUE(TestHelper::WriteFile(Dialogs::file, QByteArray::fromStdString(Json::FastWriter().write(backup))));
    const Json::Value node = IEKeySetting::Root()[key];
    const Json::Value lists = ZVKeyboardMng::GetDevVKListJson(dev);

    // Deleted at the end of the test. If an assertion leaves early, the host deletes it as its
    // child.
    auto* page = new ZVKeyBoardMngPage(&m_host);
    page->show();
    const auto slider = [page](const char* name) {
        return page->findChild<ZSliderUI*>(QStringLiteral("ZVKeyBoardMngPage_ZSliderUI_") + name);
    };
    // Counts on through all the rows, so repeated calls set changing values: the size slider runs
    // 2, 3, 4, 5, 1 and the transparency stays within 10 to 49. An unchanged value might not count
    // as a change.
    int step = 0;
    const struct {
        const char* what;
        std::function<void()> act;
        bool whileLanding;   // done again as the import lands
    } rows[] = {
        {"the size slider", [&] { slider("Size")->SetValue(1 + ++step % 5, true); }, true},
        {"the transparency slider", [&] { slider("Transparency")->SetValue(10 + ++step % 40, true); }, true},
        {"a rename",
         [&] {
             auto* edit = page->findChild<ZEditUI*>(QStringLiteral("ZVKeyBoardMngPage_ZEditUI_VKeyBoardName"));
             edit->GetEdit()->setText(QStringLiteral("renamed %1").arg(++step));
             // The page takes a new name when the field loses focus. The event is sent directly,
             // so the test does not depend on the window being active.
             QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
             QApplication::sendEvent(edit->GetEdit(), &out);
         },
         true},
        {"the page refreshed", [&] { page->UpdateUIStatus(QString()); }, true},
        {"the floating keyboard",
         [&] {
             // Looked up afresh each time, because the import may have replaced the keyboard, and
             // its GUID with it, since the last call.
             if (ZVKeyboard* kb = ZVKeyboardMng::FindVKeyboardByIndex(dev, 0))
                 ZVKeyBoardWnd::ShowVKeyBoard(dev, kb->GUID, true, 0);
         },
         true},
        {"an option ticked",
         [&] {
             ZOptionUI* tilt = Find<ZOptionUI>("ZOptionUI_EnableDipAngle");
             tilt->Selected(!tilt->IsSelected(), true);
         },
         true},
        {"Restore Defaults", [&] { Click("ZButtonUI_RestoreDefault"); }, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The device as before the import, saved.
        Json::Value before = node;
        // Hands over a fresh copy, so that the kept node stays as it was for the following rows.
        ASSERT_TRUE(IEKeySetting::ResetDevEKeyCfg(dev, before));
        IEKeySetting::SaveChange();
        ZVKeyboardMng::ResetDevVKeyboard(dev, lists);
        ZVKeyboardMng::SaveChange();
        // SaveChange just asks for a save. Both must be written before the store thread is held
        // below, or they would mix with the import's own.
        ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
        page->UpdateUIStatus(QString());
        Dialogs::answer = 1;
        // The recorded texts pile up over the rows and Restore Defaults adds its own, so success
        // is recognised by a growing count and not by the last entry.
        const int told = Dialogs::shown.count("导入成功");
        {
            // While the hold lasts the store thread does not go on, so the import has to wait and
            // the row's action falls into that gap. The end of the block lets it continue.
            TestHelper::StoreThreadHold hold;
            ASSERT_TRUE(hold.Asked());
            Click("ZButtonUI_LoadBackups");
            row.act();
        }
        ASSERT_TRUE(TestHelper::WaitUntil([&] {
            // Repeated at each poll, so that some of the actions fall close to the moment of
            // landing. Restore Defaults is left out, because it would replace the imported
            // settings if it came after them.
            if (row.whileLanding)
                row.act();
            return Dialogs::shown.count("导入成功") > told;
        }));
        // One row opens a floating keyboard, which must not stay open into the next row.
        ZVKeyBoardWnd::CloseAllWnd();
        // Waits for the saves first and then delivers what they posted to this thread. Memory and
        // files are compared only after that, as the last action may have asked for another save.
        ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
        Deliver();

        // Both the backup's, in one step: its keys name its keyboards.
        const Json::Value memoryNode = IEKeySetting::Root()[key];
        const Json::Value memoryLists = ZVKeyboardMng::GetDevVKListJson(dev);
        // Whatever the user did in between, the backup wins. The keyboard is recognised by its
        // GUID, since the rename row may have changed its name after the landing.
        EXPECT_EQ(memoryNode["KeyGroup"]["0"]["Name"].asString(), "imported");
        ASSERT_EQ(memoryLists.size(), 1u);
        EXPECT_EQ(memoryLists[0]["GUID"].asString(), "{imported}");
        // The files hold memory (as text: a number read back may be of
        // another type), and the next start finds it.
        const auto text = [](const Json::Value& v) { return Json::FastWriter().write(v); };
        EXPECT_EQ(text(ReadJsonFile(IEKeySetting::SettingsFilePath())[key]), text(memoryNode));
        EXPECT_EQ(text(ReadJsonFile(ZVKeyboardMng::FilePath())[key]), text(memoryLists));
        // Drops the lists in memory, so that Load has to take them from the file as a new start
        // would.
        ZVKeyboardMng::Release();
        ASSERT_TRUE(TestHelper::AsTheTest([] { return ZVKeyboardMng::Load(); }));
        EXPECT_EQ(text(ZVKeyboardMng::GetDevVKListJson(dev)), text(memoryLists));
    }
    delete page;
}

// A device's factory reset resets its keyboards in "vk.js" too: the next
// start finds them as the shipped archive has them (none), not as they were.
TEST_F(DevSettingPage, RestoreResetsTheDevicesKeyboardsForTheNextStart)
{
    // Needs the built application: its archive is copied into the test's bundle, so that the reset
    // works from the defaults as shipped.
    QFile shipped(QStringLiteral(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources/data.rs"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    ASSERT_TRUE(m_bundle.WriteRes(QStringLiteral("data.rs"), shipped.readAll()));
    KeyboardsBesideTheSettings keyboards(m_data.path() + "/data");
    const QString pad = QStringLiteral("PELLAN_V612");
    ConnectDevice(pad);
    ZVKeyboardMng::CreateVKeyboard(pad, 1);
    // The keyboard has to be in the file as well, otherwise the load at the end would find none
    // even without a reset.
    ASSERT_TRUE(TestHelper::AsTheTest([] { return ZVKeyboardMng::Save(); }));

    Open();
    // A real click, unlike Click. The reset and its report are finished when it returns, so they
    // are checked without a Deliver.
    QTest::mouseClick(Find<ZButton>("ZButtonUI_RestoreDefault"), Qt::LeftButton);
    EXPECT_EQ(Dialogs::shown.last(), "恢复默认设置成功");
    std::vector<QString> ids;
    ZVKeyboardMng::GetVKeyboardIDList(pad, ids);
    EXPECT_TRUE(ids.empty());

    // The program's end waits for the saves asked for (StoreSaver::Finish).
    ASSERT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
    ZVKeyboardMng::Release();
    ASSERT_TRUE(TestHelper::AsTheTest([] { return ZVKeyboardMng::Load(); }));
    ZVKeyboardMng::GetVKeyboardIDList(pad, ids);
    EXPECT_TRUE(ids.empty()) << "the file keeps the keyboards the reset removed";
}

} // namespace
