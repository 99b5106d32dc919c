// scripts/run.sh against the programs of this build, in a build folder of its
// own: it shows the main window on a virtual display of its own, prints
// commands that work, keeps the per-user state of the run below the build
// folder, and Ctrl+C ends both programs. What a run killed with kill -9
// left running, the next start ends first.
#include "common/sys/ZGlobal.h"
#include "platform/ProcessIdentity.h"
#include "tests/app/TextProbe.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaitUntil.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>
#include <unistd.h>

namespace {
const QString kBuildDir = QStringLiteral(PELLAN_BINARY_DIR);
const QString kSourceDir = QStringLiteral(PELLAN_SOURCE_DIR);

// Hard link, or a copy when the folders lie on different file systems.
bool LinkOrCopy(const QString& from, const QString& to)
{
    if (!QDir().mkpath(QFileInfo(to).path()))
        return false;
    if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::permissions(from));
}

// Files below a folder, as paths relative to it.
QStringList FilesBelow(const QString& dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    return out;
}

// A command line exactly as printed, run by the shell in the source folder;
// a pipeline fails when any of its commands fails.
struct ShellResult {
    int code = -1;
    QByteArray out;
};
// The first JSON object a command printed.
Json::Value JsonOut(const ShellResult& r)
{
    Json::Value v;
    ZGlobal::JsonFromMemory(r.out.split('\n').value(0), v, 1);
    return v;
}

// The colour most of a picture has.
QColor MostCommon(const QImage& picture)
{
    return TextProbe::Dominant(picture.convertToFormat(QImage::Format_ARGB32_Premultiplied), QRegion(picture.rect()));
}

// The README of the clone.
QString Readme()
{
    QFile f(kSourceDir + "/README.md");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

ShellResult Shell(const QString& line)
{
    QProcess sh;
    sh.setWorkingDirectory(kSourceDir);
    sh.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sh.start(QStringLiteral("bash"), {QStringLiteral("-o"), QStringLiteral("pipefail"), QStringLiteral("-c"), line});
    ShellResult r;
    if (sh.waitForFinished(60000) && sh.exitStatus() == QProcess::NormalExit)
        r.code = sh.exitCode();
    r.out = sh.readAllStandardOutput();
    return r;
}

class RunScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_build.isValid() && m_user.isValid());
        // The built programs and archives; no data or log folder of earlier runs.
        const QString bundle = kBuildDir + "/PellanTablet.app";
        QDirIterator it(bundle, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString rel = QDir(kBuildDir).relativeFilePath(it.next());
            if (rel.contains(QLatin1String("/Resources/Pellan/")))
                continue;
            ASSERT_TRUE(LinkOrCopy(kBuildDir + "/" + rel, m_build.path() + "/" + rel)) << rel.toStdString();
        }
        for (const char* tool : {"tools/tabletsim/tabletsim", "tools/mailtool/mailtool"})
            ASSERT_TRUE(LinkOrCopy(kBuildDir + "/" + tool, m_build.path() + "/" + tool)) << tool;
        for (const char* dir : {"home", "config", "data", "cache", "state", "tmp", "run"})
            ASSERT_TRUE(QDir().mkpath(m_user.path() + "/" + dir));
        QFile::setPermissions(m_user.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void TearDown() override
    {
        if (m_script.state() != QProcess::NotRunning) {
            ::kill(-pid_t(m_script.processId()), SIGINT);
            m_script.waitForFinished(60000);
        }
    }

    // The script in a session of its own, as a terminal runs it (Ctrl+C not
    // ignored), with the user's folders of this test and no display.
    void Start() { Start(Environment()); }
    void Start(const QProcessEnvironment& env)
    {
        m_script.setProcessEnvironment(env);
        m_script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_output.clear();
        m_script.start(QStringLiteral("env"), {QStringLiteral("--default-signal=INT"), QStringLiteral("setsid"),
                                               QStringLiteral("bash"), kSourceDir + "/scripts/run.sh"});
        ASSERT_TRUE(m_script.waitForStarted(TestHelper::kWaitMs));
        const pid_t pid = pid_t(m_script.processId());
        ASSERT_TRUE(TestHelper::WaitUntil([pid] { return ::getpgid(pid) == pid; })) << "no session of its own";
    }
    // The user's folders of this test, no display, the programs of this build.
    QProcessEnvironment Environment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM", "PELLAN_XVFB_DISPLAY", "PELLAN_SIM_SOCKET",
                                 "PELLAN_NO_SIM_TABLET", "PELLAN_QT_LOG", "QT_XCB_GL_INTEGRATION"})
            env.remove(name);
        env.insert("BUILD_DIR", m_build.path());
        env.insert("PELLAN_SKIP_BUILD", "1");
        const QString user = m_user.path();
        env.insert("HOME", user + "/home");
        env.insert("XDG_CONFIG_HOME", user + "/config");
        env.insert("XDG_DATA_HOME", user + "/data");
        env.insert("XDG_CACHE_HOME", user + "/cache");
        env.insert("XDG_STATE_HOME", user + "/state");
        env.insert("XDG_RUNTIME_DIR", user + "/run");
        env.insert("TMPDIR", user + "/tmp");
        // The programs of a sanitizer build: on an X display Qt loads the
        // D-Bus library, whose allocations live until the process ends.
        QFile supp(m_build.path() + "/lsan.supp");
        EXPECT_TRUE(supp.open(QIODevice::WriteOnly));
        supp.write("leak:libdbus-1\nleak:libQt5\nleak:libqxcb\nleak:libfontconfig\nleak:libglib\n");
        supp.close();
        env.insert("LSAN_OPTIONS", "print_suppressions=0:suppressions=" + supp.fileName());
        return env;
    }
    // The text after `label` on a line of the script's output, once printed
    // (within `timeoutMs`).
    QString Printed(const QString& label, int timeoutMs = 90000)
    {
        QString found;
        auto seen = [&] {
            m_output += m_script.readAllStandardOutput();
            for (const QString& line : QString::fromUtf8(m_output).split('\n'))
                if (line.trimmed().startsWith(label)) {
                    found = line.mid(line.indexOf(label) + label.size()).trimmed();
                    return true;
                }
            return m_script.state() == QProcess::NotRunning;
        };
        TestHelper::WaitUntil(seen, timeoutMs);
        EXPECT_FALSE(found.isEmpty()) << "no \"" << label.toStdString() << "\" in:\n" << m_output.toStdString();
        return found;
    }
    // Ctrl+C in the script's terminal: to all processes of its session.
    int CtrlC()
    {
        ::kill(-pid_t(m_script.processId()), SIGINT);
        return WaitEnd();
    }
    int WaitEnd()
    {
        if (!m_script.waitForFinished(60000) || m_script.exitStatus() != QProcess::NormalExit)
            return -1;
        m_output += m_script.readAllStandardOutput();
        return m_script.exitCode();
    }
    // The environment of a run that installs and builds (in `buildDir`) by
    // the tools of a folder of its own, which stand in for the build's: each
    // names itself in `used`, then fails, or waits until it is ended.
    enum class Tools { Fail, Wait };
    QProcessEnvironment Building(const QString& buildDir, Tools tools, const QString& used)
    {
        const QString dir = QFileInfo(used).path() + "/tools-" + QFileInfo(used).fileName();
        EXPECT_TRUE(QDir().mkpath(dir));
        for (const char* tool : {"cmake", "ninja", "apt-get", "sudo"}) {
            QFile f(dir + "/" + tool);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("#!/bin/sh\necho ") + tool + " >>'" + QFile::encodeName(used) + "'\n"
                    + (tools == Tools::Fail ? "exit 1\n" : "exec sleep 3600\n"));
            f.close();
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        }
        QProcessEnvironment env = Environment();
        env.remove("PELLAN_SKIP_BUILD");
        env.insert("BUILD_DIR", buildDir);
        env.insert("PATH", dir + ":" + env.value("PATH"));
        return env;
    }
    // A start of the script with that environment (beside the fixture's), to
    // its end; its output and errors.
    static ShellResult RunToItsEnd(const QProcessEnvironment& env)
    {
        QProcess script;
        script.setProcessEnvironment(env);
        script.setProcessChannelMode(QProcess::MergedChannels);
        script.start(QStringLiteral("setsid"), {QStringLiteral("bash"), kSourceDir + "/scripts/run.sh"});
        TestHelper::Finally stop([&] {
            if (script.state() != QProcess::NotRunning) {
                ::kill(-pid_t(script.processId()), SIGINT);
                script.waitForFinished(60000);
            }
        });
        ShellResult r;
        if (script.waitForFinished(TestHelper::kWaitMs) && script.exitStatus() == QProcess::NormalExit)
            r.code = script.exitCode();
        r.out = script.readAll();
        return r;
    }
    // A run that comes up, ended by the command it prints.
    void StartAndEnd()
    {
        Start();
        const QString end = Printed("end both programs:");
        ASSERT_FALSE(end.isEmpty());
        EXPECT_EQ(Shell(end).code, 0) << end.toStdString();
        EXPECT_EQ(WaitEnd(), 0) << m_output.toStdString();
        EXPECT_TRUE(m_output.contains("PellanTablet ended (0), and PellanDriver with it.")) << m_output.toStdString();
    }
    QString Demo() const { return m_build.path() + "/demo"; }
    QString DataDir() const { return m_build.path() + "/PellanTablet.app/Contents/Resources/Pellan/data"; }
    QByteArray StoredSettings() const
    {
        QFile f(DataDir() + "/EKeySetting.dt");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The program settings of a run of this version: the next start is a
    // later one. With `skin` 0 or 1 the skin the README says they choose.
    bool MarkFirstRunDone(int skin = -1) const
    {
        Json::Value brand;
        if (!ZGlobal::JsonFromFile(kSourceDir + "/resources/Res/cfg/AppCfg.json", brand, 1)
            || !brand["RegDisplayVersion"].isString())
            return false;
        QFile f(DataDir() + "/Setting.json");
        const std::string text = "{\"Version\": \"" + brand["RegDisplayVersion"].asString() + "\""
            + (skin >= 0 ? ", \"Skin\": " + std::to_string(skin) : std::string()) + "}";
        return QDir().mkpath(DataDir()) && f.open(QIODevice::WriteOnly)
            && f.write(text.c_str()) == qint64(text.size());
    }
    // A command of the README's second terminal: "$D" is the run's demo-env.
    ShellResult Demo(const QString& command) const { return Shell(Demo() + "/demo-env " + command); }
    // PellanTablet has taken a device of that model and stored its settings.
    bool Known(const QString& model) const { return StoredSettings().contains(model.toUtf8()); }
    // Neither program's mailbox is there any more.
    bool NoProgramLeft() const
    {
        const ShellResult boxes = Shell(Demo() + "/demo-env mailtool exists Mail_PellanCfgApp; "
                                        + Demo() + "/demo-env mailtool exists Mail_PellanDriver");
        return boxes.out == "no\nno\n";
    }

    QTemporaryDir m_build;
    QTemporaryDir m_user;
    QProcess m_script;
    QByteArray m_output;
};

// One process, by its id and its start time: a later one that gets its id
// is not it.
struct Proc {
    qint64 pid = 0;
    quint64 start = 0;
    static Proc Of(qint64 pid) { return {pid, pid > 0 ? Platform::ProcessStartTime(pid) : 0}; }
    bool Runs() const { return start != 0 && Platform::ProcessStartTime(pid) == start; }
};

// The driver of a run whose runtime folder is `runtime`, found by its name
// and its environment (none: pid 0).
Proc DriverIn(const QString& runtime)
{
    const QByteArray mine = "XDG_RUNTIME_DIR=" + QFile::encodeName(runtime);
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || TestHelper::ReadFile("/proc/" + entry + "/comm").trimmed() != "PellanDriver")
            continue;
        if (TestHelper::ReadFile("/proc/" + entry + "/environ").split('\0').contains(mine))
            return Proc::Of(pid);
    }
    return Proc();
}

// The X server of display `display` (":1"): one server has a number.
Proc ServerOf(const QString& display)
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && TestHelper::ReadFile("/proc/" + entry + "/comm").trimmed() == "Xvfb"
            && TestHelper::ReadFile("/proc/" + entry + "/cmdline").split('\0').contains(display.toUtf8()))
            return Proc::Of(pid);
    }
    return Proc();
}

// A fresh build folder: the first start shows the window by itself.
TEST_F(RunScript, FirstRunShowsTheTabletPageAndCtrlCEndsBothPrograms)
{
    Start();
    // A virtual display of its own, not :0, which the machine's display takes.
    const QString display = Printed("No display: started Xvfb on");
    EXPECT_TRUE(display.startsWith(':') && display != ":0.") << display.toStdString();
    const QString screenShot = Printed("save a picture of the screen:");
    const QString windowShot = Printed("of the main window only:");
    const QString draw = Printed("draw a pen line on the tablet:");
    ASSERT_FALSE(screenShot.isEmpty() || windowShot.isEmpty() || draw.isEmpty());

    // The printed commands save pictures; the window's fails unless it is shown.
    ASSERT_EQ(Shell(screenShot).code, 0) << screenShot.toStdString();
    ASSERT_EQ(Shell(windowShot).code, 0) << windowShot.toStdString();
    const QImage screen(Demo() + "/screen.png");
    const QImage window(Demo() + "/window.png");
    EXPECT_EQ(screen.size(), QSize(1920, 1080));
    EXPECT_FALSE(window.isNull());
    EXPECT_LT(window.width(), screen.width());
    EXPECT_GT(window.width(), 400);

    // The pen draws on the plugged tablet, which PellanTablet knows by now.
    EXPECT_EQ(Shell(draw).code, 0) << draw.toStdString();
    EXPECT_TRUE(StoredSettings().contains("CUS31_V633"));
    // Dark, as the README says the first run shows it.
    EXPECT_LT(TextProbe::Luminance(MostCommon(window)), 0.2);

    // What to try next, steps 3 to 5, as the README gives them: its xdotool
    // lines clear the first express key's field and give it Ctrl+Z on the
    // virtual display; a press of the key then posts Z with Control held.
    {
        const QString readme = Readme();
        const QRegularExpression clickLine(QStringLiteral("^ *\\$D (xdotool .*)$"), QRegularExpression::MultilineOption);
        QStringList clicks;
        for (auto it = clickLine.globalMatch(readme); it.hasNext();)
            clicks << it.next().captured(1);
        ASSERT_GE(clicks.size(), 5) << "the README's xdotool lines";
        // The tablet's page comes after PellanTablet stored the tablet's
        // settings: the first click goes once the screen shows the first
        // express key where the README clicks it, as a user waits for it
        // (the key's face is light grey, the dark page around it near black).
        const QRegularExpressionMatch at =
            QRegularExpression(QStringLiteral("--window %1 (\\d+) (\\d+) click")).match(clicks.first());
        ASSERT_TRUE(at.hasMatch()) << clicks.first().toStdString();
        EXPECT_TRUE(TestHelper::WaitUntil([&] {
            const Json::Value where = JsonOut(Demo("xdotool search --name 'Pellan Tablet' getwindowgeometry --shell %1 | "
                                                   "awk -F= '/^[XY]=/ { v[$1] = $2 } END { printf \"{\\\"x\\\":%d,\\\"y\\\":%d}\\n\", v[\"X\"], v[\"Y\"] }'"));
            if (!where.isObject() || Shell(screenShot).code != 0)
                return false;
            const QImage shown(Demo() + "/screen.png");
            const QPoint key(where["x"].asInt() + at.captured(1).toInt(), where["y"].asInt() + at.captured(2).toInt());
            return shown.valid(key) && shown.pixelColor(key).lightnessF() > 0.25;
        })) << "the screen does not show the first express key";
        // The display hands the program its clicks and keys in order; once
        // the last click kept the editor's keys, a press posts Z with
        // Control held (and only Control).
        for (const QString& line : clicks)
            EXPECT_EQ(Demo(line).code, 0) << line.toStdString();
        const QString device = draw.section(' ', 3, 3);
        Json::Value z;
        EXPECT_TRUE(TestHelper::WaitUntil([&] {
            z = Json::Value();
            const Json::ArrayIndex seen = JsonOut(Demo("tabletsim events"))["events"].size();
            if (Demo("tabletsim key " + device + " 0").code != 0)
                return false;
            return TestHelper::WaitUntil([&] {
                const Json::Value events = JsonOut(Demo("tabletsim events"))["events"];
                for (Json::ArrayIndex i = seen; i < events.size(); ++i)
                    if (events[i]["type"].asInt() == 10 && events[i]["fields"]["key_code"].asInt() == 6)
                        z = events[i];
                return !z.isNull();
            }, 10000) && z["flags"].asInt64() == 262144;
        })) << "Z went down with flags " << z["flags"].asInt64();
    }

    // What to try next: the models the README names are ones tabletsim
    // lists, and the plug lines of its walk, pasted whole, plug them into the
    // running programs beside the script's tablet, each model once.
    QStringList listed;
    for (const QByteArray& line : Demo("tabletsim models").out.split('\n')) {
        Json::Value model;
        if (ZGlobal::JsonFromMemory(line, model, 1))
            listed << QString::fromStdString(model["model"].asString());
    }
    const QString readme = Readme();
    QStringList named;
    for (auto it = QRegularExpression(QStringLiteral("--model ([A-Za-z0-9_]+)")).globalMatch(readme); it.hasNext();)
        named << it.next().captured(1);
    ASSERT_FALSE(named.isEmpty());
    for (const QString& model : named)
        EXPECT_TRUE(listed.contains(model)) << model.toStdString() << " is not among " << listed.join(' ').toStdString();
    const QRegularExpression plugLine(QStringLiteral("^ *\\$D (tabletsim plug-(usb|ble) --model ([A-Z0-9_]+))"),
                                      QRegularExpression::MultilineOption);
    const QString walk = readme.section(QStringLiteral("What to try next"), 1).section(QStringLiteral("\n\nThe skin "), 0, 0);
    QStringList plugged;
    for (auto it = plugLine.globalMatch(walk); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const ShellResult r = Demo(m.captured(1));
        EXPECT_EQ(r.code, 0) << m.captured(1).toStdString();
        EXPECT_TRUE(JsonOut(r)["device"].isString()) << r.out.toStdString();
        plugged << m.captured(3);
    }
    EXPECT_GE(plugged.size(), 4);
    for (const QString& model : plugged)
        EXPECT_TRUE(TestHelper::WaitUntil([&] { return Known(model); })) << model.toStdString();
    QStringList models;
    const Json::Value devices = JsonOut(Demo("tabletsim list"))["devices"];
    for (const Json::Value& d : devices)
        models << QString::fromStdString(d["customer"].asString() + "_" + d["rd"].asString());
    EXPECT_EQ(models.size(), plugged.size() + 1) << models.join(' ').toStdString();
    EXPECT_EQ(models.removeDuplicates(), 0) << models.join(' ').toStdString();
    // A press of the tablet's first key posts its keys.
    const QString device = draw.section(' ', 3, 3);
    const qint64 seen = JsonOut(Demo("tabletsim events"))["events"].size();
    EXPECT_EQ(Demo("tabletsim key " + device + " 0").code, 0) << device.toStdString();
    EXPECT_TRUE(TestHelper::WaitUntil([&] {
        const Json::Value events = JsonOut(Demo("tabletsim events"))["events"];
        for (Json::ArrayIndex i = Json::ArrayIndex(seen); i < events.size(); ++i)
            if (events[i]["type"].asInt() == 10)
                return true;
        return false;
    })) << "no key went down";

    // Mail 21 ends the driver; PellanTablet starts it again, without the
    // simulated tablets, which lived in the driver.
    const QString endDriver = QStringLiteral("mailtool send Mail_PellanDriver '{\"cmd\": 21}'");
    ASSERT_TRUE(readme.contains(endDriver));
    const Json::Value before = JsonOut(Demo("tabletsim list"));
    ASSERT_GE(before["devices"].size(), 2u);
    EXPECT_EQ(Demo(endDriver).code, 0);
    EXPECT_TRUE(TestHelper::WaitUntil([&] {
        const Json::Value now = JsonOut(Demo("tabletsim list"));
        return now["devices"].isArray() && now["devices"].empty();
    })) << "the driver came back without tablets";

    EXPECT_EQ(CtrlC(), 0) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains("PellanTablet ended (0), and PellanDriver with it.")) << m_output.toStdString();
    EXPECT_TRUE(NoProgramLeft());
    // The login item the first start wrote is below the build folder;
    // nothing of the run is in the user's folders.
    EXPECT_FALSE(FilesBelow(Demo() + "/home/.config/autostart").isEmpty());
    EXPECT_EQ(FilesBelow(m_user.path()), QStringList());
}

// A later start goes to the tray; the script brings the window up, and the
// printed close command ends both programs and the script.
TEST_F(RunScript, LaterRunBringsTheWindowBackFromTheTray)
{
    // In the light skin, chosen in the program settings as the README says.
    ASSERT_TRUE(Readme().contains(QStringLiteral("`\"Skin\"`")));
    ASSERT_TRUE(MarkFirstRunDone(0));
    // An earlier run left the settings of the tablet it plugged: the
    // connect of the later run writes nothing.
    Start();
    const QString earlierEnd = Printed("end both programs:");
    ASSERT_FALSE(earlierEnd.isEmpty());
    EXPECT_EQ(Shell(earlierEnd).code, 0) << earlierEnd.toStdString();
    ASSERT_EQ(WaitEnd(), 0) << m_output.toStdString();
    ASSERT_TRUE(Known("CUS31_V633"));

    // The later start shows its window: the script asks the driver whether it
    // knows the tablet, not whether a settings file changed (it does not on
    // a later start).
    Start();
    const QString running = Printed("PellanTablet runs (pid");
    const QString windowShot = Printed("of the main window only:");
    const QString end = Printed("end both programs:");
    ASSERT_FALSE(windowShot.isEmpty() || end.isEmpty());
    EXPECT_EQ(Shell(windowShot).code, 0) << windowShot.toStdString();
    const QImage window(Demo() + "/window.png");
    EXPECT_FALSE(window.isNull());
    EXPECT_GT(TextProbe::Luminance(MostCommon(window)), 0.8) << "the light skin";
    EXPECT_TRUE(FilesBelow(Demo() + "/home/.config/autostart").isEmpty()) << "not a first start";
    // The virtual display has no graphics card: the program draws without
    // OpenGL and has loaded no GL driver (Mesa's would outlive its leak check).
    const QByteArray maps = TestHelper::ReadFile(QStringLiteral("/proc/%1/maps").arg(running.section(')', 0, 0)));
    EXPECT_FALSE(maps.isEmpty()) << running.toStdString();
    for (const char* driver : {"_dri.so", "libGLX_mesa"})
        EXPECT_FALSE(maps.contains(driver)) << driver;

    EXPECT_EQ(Shell(end).code, 0) << end.toStdString();
    EXPECT_EQ(WaitEnd(), 0) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains("PellanTablet ended (0), and PellanDriver with it.")) << m_output.toStdString();
    EXPECT_TRUE(NoProgramLeft());
    EXPECT_EQ(FilesBelow(m_user.path()), QStringList());
}
// A display number the user gives that another X server has: the script
// says so, and which number to give instead, before it installs or builds
// anything (a build stands in that fails the test).
TEST_F(RunScript, ADisplayInUseIsToldBeforeTheBuild)
{
    QProcess server;
    server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
    ASSERT_TRUE(server.waitForStarted(TestHelper::kWaitMs)) << "Xvfb is missing";
    TestHelper::Finally stopServer([&] {
        server.terminate();
        server.waitForFinished(TestHelper::kWaitMs);
    });
    QByteArray number;
    ASSERT_TRUE(TestHelper::WaitUntil([&] {
        number += server.readAllStandardOutput();
        return number.endsWith('\n') || server.state() == QProcess::NotRunning;
    }));
    number = number.trimmed();
    ASSERT_FALSE(number.isEmpty()) << "Xvfb took no display";

    const QString built = m_build.path() + "/built";
    const QProcessEnvironment building = Building(m_build.path() + "/release", Tools::Fail, built);
    // With leading zeros the same number.
    const QString n = QString::fromLatin1(number);
    for (const QString& given : QStringList{n, ":" + n, "0" + n, ":00" + n}) {
        SCOPED_TRACE(given.toStdString());
        QProcessEnvironment env = building;
        env.insert("PELLAN_XVFB_DISPLAY", given);
        const ShellResult r = RunToItsEnd(env);
        const QString out = QString::fromUtf8(r.out);
        EXPECT_EQ(r.code, 1) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral(":%1 is in use").arg(QString::fromLatin1(number)))) << out.toStdString();
        // Another number to give.
        const QRegularExpressionMatch other =
            QRegularExpression(QStringLiteral("PELLAN_XVFB_DISPLAY=(\\d+)")).match(out);
        ASSERT_TRUE(other.hasMatch()) << out.toStdString();
        EXPECT_NE(other.captured(1).toLatin1(), number);
        EXPECT_FALSE(QFile::exists(built)) << TestHelper::ReadFile(built).toStdString();
        EXPECT_FALSE(QFile::exists(m_build.path() + "/release"));
    }
}

// A second start while a run is up says where that run is, how to reach and
// end it, before it installs or builds anything, and leaves that run as it
// was: no tablet plugged into its driver, its demo-env on its display.
TEST_F(RunScript, ASecondStartWhileARunIsUpSaysSoAndLeavesItAlone)
{
    Start();
    const QString display = Printed("No display: started Xvfb on").chopped(1);
    const QString screenShot = Printed("save a picture of the screen:");
    ASSERT_FALSE(Printed("end both programs:").isEmpty());
    const QString demoEnv = Demo() + "/demo-env";
    const QByteArray envText = TestHelper::ReadFile(demoEnv);
    const QDateTime envWritten = QFileInfo(demoEnv).lastModified();
    const QStringList runtime = FilesBelow(Demo() + "/run");
    ASSERT_TRUE(envText.contains(display.toUtf8())) << envText.toStdString();
    ASSERT_EQ(JsonOut(Demo("tabletsim list"))["devices"].size(), 1u);

    const QString built = m_build.path() + "/built";
    struct Second {
        const char* what;
        QProcessEnvironment env;
    };
    const Second seconds[] = {
        {"one that installs and builds", Building(m_build.path(), Tools::Fail, built)},
        {"one that runs the programs built", Environment()},
    };
    QString end;
    for (const Second& second : seconds) {
        SCOPED_TRACE(second.what);
        const ShellResult r = RunToItsEnd(second.env);
        const QString out = QString::fromUtf8(r.out);
        EXPECT_EQ(r.code, 1) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("is up"))) << out.toStdString();
        EXPECT_TRUE(out.contains("on display " + display)) << out.toStdString();
        EXPECT_TRUE(out.contains(demoEnv + " tabletsim list")) << out.toStdString();
        end = out.section(QStringLiteral("End it with:\n"), 1).section('\n', 0, 0).trimmed();
        EXPECT_TRUE(end.startsWith(demoEnv + " mailtool send")) << out.toStdString();
        EXPECT_FALSE(QFile::exists(built)) << TestHelper::ReadFile(built).toStdString();

        EXPECT_EQ(TestHelper::ReadFile(demoEnv), envText);
        EXPECT_EQ(QFileInfo(demoEnv).lastModified(), envWritten);
        EXPECT_EQ(FilesBelow(Demo() + "/run"), runtime);
        EXPECT_EQ(JsonOut(Demo("tabletsim list"))["devices"].size(), 1u) << "a tablet plugged into the run";
        EXPECT_EQ(Shell(screenShot).code, 0) << screenShot.toStdString();
    }
    // The command it gave ends the run, which ends as a run does.
    ASSERT_FALSE(end.isEmpty());
    EXPECT_EQ(Shell(end).code, 0) << end.toStdString();
    EXPECT_EQ(WaitEnd(), 0) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains("PellanTablet ended (0), and PellanDriver with it.")) << m_output.toStdString();
    EXPECT_TRUE(NoProgramLeft());
}

// A run that is still building holds the build folder while its script
// lives: a second start is told so. Killed, it holds nothing: neither its
// ended process nor one that has its pid since stops the next run.
TEST_F(RunScript, AKilledRunDoesNotStopTheNext)
{
    const QString record = Demo() + "/run-record";
    for (const bool pidTaken : {false, true}) {
        SCOPED_TRACE(pidTaken ? "its pid taken by another process" : "its process ended");
        const QString building = m_build.path() + (pidTaken ? "/building-2" : "/building-1");
        Start(Building(m_build.path(), Tools::Wait, building));
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return QFile::exists(building); })) << m_output.toStdString();
        const pid_t first = pid_t(m_script.processId());

        const QString built = m_build.path() + "/built";
        const ShellResult second = RunToItsEnd(Building(m_build.path(), Tools::Fail, built));
        const QString out = QString::fromUtf8(second.out);
        EXPECT_EQ(second.code, 1) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("is starting in %1 (pid %2)").arg(m_build.path()).arg(first)))
            << out.toStdString();
        EXPECT_FALSE(QFile::exists(built)) << TestHelper::ReadFile(built).toStdString();

        // Killed with its build, with no word to its record.
        ::kill(-first, SIGKILL);
        ASSERT_TRUE(m_script.waitForFinished(60000));
        ASSERT_TRUE(QFile::exists(record));
        // Processes the record names whose ids others have taken since: a
        // process of this test with another start time.
        QProcess other;
        if (pidTaken) {
            other.start(QStringLiteral("sleep"), {QStringLiteral("3600")});
            ASSERT_TRUE(other.waitForStarted(TestHelper::kWaitMs));
            const Proc taken = Proc::Of(other.processId());
            ASSERT_TRUE(taken.Runs());
            QByteArray text = TestHelper::ReadFile(record);
            ASSERT_TRUE(text.contains(QByteArray("pid=") + QByteArray::number(first) + "\n")) << text.toStdString();
            text.replace(QByteArray("pid=") + QByteArray::number(first) + "\n",
                         QByteArray("pid=") + QByteArray::number(::getpid()) + "\n");
            // In place of the entries the record has (none while it builds),
            // start times one off each way from that process's (the
            // record's count from 0, ProcessStartTime's from 1).
            const std::pair<const char*, quint64> entries[] = {
                {"app", taken.start - 2}, {"driver", taken.start}, {"xvfb", taken.start - 2}};
            for (const auto& entry : entries) {
                const QRegularExpression line(QStringLiteral("\\n%1=[^\\n]*").arg(QLatin1String(entry.first)));
                ASSERT_TRUE(QString::fromUtf8(text).contains(line)) << entry.first << " in " << text.toStdString();
                text = QString::fromUtf8(text).remove(line).toUtf8();
                text += QByteArray(entry.first) + "=" + QByteArray::number(taken.pid) + " "
                    + QByteArray::number(entry.second) + "\n";
            }
            QFile f(record);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
        }
        TestHelper::Finally stopOther([&other] {
            other.kill();
            other.waitForFinished(TestHelper::kWaitMs);
        });

        StartAndEnd();
        EXPECT_FALSE(QFile::exists(record)) << "the ended run's record stays";
        if (pidTaken) {
            EXPECT_EQ(other.state(), QProcess::Running) << "a process the record did not name was ended";
            EXPECT_FALSE(m_output.contains("left running")) << m_output.toStdString();
        }
    }
    // A record cut short stops no one either, and stays beside as it was.
    const QByteArray cut("pid=");
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(cut) == cut.size());
    f.close();
    StartAndEnd();
    EXPECT_EQ(TestHelper::ReadFile(record + ".bad"), cut);
}
// What a killed run left that does not end when asked is named, with the
// line that ends it, and the start stops there, before it installs or
// builds anything; once it is ended, the next start goes on.
TEST_F(RunScript, WhatAKilledRunLeftThatDoesNotEndIsNamedWithTheLineThatEndsIt)
{
    QProcess stubborn;
    stubborn.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("trap '' TERM; exec sleep 3600")});
    ASSERT_TRUE(stubborn.waitForStarted(TestHelper::kWaitMs));
    TestHelper::Finally stop([&stubborn] {
        stubborn.kill();
        stubborn.waitForFinished(TestHelper::kWaitMs);
    });
    // Requests to end ignored from here on.
    ASSERT_TRUE(TestHelper::WaitUntil([&] {
        return TestHelper::ReadFile(QStringLiteral("/proc/%1/comm").arg(stubborn.processId())).trimmed() == "sleep";
    }));
    const Proc left = Proc::Of(stubborn.processId());
    // The record of a killed run (its script's pid taken by this test since)
    // that names it as its PellanTablet; the record counts start times from 0.
    const QByteArray record = "pid=" + QByteArray::number(::getpid()) + "\nstart=0\nboot="
        + TestHelper::ReadFile(QStringLiteral("/proc/sys/kernel/random/boot_id")).trimmed()
        + "\nstate=up\ndisplay=\ndemo_env=\nxvfb=\napp=" + QByteArray::number(left.pid) + " "
        + QByteArray::number(left.start - 1) + "\ndriver=\nruntime=\n";
    ASSERT_TRUE(TestHelper::WriteFile(Demo() + "/run-record", record));

    const QString built = m_build.path() + "/built";
    const ShellResult r = RunToItsEnd(Building(m_build.path(), Tools::Fail, built));
    const QString out = QString::fromUtf8(r.out);
    EXPECT_EQ(r.code, 1) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("left running: PellanTablet (pid %1).").arg(left.pid)))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Still running after a request to end: pid %1.").arg(left.pid)))
        << out.toStdString();
    EXPECT_FALSE(QFile::exists(built)) << TestHelper::ReadFile(built).toStdString();
    EXPECT_TRUE(left.Runs());
    const QString endIt = out.section(QStringLiteral("End them with:\n"), 1).section('\n', 0, 0).trimmed();
    EXPECT_EQ(endIt, QStringLiteral("kill -9 %1").arg(left.pid)) << out.toStdString();

    ASSERT_EQ(Shell(endIt).code, 0) << endIt.toStdString();
    ASSERT_TRUE(stubborn.waitForFinished(TestHelper::kWaitMs));
    const ShellResult next = RunToItsEnd(Building(m_build.path(), Tools::Fail, built));
    EXPECT_FALSE(next.out.contains("left running")) << next.out.toStdString();
    EXPECT_TRUE(QFile::exists(built)) << next.out.toStdString();
}

// A driver that runs in the run's folders without the record naming it (a
// killed run whose record is gone) is taken as it is: it has the tablet the
// script plugs, and gets no second one.
TEST_F(RunScript, ADriverThatHasTheTabletGetsNoSecondOne)
{
    Start();
    const QString display = Printed("No display: started Xvfb on").chopped(1);
    ASSERT_FALSE(Printed("end both programs:").isEmpty());
    const Proc driver = DriverIn(Demo() + "/run");
    const Proc xvfb = ServerOf(display);
    ASSERT_TRUE(driver.Runs() && xvfb.Runs());
    TestHelper::Finally stopServer([xvfb] {
        if (xvfb.Runs())
            ::kill(pid_t(xvfb.pid), SIGTERM);
    });
    ::kill(-pid_t(m_script.processId()), SIGKILL);
    ASSERT_TRUE(m_script.waitForFinished(60000));
    ASSERT_TRUE(QFile::remove(Demo() + "/run-record"));
    ASSERT_TRUE(driver.Runs());

    Start();
    EXPECT_FALSE(Printed("The driver has a simulated CUS31_V633 already").isEmpty());
    const QString end = Printed("end both programs:");
    ASSERT_FALSE(end.isEmpty());
    EXPECT_FALSE(m_output.contains("Plugged a simulated tablet")) << m_output.toStdString();
    EXPECT_EQ(JsonOut(Demo("tabletsim list"))["devices"].size(), 1u) << Demo("tabletsim list").out.toStdString();
    EXPECT_TRUE(driver.Runs());
    EXPECT_EQ(Shell(end).code, 0) << end.toStdString();
    EXPECT_EQ(WaitEnd(), 0) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains("PellanTablet ended (0), and PellanDriver with it.")) << m_output.toStdString();
    EXPECT_TRUE(NoProgramLeft());
}

// How a run is killed with kill -9, and what it has done before.
struct Kill {
    const char* name;
    bool group;         // its whole process group, else the script alone
    bool driverAgain;   // PellanTablet started its driver again before
};
void PrintTo(const Kill& kill, std::ostream* out) { *out << kill.name; }

class RunScriptKilled : public RunScript, public ::testing::WithParamInterface<Kill> {};

// A run killed with kill -9 leaves its programs (the driver has a session of
// its own) and its Xvfb running. The next start names what it left, ends
// it before it starts anything, and comes up as a run does: one tablet in
// its driver, its demo-env on its own display, which lives.
TEST_P(RunScriptKilled, TheNextStartEndsWhatTheKilledRunLeft)
{
    const Kill& kill = GetParam();
    const QString runtime = Demo() + "/run";
    Start();
    const QString display = Printed("No display: started Xvfb on").chopped(1);
    const QString running = Printed("PellanTablet runs (pid");
    ASSERT_FALSE(Printed("end both programs:").isEmpty());
    ASSERT_EQ(JsonOut(Demo("tabletsim list"))["devices"].size(), 1u);
    const Proc app = Proc::Of(running.section(')', 0, 0).toLongLong());
    const Proc xvfb = ServerOf(display);
    Proc driver = DriverIn(runtime);
    ASSERT_TRUE(app.Runs()) << running.toStdString();
    ASSERT_TRUE(xvfb.Runs()) << display.toStdString();
    ASSERT_TRUE(driver.Runs()) << "no driver in " << runtime.toStdString();
    if (kill.driverAgain) {
        // Mail 21 ends the driver; PellanTablet starts another, which the
        // run's record names in its place.
        EXPECT_EQ(Demo("mailtool send Mail_PellanDriver '{\"cmd\": 21}'").code, 0);
        const Proc first = driver;
        const QString record = Demo() + "/run-record";
        ASSERT_TRUE(TestHelper::WaitUntil([&] {
            driver = DriverIn(runtime);
            return !first.Runs() && driver.Runs()
                && TestHelper::ReadFile(record).contains("\ndriver=" + QByteArray::number(driver.pid) + " ");
        })) << TestHelper::ReadFile(record).toStdString();
    }

    const pid_t script = pid_t(m_script.processId());
    ::kill(kill.group ? -script : script, SIGKILL);
    ASSERT_TRUE(m_script.waitForFinished(60000));
    // A process of the group may take a moment to go after its script.
    if (kill.group)
        EXPECT_TRUE(TestHelper::WaitUntil([&] { return !app.Runs(); })) << "PellanTablet lives on";
    else
        EXPECT_TRUE(app.Runs()) << "PellanTablet ended with its script";
    ASSERT_TRUE(driver.Runs()) << "the driver ended with the run";
    ASSERT_TRUE(xvfb.Runs()) << "Xvfb ended with the run";

    // The next start says what it found, by pid, and ends it first.
    Start();
    const QString left = Printed("A run of scripts/run.sh in");
    EXPECT_TRUE(left.contains(QStringLiteral("PellanDriver (pid %1)").arg(driver.pid))) << left.toStdString();
    EXPECT_TRUE(left.contains(QStringLiteral("Xvfb on %1 (pid %2)").arg(display).arg(xvfb.pid))) << left.toStdString();
    EXPECT_EQ(left.contains(QStringLiteral("PellanTablet (pid %1)").arg(app.pid)), !kill.group) << left.toStdString();
    EXPECT_FALSE(Printed("Ended").isEmpty());
    const QString screenShot = Printed("save a picture of the screen:");
    const QString end = Printed("end both programs:");
    ASSERT_FALSE(screenShot.isEmpty() || end.isEmpty());
    const QString output = QString::fromUtf8(m_output);
    EXPECT_LT(output.indexOf(QLatin1String("Ended")), output.indexOf(QLatin1String("No display: started Xvfb on")))
        << output.toStdString();
    EXPECT_FALSE(app.Runs());
    EXPECT_FALSE(driver.Runs());
    EXPECT_FALSE(xvfb.Runs());

    // One tablet, in a driver of this run; demo-env on a display that lives.
    EXPECT_EQ(JsonOut(Demo("tabletsim list"))["devices"].size(), 1u) << Demo("tabletsim list").out.toStdString();
    EXPECT_TRUE(DriverIn(runtime).Runs());
    EXPECT_EQ(Demo("import -window root " + Demo() + "/env-screen.png").code, 0);
    EXPECT_EQ(Shell(screenShot).code, 0) << screenShot.toStdString();

    EXPECT_EQ(Shell(end).code, 0) << end.toStdString();
    EXPECT_EQ(WaitEnd(), 0) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains("PellanTablet ended (0), and PellanDriver with it.")) << m_output.toStdString();
    EXPECT_TRUE(NoProgramLeft());
}

INSTANTIATE_TEST_SUITE_P(Kills, RunScriptKilled,
                         ::testing::Values(Kill{"ScriptAlone", false, false}, Kill{"WholeGroup", true, false},
                                           Kill{"WholeGroupAfterADriverRestart", true, true}),
                         [](const ::testing::TestParamInfo<Kill>& info) { return std::string(info.param.name); });
} // namespace
