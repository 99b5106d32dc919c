// The window's longest stall per user action, with the real programs: the
// build's PellanTablet (which starts its PellanDriver) on a virtual display
// of its own (Xvfb), its window shown, a CUS31_V633 plugged through the
// simulation channel whose settings hold 200, 2 000 or 20 000 application
// entries as the application writes them.
//
// The window's thread is sampled by the application itself, under the
// benchmarks' switch PELLAN_BENCH_STALLS: a 1 ms timer of that thread's
// event loop logs each tick that came 2 ms or more after the one before
// (the thread was away from its event loop meanwhile). A stall counts from
// the action until the window's thread waits in its event loop again: the
// longest such gap from the action on, until both programs are idle
// (neither busy a tenth of a core over 100 ms, for 1.5 s; the application's
// sampling, measured while it is idle, is not counted).
//
// Actions, in this order on each case's programs: the first connect (a plug
// of the tablet, whose settings the application completes and saves), a dial
// step while the dial indicator is shown (the driver writes the file and
// mails 263), a quick turn (20 detents 50 ms apart), an express-key edit made
// with the mouse and the keyboard in the key editor as the README's walk
// makes it (the key given Control+Z; the stall counts from the click that
// keeps the edit), an import of a device backup as a user makes it: the
// device settings' button, the page's import button, the backup's path
// typed into Qt's file dialog, Enter, and the question's OK (the stall
// counts from that click; the word that the import landed is answered
// after). The backup is written beforehand as the export writes it: the
// device's node of the settings file, its first key group renamed, and its
// keyboards of "vk.js"; the step fails unless the settings file then holds
// that name and landed at least once. Time: the stall; counters
// "stall_ms", "writes" (landings of the settings file during the action),
// "stalls" (gaps of 2 ms or more), "app_wrote" and "driver_wrote" (the
// bytes each program wrote meanwhile, in files of the settings file's size:
// who wrote the file; the application's include its drawing sent to the
// display, little beside a file of 2 000 entries or more).
//
//   build/bench/bench/bench_window_stall                        # every case
//   build/bench/bench/bench_window_stall --benchmark_filter=/20000/
//   PELLAN_BENCH_BUNDLE=other/PellanTablet.app build/bench/bench/bench_window_stall
//
// PELLAN_BENCH_BUNDLE names another build's application bundle to measure
// (its programs and archives; its application needs the switch).
#include "bench/BenchDialDevice.h"
#include "bench/BenchProcess.h"
#include "common/ipc/ZLocalMail.h"
#include "common/res/ZResLoader.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "settings/store/IEKeySetting.h"
#include "simchannel/ZSimClient.h"
#include "simchannel/ZSimCommandLine.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWaitMs = 180000;

double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

QString BuiltBundle()
{
    const QByteArray other = qgetenv("PELLAN_BENCH_BUNDLE");
    return other.isEmpty() ? QStringLiteral(PELLAN_BENCH_BUNDLE) : QFile::decodeName(other);
}

// A virtual display of this run's own, from the first free number on.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            setsid();
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                   "-br", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c = 0;
        while (m_pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty())
            m_name = ":" + number;
        std::fprintf(stderr, "virtual display %s\n", m_name.c_str());
    }
    ~VirtualDisplay()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& Name() const { return m_name; }

private:
    pid_t m_pid = -1;
    std::string m_name;
};

// The user's hand on the virtual display: finds the window, and clicks
// and types on it (XTest).
class UserHand {
public:
    bool Open(const std::string& display)
    {
        m_dpy = XOpenDisplay(display.c_str());
        if (!m_dpy)
            return false;
        m_root = DefaultRootWindow(m_dpy);
        return true;
    }
    ~UserHand()
    {
        if (m_dpy)
            XCloseDisplay(m_dpy);
    }

    // The shown top-level window of that title, which clicks go to; false
    // when none.
    bool Find(const char* title)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        m_window = 0;
        if (!XQueryTree(m_dpy, m_root, &root, &parent, &children, &count))
            return false;
        for (unsigned i = 0; i < count && !m_window; ++i) {
            char* name = nullptr;
            XWindowAttributes a;
            if (XFetchName(m_dpy, children[i], &name) && name) {
                if (std::string(name) == title && XGetWindowAttributes(m_dpy, children[i], &a)
                    && a.map_state == IsViewable)
                    m_window = children[i];
                XFree(name);
            }
        }
        if (children)
            XFree(children);
        return m_window != 0;
    }

    // With PELLAN_BENCH_SHOTS naming a folder, a picture of the screen
    // there (ImageMagick's import), named `name`: what the user saw.
    void Shot(const std::string& display, const QString& name)
    {
        const QString folder = qEnvironmentVariable("PELLAN_BENCH_SHOTS");
        if (!folder.isEmpty())
            QProcess::execute(QStringLiteral("import"), {QStringLiteral("-display"), QString::fromStdString(display),
                                                         QStringLiteral("-window"), QStringLiteral("root"),
                                                         folder + "/" + name + ".png"});
    }
    // A click at a place of the window.
    void Click(int x, int y)
    {
        int rx = 0, ry = 0;
        Window child = 0;
        XTranslateCoordinates(m_dpy, m_window, m_root, x, y, &rx, &ry, &child);
        XTestFakeMotionEvent(m_dpy, -1, rx, ry, CurrentTime);
        XTestFakeButtonEvent(m_dpy, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_dpy, 1, False, CurrentTime);
        XFlush(m_dpy);
    }
    // Keys pressed together, released in the other order.
    void Chord(std::initializer_list<KeySym> keys)
    {
        std::vector<KeyCode> codes;
        for (KeySym k : keys)
            codes.push_back(XKeysymToKeycode(m_dpy, k));
        for (KeyCode c : codes)
            XTestFakeKeyEvent(m_dpy, c, True, CurrentTime);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it)
            XTestFakeKeyEvent(m_dpy, *it, False, CurrentTime);
        XFlush(m_dpy);
    }
    // Text typed key by key (printable ASCII), Shift held where the key's
    // first level is another character.
    void Type(const std::string& text)
    {
        const KeyCode shift = XKeysymToKeycode(m_dpy, XK_Shift_L);
        for (char c : text) {
            const KeySym sym = KeySym(static_cast<unsigned char>(c));
            const KeyCode code = XKeysymToKeycode(m_dpy, sym);
            const bool shifted = XkbKeycodeToKeysym(m_dpy, code, 0, 0) != sym;
            if (shifted)
                XTestFakeKeyEvent(m_dpy, shift, True, CurrentTime);
            XTestFakeKeyEvent(m_dpy, code, True, CurrentTime);
            XTestFakeKeyEvent(m_dpy, code, False, CurrentTime);
            if (shifted)
                XTestFakeKeyEvent(m_dpy, shift, False, CurrentTime);
        }
        XFlush(m_dpy);
    }

private:
    Display* m_dpy = nullptr;
    Window m_root = 0;
    Window m_window = 0;
};

// The window's stalls, as the application logs them.
class Stalls {
public:
    explicit Stalls(QString path) : m_path(std::move(path)) {}
    // The longest stall that ended after `from`, counted from `from` on,
    // in ms, and how many there were.
    double Longest(Clock::time_point from, int* count = nullptr) const
    {
        const qint64 fromNs = std::chrono::duration_cast<std::chrono::nanoseconds>(from.time_since_epoch()).count();
        QFile file(m_path);
        double longest = 0;
        int n = 0;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                const QList<QByteArray> ends = line.split(' ');
                if (ends.size() != 2 || ends[1].toLongLong() <= fromNs)
                    continue;
                longest = std::max(longest, double(ends[1].toLongLong() - std::max(ends[0].toLongLong(), fromNs)) / 1e6);
                ++n;
            }
        }
        if (count)
            *count = n;
        return longest;
    }

private:
    QString m_path;
};

// Landings of a file, renamed onto it or written in place.
class Landings {
public:
    bool Watch(const QString& path)
    {
        m_name = QFileInfo(path).fileName().toStdString();
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        return m_fd >= 0
            && inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(path).path()).constData(),
                                 IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY)
            >= 0;
    }
    ~Landings()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    int Count()
    {
        alignas(inotify_event) char buf[65536];
        for (ssize_t n; (n = read(m_fd, buf, sizeof buf)) > 0;) {
            for (ssize_t o = 0; o < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + o);
                // A file renamed onto it while open and closed then is
                // one landing (the rule of bench/idle_lib.sh).
                if (e->len && m_name == e->name) {
                    if (e->mask & IN_MOVED_TO) {
                        ++m_count;
                        m_moved = true;
                    } else if (e->mask & IN_MODIFY) {
                        m_moved = false;
                    } else if (m_moved) {
                        m_moved = false;
                    } else {
                        ++m_count;
                    }
                }
                o += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return m_count;
    }

private:
    std::string m_name;
    int m_fd = -1;
    int m_count = 0;
    bool m_moved = false;
};

// The programs of one case.
class World {
public:
    World(int entries, const std::string& display) : m_entries(entries), m_display(display)
    {
        m_ok = Start(entries, display);
    }
    ~World()
    {
        if (m_app.state() != QProcess::NotRunning) {
            Json::Value quit(Json::objectValue);
            quit["cmd"] = 760001;
            ZLocalMail::SendMail(AppConfig::GetMail_CfgApp(), quit, 5000);
            if (!m_app.waitForFinished(60000))
                m_app.kill();
        }
        m_app.waitForFinished(10000);
        IEKeySetting::SetDataFolder(QString());
        ZGlobal::SetAppFilePath(QString());
        AppConfig::Reset();
    }
    bool Ok() const { return m_ok; }
    const QString& Error() const { return m_error; }
    // Names a step that did not come to its end; false.
    bool Fail(const QString& why)
    {
        m_error = why;
        return false;
    }

    // Until both programs are idle for `quietMs`: the action's end. The
    // application's own sampling of its window's thread is not counted
    // (its CPU while idle, measured at the start).
    bool Quiet(int quietMs = 1500)
    {
        const qint64 driver = DriverPid();
        QElapsedTimer t;
        t.start();
        qint64 busyUntil = 0;
        double app0 = BenchRunMs(m_app.processId()), drv0 = BenchRunMs(driver);
        double appBusy = 0, drvBusy = 0;
        while (t.elapsed() - busyUntil < quietMs) {
            if (t.elapsed() > kWaitMs)
                return Fail(QStringLiteral("never idle: the last 100 ms busy, the application %1 ms (%2 of them its "
                                           "sampling), the driver %3 ms")
                                .arg(appBusy, 0, 'f', 1)
                                .arg(m_samplingMs, 0, 'f', 1)
                                .arg(drvBusy, 0, 'f', 1));
            QElapsedTimer slept;
            slept.start();
            QThread::msleep(100);
            const double app = BenchRunMs(m_app.processId()), drv = BenchRunMs(driver);
            appBusy = app - app0;
            drvBusy = drv - drv0;
            if (appBusy - m_samplingMs * double(slept.elapsed()) / 100 >= 10 || drvBusy >= 10)
                busyUntil = t.elapsed();
            app0 = app;
            drv0 = drv;
        }
        return true;
    }

    struct sStall {
        double ms = 0;
        int writes = 0;
        int stalls = 0;
        double appWrote = 0;      // bytes each program wrote, in files of the settings file's size
        double driverWrote = 0;
    };
    // Bytes a process wrote so far (/proc/PID/io).
    static double Wrote(qint64 pid)
    {
        QFile io(QStringLiteral("/proc/%1/io").arg(pid));
        if (!io.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("wchar:"))
                return line.mid(6).trimmed().toDouble();
        return 0;
    }
    // The stall of what `act` does, from `from` (or when it begins).
    template <typename Act>
    bool Measure(sStall& stall, Act act)
    {
        const int writes0 = m_landings.Count();
        const double app0 = Wrote(m_app.processId()), driver0 = Wrote(DriverPid());
        Clock::time_point from = Clock::now();
        if (!act(from) || !Quiet())
            return false;
        const double size = std::max<double>(1, QFileInfo(IEKeySetting::SettingsFilePath()).size());
        stall.appWrote = (Wrote(m_app.processId()) - app0) / size;
        stall.driverWrote = (Wrote(DriverPid()) - driver0) / size;
        stall.ms = m_stalls.Longest(from, &stall.stalls);
        stall.writes = m_landings.Count() - writes0;
        return true;
    }

    bool Connected() const { return !m_device.isEmpty(); }
    bool Plug()
    {
        QString wire, error;
        Json::Value request;
        ZSimCommandLine::Parse({"plug-usb", "--model", kModel}, wire, request, error);
        if (!m_sim.IsConnected() && !m_sim.Connect(QString(), 30000))
            return false;
        const Json::Value plugged = m_sim.Call(wire, request, 20000);
        m_device = QString::fromStdString(plugged.get("device", "").asString());
        return !m_device.isEmpty();
    }
    // The application took the tablet: the driver was asked for its page.
    bool WaitForPage() { return WaitForLog("\"cmd\" : 8,", 1); }
    // Shows the dial indicator afresh (a press of express key 3; the driver
    // mails 263), once the one shown before hid (its mail 38 to the driver).
    bool ShowIndicator()
    {
        if (m_shown && !WaitForLog("\"cmd\" : 38,", m_hides + 1))
            return false;
        m_hides = LogCount("\"cmd\" : 38,");
        m_shown = Sim({"reports", m_device, Keys(8), Keys(0)});
        return m_shown;
    }
    // The window shown, as a second start shows it (the program hides it
    // when it loses the focus). The mail turns a shown window away: it is
    // sent only when none is shown.
    bool ShowWindow()
    {
        if (m_hand.Find("Pellan Tablet"))
            return true;
        Json::Value show(Json::objectValue);
        show["cmd"] = 760000;
        ZLocalMail::SendMail(AppConfig::GetMail_CfgApp(), show, 5000);
        QElapsedTimer t;
        t.start();
        while (!m_hand.Find("Pellan Tablet")) {
            if (t.elapsed() > kWaitMs)
                return Fail(QStringLiteral("the window was not shown"));
            QThread::msleep(50);
        }
        return true;
    }
    // Until the dial indicator shown last hid (it lies over the window).
    bool IndicatorHidden() { return !m_shown || WaitForLog("\"cmd\" : 38,", m_hides + 1); }
    bool Step() { return Sim({"clock", "advance", "300"}) && Sim({"reports", m_device, DialStep(), Keys(0)}); }
    bool Detent(int ms) { return Sim({"clock", "advance", QString::number(ms)}) && Sim({"reports", m_device, DialStep(), Keys(0)}); }
    UserHand& Hand() { return m_hand; }
    void Shot(const char* name) { m_hand.Shot(m_display, QString::number(m_entries) + "_" + name); }
    QString Folder() const { return m_root.path(); }

    // A backup of the device at `path` as the export writes it (its node in
    // the settings file, its keyboards in "vk.js"), the first key group
    // named `group`.
    bool MakeBackup(const QString& path, const char* group)
    {
        if (!IEKeySetting::LoadConfig(IEKeySetting::SettingsFilePath()))
            return Fail(QStringLiteral("the settings file was not read for the backup"));
        Json::Value keyboards(Json::arrayValue);
        Json::Value vk;
        if (ZGlobal::JsonObjectFromFile(IEKeySetting::DataFolder() + "/vk.js", vk, 1) && vk[kModel].isArray())
            keyboards = vk[kModel];
        bool has = false;
        {
            IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
            has = IEKeySetting::Root().isMember(kModel);
            if (has)
                IEKeySetting::Root()[kModel]["KeyGroup"]["0"]["Name"] = group;
        }
        const bool written = has && IEKeySetting::SaveDevEKeyCfg(kModel, path, keyboards);
        std::fprintf(stderr, "the backup: %u keyboards\n", keyboards.size());
        {
            IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
            IEKeySetting::Root() = Json::Value();
        }
        return written || Fail(QStringLiteral("the backup was not written: %1").arg(has ? path : "no device's node"));
    }
    // The settings file holds that text (the imported group's name).
    bool FileHolds(const char* text) const
    {
        QFile file(IEKeySetting::SettingsFilePath());
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
    }

private:
    // The case's driver: the program of its bundle (the application starts
    // it apart from itself).
    qint64 DriverPid()
    {
        if (m_driverPid > 0 && QFile::exists(QStringLiteral("/proc/%1").arg(m_driverPid)))
            return m_driverPid;
        const QString exe = QFileInfo(m_res + "/PellanDriver.app/Contents/MacOS/PellanDriver").canonicalFilePath();
        const QDir proc(QStringLiteral("/proc"));
        for (const QString& pid : proc.entryList(QDir::Dirs)) {
            if (pid.toLongLong() > 0 && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == exe)
                return m_driverPid = pid.toLongLong();
        }
        return 0;
    }

    int LogCount(const char* what) const
    {
        int n = 0;
        const QDir folder(m_res + "/Pellan/Log");
        for (const QString& name : folder.entryList({QStringLiteral("PellanDriver*.txt")}, QDir::Files)) {
            QFile f(folder.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                n += f.readAll().count(what);
        }
        return n;
    }
    bool WaitForLog(const char* what, int count)
    {
        QElapsedTimer t;
        t.start();
        while (LogCount(what) < count) {
            if (t.elapsed() > kWaitMs)
                return Fail(QStringLiteral("the driver's log holds %1 of %2 times %3")
                                .arg(LogCount(what)).arg(count).arg(QLatin1String(what)));
            QThread::msleep(20);
        }
        return true;
    }

    bool Start(int entries, const std::string& display)
    {
        if (!m_root.isValid() || display.empty())
            return Fail(QStringLiteral("no folder or no virtual display"));
        const QString apps = m_root.path() + "/Applications";
        QDir().mkpath(apps);
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), BuiltBundle(), apps}) != 0)
            return Fail(QStringLiteral("the bundle was not copied: build PellanTablet, PellanDriver and pellan_resources"));
        const QString bundle = apps + "/PellanTablet.app/Contents";
        m_res = bundle + "/Resources";
        QDir(m_res + "/Pellan").removeRecursively();
        QFile log(m_res + "/PellanDriver.app/Contents/Resources/LogConfig.txt");
        if (!log.open(QIODevice::WriteOnly) || log.write("on") != 2)
            return Fail(QStringLiteral("no driver log"));
        log.close();

        // The case's settings, as bench_settings_write starts with them.
        ZGlobal::SetAppFilePath(bundle + "/MacOS/PellanTablet");
        if (!ZResLoader::SetResZip(m_res + "/Res.rs"))
            return Fail(QStringLiteral("no resources"));
        AppConfig::Reset();
        AppConfig::Init(ZResLoader::GetJson(QStringLiteral("cfg/AppCfg.json")));
        IEKeySetting::SetDataFolder(QString());
        {
            IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
            IEKeySetting::Root() = Json::Value(Json::objectValue);
            Json::Value& node = IEKeySetting::Root()[kModel];
            node = BenchDialDeviceNode(entries);
            // The first express key as the factory gives it (Command+Z),
            // which the edit makes Control+Z.
            Json::Value& key = node["KeyGroup"]["0"]["HKeys"]["key0"];
            key["EKFunc"] = 1;
            key["CombKeyMask"] = 8;
            key["Keys"].append(6);
            key["ShowFunc"] = 2;
        }
        if (!QDir().mkpath(IEKeySetting::DataFolder()) || !IEKeySetting::Save())
            return Fail(QStringLiteral("the settings file was not written"));
        IEKeySetting::Root() = Json::Value();
        if (!m_landings.Watch(IEKeySetting::SettingsFilePath()))
            return Fail(QStringLiteral("the settings file cannot be watched"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", QString::fromStdString(display));
        // The virtual display has no graphics card: no GL driver is loaded.
        if (!env.contains("QT_XCB_GL_INTEGRATION"))
            env.insert("QT_XCB_GL_INTEGRATION", "none");
        env.insert("PELLAN_BENCH_STALLS", m_root.path() + "/stalls.txt");
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_app.setStandardOutputFile(QProcess::nullDevice());
        m_app.start(bundle + "/MacOS/PellanTablet", QStringList());
        QElapsedTimer t;
        t.start();
        while (!ZLocalMail::IsExistMail(AppConfig::GetMail_CfgApp()) || !ZLocalMail::IsExistMail(AppConfig::GetMail_Driver())
               || !WaitForLogNow("\"cmd\" : 1,")) {
            if (m_app.state() == QProcess::NotRunning || t.elapsed() > kWaitMs)
                return Fail(QStringLiteral("the programs did not start"));
            QThread::msleep(50);
        }
        if (!m_hand.Open(display))
            return Fail(QStringLiteral("no connection to the virtual display"));
        // What the application's sampling of its window's thread costs it
        // while idle, per 100 ms: the median of what that thread ran in
        // 100 ms over 3 s (on a busy machine the sampling alone may come
        // near the rule's tenth of a core).
        std::vector<double> ran;
        double main0 = MainThreadMs();
        for (int i = 0; i < 30; ++i) {
            QElapsedTimer slept;
            slept.start();
            QThread::msleep(100);
            const double main = MainThreadMs();
            ran.push_back((main - main0) * 100 / double(std::max<qint64>(1, slept.elapsed())));
            main0 = main;
        }
        std::nth_element(ran.begin(), ran.begin() + ran.size() / 2, ran.end());
        m_samplingMs = ran[ran.size() / 2];
        std::fprintf(stderr, "the application's sampling: %.1f ms of CPU per 100 ms\n", m_samplingMs);
        return Quiet() && ShowWindow() && Sim({"clock", "fixed", "1000000"}) && Quiet();
    }
    // The time the application's window's thread ran, in ms.
    double MainThreadMs() const
    {
        QFile stat(QStringLiteral("/proc/%1/task/%1/schedstat").arg(m_app.processId()));
        return stat.open(QIODevice::ReadOnly) ? stat.readAll().split(' ').value(0).toDouble() / 1e6 : 0;
    }
    bool WaitForLogNow(const char* what) const { return LogCount(what) > 0; }

    bool Sim(const QStringList& args)
    {
        if (!m_sim.IsConnected() && !m_sim.Connect(QString(), 30000))
            return false;
        QString wire, error;
        Json::Value request;
        return (ZSimCommandLine::Parse(args, wire, request, error) && ZSimClient::IsOk(m_sim.Call(wire, request, 20000)))
            || Fail(QStringLiteral("the simulation channel refused: ") + args.join(QLatin1Char(' ')));
    }

    int m_entries = 0;
    std::string m_display;
    QTemporaryDir m_root;
    QString m_res;
    QProcess m_app;
    qint64 m_driverPid = 0;
    ZSimClient m_sim;
    UserHand m_hand;
    Stalls m_stalls{m_root.path() + "/stalls.txt"};
    Landings m_landings;
    QString m_device;
    bool m_shown = false;   // the dial indicator, since the last hide seen
    int m_hides = 0;
    bool m_ok = false;
    QString m_error;
    double m_samplingMs = 0;   // the application's CPU per 100 ms while idle
};

enum Action { FirstConnect, DialStepAction, QuickTurn, KeyEdit, Import };

// The first key group's name in the imported backup.
const char* const kImportedGroup = "Imported group";

// One case's programs for all its actions, made by the first that runs.
VirtualDisplay& OwnDisplay()
{
    static VirtualDisplay display;
    return display;
}
std::map<int, std::unique_ptr<World>> g_cases;
std::unique_ptr<World>& Case(int entries)
{
    auto& cases = g_cases;
    // One case's programs at a time.
    for (auto it = cases.begin(); it != cases.end();)
        it = it->first == entries ? std::next(it) : cases.erase(it);
    std::unique_ptr<World>& world = cases[entries];
    if (!world)
        world.reset(new World(entries, OwnDisplay().Name()));
    return world;
}

bool Connect(World& world, Clock::time_point& from)
{
    from = Clock::now();
    return world.Plug() && world.WaitForPage();
}

void BM_WindowStall(benchmark::State& state)
{
    const int entries = int(state.range(0));
    const auto action = Action(state.range(1));
    std::unique_ptr<World>& world = Case(entries);
    if (!world->Ok()) {
        state.SkipWithError(world->Error().toStdString().c_str());
        world.reset();
        return;
    }
    World& w = *world;
    World::sStall stall;
    bool ok = true;
    for (auto _ : state) {
        // Every action but the first connect needs the tablet connected.
        if (action != FirstConnect && !w.Connected()) {
            Clock::time_point from;
            ok = Connect(w, from) && w.Quiet();
        }
        switch (action) {
        case FirstConnect:
            ok = !w.Connected() && w.Measure(stall, [&](Clock::time_point& from) { return Connect(w, from); });
            break;
        case DialStepAction:
            ok = ok && w.ShowIndicator() && w.Quiet(300)
                && w.Measure(stall, [&](Clock::time_point& from) {
                       from = Clock::now();
                       return w.Step();
                   });
            break;
        case QuickTurn:
            ok = ok && w.ShowIndicator() && w.Quiet(300) && w.Measure(stall, [&](Clock::time_point& from) {
                from = Clock::now();
                for (int i = 0; i < 20; ++i) {
                    if (i > 0)
                        std::this_thread::sleep_until(from + std::chrono::milliseconds(50 * i));
                    if (!w.Detent(i == 0 ? 300 : 50))
                        return false;
                }
                return true;
            });
            break;
        case KeyEdit:
            // The README's walk: the first express key, the field's ×, the
            // field, Control+Z, and a click beside the editor keeps it.
            ok = ok && w.IndicatorHidden() && w.ShowWindow() && w.Quiet(300) && (w.Shot("edit0"), w.Hand().Click(175, 237), w.Quiet(500))
                && (w.Shot("edit1"), w.Hand().Click(917, 223), w.Quiet(300))
                && (w.Shot("edit2"), w.Hand().Click(776, 223), w.Quiet(300))
                && (w.Hand().Chord({XK_Control_L, XK_z}), w.Quiet(300)) && (w.Shot("edit3"), true)
                && w.Measure(stall, [&](Clock::time_point& from) {
                       from = Clock::now();
                       w.Hand().Click(300, 600);
                       return true;
                   });
            w.Shot("edit4");
            if (ok && stall.writes == 0)
                ok = w.Fail(QStringLiteral("the edit landed no write"));
            break;
        case Import: {
            // The device settings' button on the application bar, the
            // page's import button, Qt's file dialog (the backup's path
            // typed, Enter), the question's OK, from which the stall counts;
            // the word that it landed is answered after.
            const QString backup = w.Folder() + "/backup.ek";
            ok = ok && w.IndicatorHidden() && w.ShowWindow() && w.MakeBackup(backup, kImportedGroup) && w.Quiet(300)
                && (w.Shot("import0"), w.Hand().Click(881, 26), w.Quiet(500))
                && (w.Shot("import1"), w.Hand().Click(837, 543), w.Quiet(500))
                && (w.Shot("import2"), w.Hand().Type(backup.toStdString()), w.Quiet(300))
                && (w.Shot("import3"), w.Hand().Chord({XK_Return}), w.Quiet(500)) && (w.Shot("import4"), true)
                && w.Measure(stall, [&](Clock::time_point& from) {
                       from = Clock::now();
                       w.Hand().Click(540, 352);
                       return true;
                   });
            w.Shot("import5");
            if (ok)
                ok = (w.Hand().Click(500, 328), w.Quiet(300));
            if (ok && !w.FileHolds(kImportedGroup))
                ok = w.Fail(QStringLiteral("the import did not land: the settings file holds no group named \"%1\"")
                                .arg(QLatin1String(kImportedGroup)));
            if (ok && stall.writes == 0)
                ok = w.Fail(QStringLiteral("the import landed no write"));
            break;
        }
        }
        if (!ok) {
            const std::string why = "the action did not come to an end: " + w.Error().toStdString();
            state.SkipWithError(why.c_str());
            return;
        }
        state.SetIterationTime(stall.ms / 1e3);
    }
    state.counters["stall_ms"] = stall.ms;
    state.counters["writes"] = stall.writes;
    state.counters["stalls"] = stall.stalls;
    state.counters["app_wrote"] = stall.appWrote;
    state.counters["driver_wrote"] = stall.driverWrote;
}

void Cases(benchmark::internal::Benchmark* b)
{
    for (int entries : {200, 2000, 20000})
        for (int action : {FirstConnect, DialStepAction, QuickTurn, KeyEdit, Import})
            b->Args({entries, action});
}
BENCHMARK(BM_WindowStall)->Apply(Cases)->ArgNames({"entries", "action"})->Iterations(1)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_cases.clear();
    benchmark::Shutdown();
    return 0;
}
