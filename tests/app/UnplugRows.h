// Actions that keep the device they were started for (restore defaults,
// export, delete a profile of the application bar, the display key pad's
// group name), each answered after that device was unplugged: one table
// that runs wherever the devices come from (descriptions fed to the
// driver's proxy, or the real driver with simulated tablets). With what the
// tests of the main window need for it: message dialogs answered as they
// show, the backup file chooser, the settings file as stored, the
// application bar's cells.
#pragma once

#include "pages/device/ZDevSettingPage.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <json/json.h>
#include <vector>

class MainWindow;
class ZButton;
class ZMsgDlg;
class ZOptionUI;

namespace AppTest {

// ---- dialogs and the file chooser ----

// Each message dialog that shows from now on is handed to an answer, which
// clicks one of its buttons.
class DialogAnswers {
public:
    DialogAnswers() = default;
    ~DialogAnswers() { Stop(); }
    void Answer(std::function<void(ZMsgDlg*)> answer);
    void Stop();
    static void ClickOk(ZMsgDlg* dlg);

private:
    Q_DISABLE_COPY(DialogAnswers)
    std::vector<QPointer<QTimer>> m_polls;
};

// While it lasts, the backup file chooser answers with `choose` (unset:
// the user picks no file).
class FileChooser {
public:
    FileChooser();
    ~FileChooser();
    std::function<QString(bool save)> choose;

private:
    Q_DISABLE_COPY(FileChooser)
    static QString Choose(bool save);
    static FileChooser* s_current;
    FileChooser* m_outer;
    ZDevSettingPage::ChooseFileFunc m_old;
};

// ---- the files and the application bar ----

// "EKeySetting.dt" as stored.
Json::Value SettingsFile();
// The entry of the application (its path) or the device node.
Json::Value NodeOf(const Json::Value& root, const QString& dev, const QString& app = QString());
std::vector<ZOptionUI*> AppCells(MainWindow& window);
ZOptionUI* AppCell(MainWindow& window, const QString& path);
// The pointer over an application cell shows its delete button.
ZButton* DeleteButtonOf(ZOptionUI* cell);

// ---- the table ----

// Where the rows run: the application's window, with a way to unplug.
struct UnplugWorld {
    MainWindow* window = nullptr;
    // Unplugs the device and returns once the application has noticed: it
    // no longer lists it, and another device is current. `meanwhile` (when
    // set) runs at each look until then: the user is still at work.
    std::function<void(const QString& uuid, const std::function<void()>& meanwhile)> unplug;
    // Returns once the driver has taken what the application stored so far
    // (unset where the application has no driver of its own).
    std::function<void()> reloaded;
    QString folder;   // where an export would be written
    QString gone;     // the message that nothing was done, as it shows
};

struct UnplugRun;
struct UnplugRow {
    const char* what;
    std::function<void(UnplugRun&)> act;
    bool tellsGone;   // ends with the message that nothing was done
};
const std::vector<UnplugRow>& UnplugRows();

// With `first` current and `second` plugged too: gives both a profile of
// the same application, does the row's action for the first once, unplugs
// it while the user is asked, answers, and checks that the second device's
// settings are as they were, and the first one's too where the user is
// told that nothing was changed.
void RunUnplugRow(const UnplugWorld& world, const UnplugRow& row, const QString& first, const QString& second);

} // namespace AppTest
