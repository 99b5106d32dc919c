/*
 * Starts actions that ask the user something, takes the device away while they are open, and
 * checks where the settings end up. RunUnplugRow prepares both devices' settings, keeps their
 * stored nodes, runs the row's action with an UnplugRun and compares the file again. A row
 * installs its dialog answers or file chooser before the click that needs them, as these work
 * through timers and a static hook rather than through the click's return.
 */
#include "tests/app/UnplugRows.h"

#include "app/MainWindow.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/sys/ZGlobal.h"
#include "model/DevInterface.h"
#include "pages/keys/ZPlateShortcutPage_R79.h"
#include "settings/store/IEKeySetting.h"
#include "settings/store/StoreSaver.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZMsgDlg.h"
#include "tests/app/ShownWidgets.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowThread.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace AppTest {

// ---- dialogs and the file chooser ----

void DialogAnswers::Answer(std::function<void(ZMsgDlg*)> answer)
{
    auto* poll = new QTimer;
    // Shared, so that each tick sees the same list. A QPointer turns null when its dialog is
    // destroyed, so a later dialog at the same address still counts as new.
    auto handled = std::make_shared<std::vector<QPointer<ZMsgDlg>>>();
    QObject::connect(poll, &QTimer::timeout, [answer, handled] {
        for (ZMsgDlg* dlg : ShownWidgets::VisibleAll<ZMsgDlg>()) {
            if (std::find(handled->begin(), handled->end(), QPointer<ZMsgDlg>(dlg)) != handled->end())
                continue;
            // Noted before the answer, which may destroy the dialog; one that stays visible for
            // some ticks more is not answered twice.
            handled->push_back(dlg);
            answer(dlg);
            // One dialog a tick: the answer may have destroyed others in this list, whose plain
            // pointers would then dangle.
            return;
        }
    });
    poll->start(10);
    m_polls.push_back(poll);
}

void DialogAnswers::Stop()
{
    // The timers have no parent, so this is where they are freed. The list is emptied, so the
    // destructor may call Stop again.
    for (QPointer<QTimer>& poll : m_polls)
        delete poll.data();
    m_polls.clear();
}

void DialogAnswers::ClickOk(ZMsgDlg* dlg) { QTest::mouseClick(dlg->m_pBtnOK, Qt::LeftButton); }

FileChooser* FileChooser::s_current = nullptr;

// Choosers nest like a stack: each keeps the one before it and the page's old hook, and puts both
// back. They must therefore go in the reverse order of their making.
FileChooser::FileChooser() : m_outer(s_current), m_old(ZDevSettingPage::s_ChooseFile)
{
    s_current = this;
    ZDevSettingPage::s_ChooseFile = &FileChooser::Choose;
}

FileChooser::~FileChooser()
{
    s_current = m_outer;
    ZDevSettingPage::s_ChooseFile = m_old;
}

// The hook carries no object, so the call finds its chooser through s_current.
QString FileChooser::Choose(bool save) { return s_current && s_current->choose ? s_current->choose(save) : QString(); }

// ---- the files and the application bar ----

Json::Value SettingsFile()
{
    // The saves asked for on the window's thread landed.
    EXPECT_TRUE(StoreSaver::WaitIdle(TestHelper::kWaitMs));
    Json::Value root;
    ZGlobal::JsonObjectFromFile(IEKeySetting::SettingsFilePath(), root, 1);
    return root;
}

// Gives a copy, null when the device or the application is missing: on a const root a missing key
// reads as null and is not added. Stored paths are trimmed before they are compared, `app` is not.
Json::Value NodeOf(const Json::Value& root, const QString& dev, const QString& app)
{
    const Json::Value& node = root[dev.toStdString()];
    if (app.isEmpty())
        return node;
    for (const Json::Value& entry : node["Apps"])
        if (QString::fromStdString(entry["AppPath"].asString()).trimmed() == app)
            return entry;
    return Json::Value();
}

std::vector<ZOptionUI*> AppCells(MainWindow& window)
{
    std::vector<ZOptionUI*> cells;
    if (ZHBoxUI* inner = window.AppInnerBox())
        for (int i = 0; i < inner->GetItemCount(); ++i)
            if (auto* cell = qobject_cast<ZOptionUI*>(inner->GetItemAt(i)))
                cells.push_back(cell);
    return cells;
}

// The first cell with that path, or null while there is none, so callers can poll it.
ZOptionUI* AppCell(MainWindow& window, const QString& path)
{
    for (ZOptionUI* cell : AppCells(window))
        if (cell->m_strUserData == path)
            return cell;
    return nullptr;
}

// The Enter event is sent straight to the cell, so the real pointer does not matter. `cell` must
// not be null; the result is null when no such button exists.
ZButton* DeleteButtonOf(ZOptionUI* cell)
{
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(cell, &enter);
    return cell->findChild<ZButton*>(QStringLiteral("ZButtonUI_DeleApp"));
}

// ---- the table ----

namespace {

// RunUnplugRow creates the profiles under this path and the delete row looks for its cell by it.
const QString kPaint = QStringLiteral("/Applications/Paint.app");

} // namespace

// What one run of a row shares between its action and the checks after it. It refers to the world
// and its callbacks keep `this`, so the answers are stopped before it goes.
struct UnplugRun {
    UnplugRun(const UnplugWorld& w, const QString& device, const QString& type)
        : world(w), first(device), firstType(type)
    {
    }

    const UnplugWorld& world;
    QString first;       // the device the action is for
    QString firstType;   // its model
    DialogAnswers answers;
    FileChooser chooser;
    QStringList shown;   // texts of the dialogs answered

    void Unplug(const std::function<void()>& meanwhile = {}) { world.unplug(first, meanwhile); }
    // Answers each dialog with OK and keeps its text; with `unplugFirst`
    // the device goes while the first one is open.
    void AnswerOk(bool unplugFirst)
    {
        // `asked` lives in the stored callback and counts across dialogs: the first finds 0 and
        // unplugs, the second finds 1 and is only clicked.
        answers.Answer([this, unplugFirst, asked = 0](ZMsgDlg* dlg) mutable {
            if (unplugFirst && asked++ == 0)
                Unplug();
            // Read before the click, after which the dialog may be gone.
            shown << dlg->m_pText->m_strText;
            DialogAnswers::ClickOk(dlg);
        });
    }
    // `button` is the end of the object name: "ExportBackups" clicks
    // ZDevSettingPage_ZButtonUI_ExportBackups.
    void OpenDevSetting(const char* button)
    {
        ShownWidgets::Click(ShownWidgets::Visible<ZButton>(QStringLiteral("ZButtonUI_DevSetting")));
        ShownWidgets::Click(ShownWidgets::Reveal<ZButton>(QStringLiteral("ZDevSettingPage_ZButtonUI_") + button));
    }
};

const std::vector<UnplugRow>& UnplugRows()
{
    static const std::vector<UnplugRow> rows = {
        {"restore defaults",
         [](UnplugRun& run) {
             run.AnswerOk(true);
             run.OpenDevSetting("RestoreDefault");
         },
         true},
        {"export",
         [](UnplugRun& run) {
             run.AnswerOk(false);
             const QString backup = run.world.folder + "/backup";
             // Here the device goes while the file is being chosen, not at a dialog. A path is
             // still returned, so the export cannot stop merely for want of a file.
             run.chooser.choose = [&run, backup](bool) {
                 run.Unplug();
                 return backup;
             };
             run.OpenDevSetting("ExportBackups");
             EXPECT_FALSE(QFile::exists(backup + ".ek")) << "another device's settings exported";
         },
         true},
        {"delete profile",
         [](UnplugRun& run) {
             run.AnswerOk(true);
             ZOptionUI* cell = nullptr;
             // A failed ASSERT leaves only this lambda; RunUnplugRow still stops the answers and
             // makes its checks.
             ASSERT_TRUE(TestHelper::WaitUntil([&] { return (cell = AppCell(*run.world.window, kPaint)) != nullptr; }));
             ShownWidgets::Click(DeleteButtonOf(cell));
         },
         true},
        {"group name",
         [](UnplugRun& run) {
             auto* edit = ShownWidgets::Reveal<ZEditUI>(QStringLiteral("ZEditUI_GroupName"));
             ASSERT_TRUE(edit);
             QPointer<ZPlateShortcutPage_R79> page;
             for (QWidget* w = edit; w && !page; w = w->parentWidget())
                 page = qobject_cast<ZPlateShortcutPage_R79*>(w);
             ASSERT_TRUE(page);
             // Guarded pointers, because the page and its field may be destroyed when the device
             // goes.
             QPointer<QLineEdit> line = edit->GetEdit();
             ShownWidgets::Click(line);
             // Typing replaces the selected old name, so the field holds just "Pen".
             line->selectAll();
             QTest::keyClicks(line, "Pen");
             ASSERT_TRUE(page->NameTimer()->isActive()) << "the pause has not ended yet";
             // Until the application has noticed, the user types on (a
             // letter, taken back): the pause is still open then.
             run.Unplug([page, line] {
                 if (page && line && page->NameTimer()->isActive()
                     && page->NameTimer()->remainingTime() < ZPlateShortcutPage_R79::kNamePauseMs / 2) {
                     // The field goes from "Pen" to "Pens" and back, so the name to be stored
                     // stays the same.
                     QTest::keyClick(line, Qt::Key_S);
                     QTest::keyClick(line, Qt::Key_Backspace);
                 }
             });
             // The pause ends: the name is stored for the pad it was typed
             // for, whose node stays in the file after it went.
             const std::string pad = run.firstType.toStdString();
             EXPECT_TRUE(TestHelper::WaitUntil(
                 [&pad] {
                     // Until the node is there, the group number reads as 0 and the name as empty,
                     // so the wait goes on.
                     const Json::Value root = SettingsFile();
                     const std::string group = std::to_string(root[pad]["KeyCfgGroupNum"].asInt());
                     return root[pad]["KeyGroup"][group]["Name"].asString() == "Pen";
                 }));
         },
         false},
    };
    return rows;
}

void RunUnplugRow(const UnplugWorld& world, const UnplugRow& row, const QString& first, const QString& second)
{
    sTabletInfo one, other;
    ASSERT_TRUE(DevInterface::GetDevInfo(first, one) && DevInterface::GetDevInfo(second, other));
    ASSERT_EQ(DevInterface::GetCurTabletInfo().UUID, first);
    // Both have a profile of the same application, and the second device's
    // settings are its own.
    for (const QString& dev : {one.sDevType, other.sDevType})
        IEKeySetting::CreateAppConfig(dev, kPaint);
    Json::Value& node = IEKeySetting::Root()[other.sDevType.toStdString()];
    node["Brightness"] = 1;
    node["KeyCfgGroupNum"] = 0;
    ASSERT_TRUE(TestHelper::AsTheTest([] { return IEKeySetting::Save(); }));
    ZCmd::PostCmd(ZMsg::DevConfigChanged);
    ShownWidgets::Settle();
    if (world.reloaded)
        world.reloaded();
    // Taken only after the preparation has settled and been stored; a late write of it would
    // otherwise look like a change made by the action.
    const Json::Value file = SettingsFile();
    const Json::Value before = NodeOf(file, other.sDevType);
    // Two missing nodes would compare equal and prove nothing.
    ASSERT_TRUE(before.isObject());
    const Json::Value firstBefore = NodeOf(file, one.sDevType);

    UnplugRun run(world, first, one.sDevType);
    row.act(run);
    ShownWidgets::Settle();
    // After Settle, so that dialogs that come late are still answered, and before the check for
    // leftover ones.
    run.answers.Stop();

    EXPECT_EQ(DevInterface::GetCurTabletInfo().UUID, second);
    EXPECT_TRUE(ShownWidgets::VisibleAll<ZMsgDlg>().empty()) << "a dialog is left over the next device";
    EXPECT_EQ(NodeOf(SettingsFile(), other.sDevType), before) << "the other device's settings changed";
    if (row.tellsGone) {
        // With no dialog answered the index is -1, for which value() gives an empty string instead
        // of failing. For restore defaults the list holds the question, then this message.
        EXPECT_EQ(run.shown.value(run.shown.size() - 1).toStdString(), world.gone.toStdString())
            << run.shown.join(" | ").toStdString();
        EXPECT_EQ(NodeOf(SettingsFile(), one.sDevType), firstBefore) << "the device that went changed";
    }
}

} // namespace AppTest
