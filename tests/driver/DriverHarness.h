// Runs the real PellanDriver in a throw-away installation of its own:
//   <root>/PellanTablet.app/Contents/Resources/{Res.rs, data.rs}
//   <root>/PellanTablet.app/Contents/Resources/PellanDriver.app/Contents/MacOS/PellanDriver
// with a brand, mailbox names and simulation channel unique to the test, and
// a mailbox of the test's own that plays the configuration application.
#pragma once

#include "common/ipc/ILocalMail.h"
#include "common/ipc/ZLocalMail.h"
#include "tests/support/WaitUntil.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QWaitCondition>
#include <deque>
#include <functional>
#include <json/json.h>
#include <memory>

struct sPostedEvent;
class ZSimClient;

namespace DriverTest {

// The tests' one wait; on the main thread it runs the simulated devices'
// callbacks meanwhile.
using TestHelper::WaitUntil;

// Collects the mails that arrive in a box of its own.
class MailClient : public ILocalMail {
public:
    explicit MailClient(const QString& boxName);
    ~MailClient();
    bool IsValid() const { return m_valid; }
    QString Name() const { return m_name; }

    void HandleMail(int type, ZMemery& data) override;
    // Waits for the first mail with this "cmd" and takes it off the list.
    bool WaitFor(int cmd, Json::Value& mail, int timeoutMs = TestHelper::kWaitMs);
    // True when no mail with this "cmd" arrives within `ms` (for absence:
    // once a later mail has shown that the sender is past it, with 0).
    bool NoneWithin(int cmd, int ms);
    void Clear();

private:
    bool Take(int cmd, Json::Value& mail);
    QString m_name;
    ZLocalMail m_box;
    QMutex m_mutex;
    QWaitCondition m_arrived;
    std::deque<Json::Value> m_mails;
    bool m_valid = false;
};

// `tabletsim watch` in the background: the events the driver posts and the
// commands its tablets receive, one JSON object each, until the driver ends.
// It is made once the driver has taken the watch: whatever the driver posts
// after it comes, whatever it posted before does not.
class SimWatch {
public:
    explicit SimWatch(const QString& socket);
    ~SimWatch();
    // False when the watch did not begin (no channel, or not in time).
    bool IsWatching() const { return m_watching; }
    // Waits for a line that satisfies `match`.
    bool WaitFor(const std::function<bool(const Json::Value&)>& match, int timeoutMs = TestHelper::kWaitMs);
    // The lines after those taken before, up to the first that satisfies
    // `match` (included); empty when none came in time (nothing is taken).
    std::vector<Json::Value> TakeUntil(const std::function<bool(const Json::Value&)>& match,
                                       int timeoutMs = TestHelper::kWaitMs);
    // Waits until the driver closed the channel; every line received.
    std::vector<Json::Value> Finish(int timeoutMs = TestHelper::kWaitMs);

private:
    void ReadLines();
    QProcess m_proc;
    QByteArray m_pending;
    std::vector<Json::Value> m_lines;
    size_t m_taken = 0;
    bool m_watching = false;
};

// A posted event in short: "<type>" plus ":k<key code>", ":d<media data>",
// ":w<scroll>" or ":in"/":out" for proximity; empty for notifications.
QString Short(const sPostedEvent& event);
// The same for an event as tabletsim prints it.
QString ShortEvent(const Json::Value& event);

class DriverHarness {
public:
    // `cfg` is the brand file; the harness fills in unique "BrandName",
    // "Mail_Driver" and "Mail_CfgApp" unless they are given.
    explicit DriverHarness(Json::Value cfg = Json::Value(Json::objectValue), bool withRes = true,
                           bool withLog = true);
    ~DriverHarness();

    bool IsValid() const { return m_valid; }
    QString Brand() const { return m_brand; }
    QString DriverBox() const { return m_driverBox; }
    QString AppPath() const { return m_appDir; }
    QString LogFolder() const { return m_appDir + "/Pellan/Log"; }
    QString ResDir() const { return m_appDir; }
    QString SimSocket() const { return m_socket; }
    // A tabletsim command line against the driver, run in this process over
    // one connection to the driver's channel: the reply as tabletsim prints
    // it, null when it failed.
    Json::Value Sim(const QStringList& args) const;
    // Writes the settings file and hands its path to the driver (command 1);
    // true once the driver has read it.
    bool UseSettings(const std::string& json);
    // The settings file of the configuration application's data folder.
    QString SettingsPath() const { return m_appDir + "/" + m_brand + "/data/EKeySetting.dt"; }

    // Starts one driver process (a harness may start several).
    QProcess* Start();
    // Starts the driver and waits until its mailbox exists.
    bool StartAndWait();
    // Exit code of process `proc`, -1 when it did not end normally in time.
    static int WaitExit(QProcess* proc, int timeoutMs = TestHelper::kWaitMs);
    bool IsRunning(int index = 0) const;
    QProcess* Process(int index = 0) const { return m_procs.at(size_t(index)).get(); }

    // Mails to the driver in the configuration application's layouts.
    Json::Value ParamMail(int cmd, const Json::Value& param = Json::Value(Json::objectValue)) const;
    bool Send(const Json::Value& mail) const;
    bool SendRaw(int type, const QByteArray& payload) const;
    // Mails command 21 and answers the exit code of process `index`.
    int Exit(int index = 0);

    MailClient& Client() { return *m_client; }
    // Every line of every program log file of the run.
    QStringList LogLines() const;
    // Every line of the driver's Qt message log (its debug lines), all runs.
    QStringList QtLogLines() const;

private:
    QTemporaryDir m_root;
    QString m_appDir;
    QString m_brand;
    QString m_driverBox;
    QString m_socket;
    QString m_qtLog;
    std::vector<std::unique_ptr<QProcess>> m_procs;
    std::unique_ptr<MailClient> m_client;
    mutable std::unique_ptr<ZSimClient> m_sim;
    bool m_valid = false;
};

} // namespace DriverTest
