// The built tools, tabletsim and mailtool, run as a user runs them against a
// running driver: every form their help shows is taken and reaches the
// driver or its tablet; a word or value they do not take is refused with an
// error that names it and a non-zero exit, and nothing of it is done.
#include "tests/driver/DriverHarness.h"
#include "tests/support/TestHelper.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

using namespace DriverTest;

namespace {

// Runs the two built tools as child processes against a driver that the fixture starts, and judges
// them by exit code, standard output and standard error. RunTool fills the "@" words in, feeds the
// input and returns a ToolRun, and JsonLine turns the printed line into JSON. SetUp starts the
// driver and plugs one simulated tablet, whose key replaces "@DEV" in the argument tables, so both
// must have succeeded before a test body runs. Accepted forms are expected to exit with 0, and
// refused ones go through ExpectRefused, after which the tests ask again to see that nothing was
// changed.
struct ToolRun {
    // Stays -1 when the tool did not start, ran out of time or crashed. That value fails a check
    // for 0 and also ExpectRefused's check for a positive code, so a crash never counts as a
    // refusal.
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// The tool `name` of the build with `args`, "@DEV", "@BOX", "@OWN" and "@BRAND"
// in them replaced by `words`.
ToolRun RunTool(const QString& name, QStringList args, const QString& socket,
                const std::map<QString, QString>& words, QByteArray input = QByteArray())
{
    // The replacement works inside an argument too, as with "@BRAND" in the middle of a JSON text.
    // Both `args` and `input` are copies, so the tables of the callers keep their "@" words. The
    // words are replaced one after the other in the map's key order, so no word should be the
    // beginning of another.
    for (const auto& w : words) {
        for (QString& a : args)
            a.replace(w.first, w.second);
        input.replace(w.first.toUtf8(), w.second.toUtf8());
    }
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The socket is passed in the child's environment only, so the test process keeps its own
    // unchanged.
    env.insert("PELLAN_SIM_SOCKET", socket);
    tool.setProcessEnvironment(env);
    // One arg() call fills both "%1", which gives ".../tools/tabletsim/tabletsim" for "tabletsim".
    tool.start(QStringLiteral(PELLAN_BINARY_DIR "/tools/%1/%1").arg(name), args);
    ToolRun r;
    if (!tool.waitForStarted(TestHelper::kWaitMs))
        return r;
    tool.write(input);
    // Ends the tool's standard input. A tool that reads its message from there ("-") would
    // otherwise go on waiting for more and run into the time limit below.
    tool.closeWriteChannel();
    if (!tool.waitForFinished(2 * TestHelper::kWaitMs)) {
        // The second wait lets the killed process end before the QProcess is destroyed. The result
        // keeps its -1 and its empty output.
        tool.kill();
        tool.waitForFinished();
        return r;
    }
    // exitCode() means something only after a normal exit, so a crash is turned into -1 here.
    r.code = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    r.out = tool.readAllStandardOutput();
    r.err = tool.readAllStandardError();
    return r;
}

// Text that does not parse gives a null value instead of a failure. Reading a member of it gives
// null again, and asString() of that is empty, which is how SetUp notices a plug answer without a
// device.
Json::Value JsonLine(const QByteArray& line)
{
    Json::Value v;
    return Json::Reader().parse(line.trimmed().toStdString(), v) ? v : Json::Value();
}

// A command line a tool does not take, and the word its error names.
struct Refused {
    QStringList args;
    // May hold an "@" word itself; ExpectRefused replaces it the same way as in the arguments.
    const char* named;
};

// Each test gets its own driver and one plugged tablet. A failed ASSERT in SetUp skips the test
// body, but TearDown still runs and asks the driver to exit.
class ToolArguments : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(h.IsValid());
        ASSERT_TRUE(h.StartAndWait());
        // Words() already runs for this call while `device` is still empty, so the plug command
        // must not use "@DEV".
        const ToolRun plugged = Tabletsim({"plug-usb", "--model", "CUS31_V633"});
        ASSERT_EQ(plugged.code, 0) << plugged.err.toStdString();
        device = QString::fromStdString(JsonLine(plugged.out)["device"].asString());
        ASSERT_FALSE(device.isEmpty()) << plugged.out.toStdString();
    }
    // Checks the driver's own exit code as well, so a test whose commands all passed still fails
    // when the driver does not end with 0.
    void TearDown() override { EXPECT_EQ(h.Exit(0), 0); }

    std::map<QString, QString> Words() const
    {
        // Built anew on each call, so "@DEV" follows the value `device` has at that moment.
        return {{"@DEV", device}, {"@BOX", h.DriverBox()}, {"@OWN", own}, {"@BRAND", h.Brand()}};
    }
    ToolRun Tabletsim(const QStringList& args) const { return RunTool("tabletsim", args, h.SimSocket(), Words()); }
    ToolRun Mailtool(const QStringList& args, const QByteArray& input = QByteArray()) const
    {
        return RunTool("mailtool", args, h.SimSocket(), Words(), input);
    }
    // The tablet's state as `tabletsim state` prints it.
    Json::Value TabletState() const
    {
        // A separate run of the tool asks for the state, so a test sees what the tablet kept and
        // not just what the answer to "set" said.
        const ToolRun r = Tabletsim({"state", "@DEV"});
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        return JsonLine(r.out)["info"]["state"];
    }

    // Each case: a non-zero exit and an error that names its word.
    template <size_t N>
    void ExpectRefused(const char* tool, const Refused (&cases)[N]) const
    {
        for (const Refused& c : cases) {
            SCOPED_TRACE(std::string(tool) + " " + c.args.join(' ').toStdString());
            const ToolRun r = RunTool(tool, c.args, h.SimSocket(), Words());
            // Greater than zero, not merely different from it: the -1 of a crash or a timeout must
            // fail here.
            EXPECT_GT(r.code, 0) << r.out.toStdString();
            QString named = QString::fromUtf8(c.named);
            for (const auto& w : Words())
                named.replace(w.first, w.second);
            // A substring match: the error may say more, as long as the named word appears in it.
            EXPECT_TRUE(QString::fromUtf8(r.err).contains(named)) << r.err.toStdString();
        }
    }

    DriverHarness h;
    QString device;
    // Made once per fixture object, and so per test, which keeps the mailboxes of different tests
    // apart.
    const QString own = TestHelper::UniqueName("ToolOwn");
};

Json::Value IndexList(std::initializer_list<int> items)
{
    // Starts as an array so that an empty list equals the "[]" a tablet reports; a default
    // Json::Value is null and would compare unequal to it.
    Json::Value list(Json::arrayValue);
    for (int i : items)
        list.append(i);
    return list;
}

} // namespace

// `set` in every form the help and the README show, a single request
// number among them: each knob reaches the tablet (the state it answers
// with).
TEST_F(ToolArguments, SetReachesTheTabletInEveryFormTheHelpShows)
{
    // The rows run in order on one tablet and build on each other. "silent=181,180" is expected
    // back in ascending order as [180, 181], an empty value clears the list, and 0x64 is read as
    // hexadecimal 100. The last row that sets "silent" leaves 212, which the check after the loop
    // relies on, so a new row with that knob belongs before it.
    const struct {
        QStringList pairs;
        const char* knob;
        // The comparison covers the JSON type too: false does not equal 0, and a number sent back
        // as a string would fail.
        Json::Value state;
    } sets[] = {
        {{"silent=212"}, "silent", IndexList({212})},
        {{"fail=189"}, "fail", IndexList({189})},
        {{"silent=181,180"}, "silent", IndexList({180, 181})},
        {{"fail=-1"}, "fail", IndexList({-1})},
        {{"silent="}, "silent", IndexList({})},
        {{"fail="}, "fail", IndexList({})},
        {{"battery=40", "brightness=2", "silent=212"}, "battery", 40},
        {{"battery=40", "brightness=2", "silent=212"}, "silent", IndexList({212})},
        {{"battery_scale=0x64"}, "battery_scale", 100},
        {{"delay_ms=5"}, "delay_ms", 5},
        {{"delay_ms=0"}, "delay_ms", 0},
        {{"multimedia=false"}, "multimedia", false},
        {{"multimedia=true"}, "multimedia", true},
    };
    for (const auto& c : sets) {
        SCOPED_TRACE(c.pairs.join(' ').toStdString());
        const ToolRun r = Tabletsim(QStringList{"set", "@DEV"} + c.pairs);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(JsonLine(r.out)["state"][c.knob], c.state) << r.out.toStdString();
    }
    EXPECT_EQ(TabletState()["silent"], IndexList({212}));
}

// The device's other forms the help and the README show are taken, the
// README's `set` line among them.
TEST_F(ToolArguments, DeviceFormsTheHelpShowsAreTaken)
{
    const ToolRun set = Tabletsim({"set", "@DEV", "battery=40", "brightness=2", "silent=212"});
    EXPECT_EQ(set.code, 0) << set.err.toStdString();
    EXPECT_EQ(TabletState()["silent"], IndexList({212}));
    // The plug rows add further tablets, while the rest act on the fixture's own. Number forms are
    // mixed on purpose of coverage: 0x6000 is 24576, and 40000.5 is a coordinate with a fraction.
    // "report" takes its 12 bytes as one argument with spaces, "reports" takes several arguments
    // of 24 hex digits, 12 bytes each.
    const QStringList cases[] = {
        {"plug-ble", "--model", "CUS31_V633", "--peripheral", "AB-12", "--version", "3.0.01"},
        {"plug-usb", "--model", "CUS31_V633", "--max-x", "40000", "--max-y", "0x6000", "--max-pressure", "8191",
         "--location", "0x7000"},
        {"stroke", "@DEV", "1000", "1000", "20000", "8000", "--steps", "50", "--interval-ms", "5"},
        {"stroke", "@DEV", "10000", "8000", "40000.5", "24000", "--pressure", "8000", "--pen", "1", "--tilt-x", "-5",
         "--tilt-y", "5"},
        {"key", "@DEV", "2"},
        {"key", "@DEV", "0", "--hold-ms", "10"},
        {"report", "@DEV", "08 e0 00 00 01 00 00 00 00 00 00 00"},
        {"reports", "@DEV", "08f100010000000000000000", "08f100010100000000000000"},
        {"state", "@DEV"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun r = Tabletsim(args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_FALSE(r.out.isEmpty());
    }
    // Has to come last, because the rows above still need the device.
    EXPECT_EQ(Tabletsim({"unplug", "@DEV"}).code, 0);
}

// The forms of the simulated world beside the tablets that the help and the
// README show are taken, and the help itself.
TEST_F(ToolArguments, WorldFormsTheHelpShowsAreTaken)
{
    // An absolute path; the bare name "Sketch" is among the refused values of a later test.
    const QString app = QDir::tempPath() + "/Sketch.app/Contents/MacOS/Sketch";
    // The order matters, since the rows share one driver. The clock is held at 1000000, advanced
    // by 300 and then released with "real", so the rows after it run on the real clock again.
    // Displays are set, read and cleared, and Bluetooth is switched off before it is switched on.
    // The "--channel" row names the same socket that the environment already gives.
    const QStringList cases[] = {
        {"--help"},
        {"list"},
        {"--channel", h.SimSocket(), "list"},
        {"models"},
        {"clock"},
        {"clock", "fixed", "1000000"},
        {"clock", "advance", "300"},
        {"clock", "real"},
        {"front-app", app},
        {"apps"},
        {"displays", "0,0,1920,1080,Left;1920,0,2560,1440,Right"},
        {"displays"},
        {"displays", "--clear"},
        {"cursor", "10", "20.5"},
        {"cursor"},
        {"notify", "FlagChanged", R"({"eventFlags": 0})"},
        {"notify", "FlagChanged"},
        {"events"},
        {"events", "--since", "0", "--max", "5"},
        {"ble-power", "off"},
        {"ble-power", "on"},
        {"call", R"({"cmd": "list"})"},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolRun r = Tabletsim(args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        // Forms that only change something must print an answer too.
        EXPECT_FALSE(r.out.isEmpty());
    }
}

// Commands, options and words tabletsim does not take: refused before
// anything is sent.
TEST_F(ToolArguments, CommandsAndOptionsTabletsimDoesNotTakeAreRefusedByName)
{
    // A missing argument is named by the word for it, as "DEVICE" for a bare "unplug". An option
    // without its value is named itself, and an unknown or surplus word is named as typed.
    const Refused cases[] = {
        {{"fly"}, "fly"},
        {{"--channel"}, "--channel"},
        {{"--help", "set"}, "set"},
        {{"models", "extra"}, "extra"},
        {{"models", "--data"}, "--data"},
        {{"models", "--data", "data.rs", "more"}, "more"},
        {{"list", "extra"}, "extra"},
        {{"list", "--all"}, "--all"},
        {{"apps", "all"}, "all"},
        {{"watch", "now"}, "now"},
        {{"plug-usb", "--modle", "CUS31_V633"}, "--modle"},
        {{"plug-usb", "--model"}, "--model"},
        {{"plug-usb", "--max-x", "4e4"}, "4e4"},
        {{"plug-usb", "CUS31_V633"}, "CUS31_V633"},
        {{"plug-ble", "--location", "3"}, "--location"},
        {{"unplug"}, "DEVICE"},
        {{"unplug", "@DEV", "now"}, "now"},
        {{"state", "@DEV", "--clear"}, "--clear"},
    };
    ExpectRefused("tabletsim", cases);
    // Exactly one device shows both directions: the refused "plug-usb" rows added none, and
    // "unplug @DEV now" did not remove the fixture's tablet in spite of its valid first half.
    EXPECT_EQ(JsonLine(Tabletsim({"list"}).out)["devices"].size(), 1u) << "no tablet is plugged";
}

// Arguments of the commands that tabletsim cannot read (numbers, bytes,
// JSON, words out of place): refused before anything is sent.
TEST_F(ToolArguments, ArgumentsTabletsimCannotReadAreRefusedByName)
{
    // Several rows start with good arguments, so the error has to pick out the bad one: "08e0" is
    // readable and "abc", with its odd number of digits, is not. "nan" is refused as a coordinate
    // although common number parsers accept it. Words such as "HEX", "Y1" and "on|off" name an
    // argument that is absent.
    const Refused cases[] = {
        {{"report", "@DEV", "08zz"}, "08zz"},
        {{"report", "@DEV"}, "HEX"},
        {{"reports", "@DEV", "08e0", "abc"}, "abc"},
        {{"stroke", "@DEV", "1", "2", "3"}, "Y1"},
        {{"stroke", "@DEV", "1", "2", "3", "nan"}, "nan"},
        {{"stroke", "@DEV", "1", "2", "3", "4", "far"}, "far"},
        {{"stroke", "@DEV", "1", "2", "3", "4", "--steps", "many"}, "many"},
        {{"stroke", "@DEV", "1", "2", "3", "4", "--step", "5"}, "--step"},
        {{"key", "@DEV", "1x"}, "1x"},
        {{"key", "@DEV", "2", "--hold", "5"}, "--hold"},
        {{"key", "@DEV", "2", "again"}, "again"},
        {{"call", R"({"cmd": "fly"})"}, "fly"},
        {{"call", "{}"}, "{}"},
        {{"ble-power", "maybe"}, "maybe"},
        {{"ble-power"}, "on|off"},
        {{"front-app", "/a", "/b"}, "/b"},
        {{"displays", "--clear", "0,0,1,1"}, "0,0,1,1"},
        {{"cursor", "1"}, "Y"},
        {{"cursor", "1", "b"}, "b"},
        {{"notify", "N", "[1]"}, "[1]"},
        {{"notify"}, "NAME"},
        {{"clock", "fixed"}, "fixed"},
        {{"clock", "advance", "soon"}, "soon"},
        {{"clock", "later"}, "later"},
        {{"clock", "real", "now"}, "now"},
        {{"events", "--since", "yesterday"}, "yesterday"},
        {{"events", "--since"}, "--since"},
    };
    ExpectRefused("tabletsim", cases);
    EXPECT_FALSE(JsonLine(Tabletsim({"clock"}).out)["fixed"].asBool()) << "the clock is not held";
}

// Knobs and values the tablets do not take, refused by tabletsim or by the
// driver: refused by name, and nothing of a refused "set" is applied.
TEST_F(ToolArguments, ValuesTheTabletDoesNotTakeAreRefusedByName)
{
    // Gives the four knobs known values, so that a half-applied command shows. If "battery=50
    // silent=212," set the battery before it met the bad list, the state afterwards would say 50
    // instead of 40.
    ASSERT_EQ(Tabletsim({"set", "@DEV", "battery=40", "silent=212", "fail=189", "delay_ms=3"}).code, 0);
    const Json::Value before = TabletState();
    // Two kinds of error appear here. Text that cannot be read is named as typed, as "battery=4x",
    // while a readable value that is not taken is named by its knob or field, as "battery" for 300
    // or "\"key\"" for key 32.
    const Refused cases[] = {
        {{"plug-usb", "--model", "CUS31"}, "CUS31"},
        {{"set", "@DEV"}, "NAME=VALUE"},
        {{"set", "@DEV", "brightness"}, "brightness"},
        {{"set", "@DEV", "battery=4x"}, "battery=4x"},
        {{"set", "@DEV", "battery=50", "silent=212,"}, "silent=212,"},
        {{"set", "@DEV", "silent=,212"}, "silent=,212"},
        {{"set", "@DEV", "fail=189;190"}, "fail=189;190"},
        {{"set", "@DEV", "touch=yes"}, "touch=yes"},
        {{"set", "@DEV", "--silent", "212"}, "--silent"},
        {{"unplug", "usb:4242"}, "usb:4242"},
        {{"stroke", "@DEV", "1", "2", "3", "4", "--steps", "0"}, "steps"},
        {{"key", "@DEV", "32"}, "\"key\""},
        {{"set", "@DEV", "mode=x1"}, "mode"},
        {{"set", "@DEV", "battery=300"}, "battery"},
        {{"set", "@DEV", "fail=256"}, "fail"},
        {{"set", "@DEV", "delay_ms=-1"}, "delay_ms"},
        {{"set", "usb:4242", "battery=1"}, "usb:4242"},
        {{"call", R"({"cmd": "set", "device": "@DEV", "battery": 50, "mode": 1})"}, "mode"},
        {{"call", R"({"cmd": "set", "device": "@DEV", "silent": "212"})"}, "silent"},
        {{"front-app", "Sketch"}, "Sketch"},
        {{"displays", "1,2"}, "1,2"},
        {{"events", "--max", "0"}, "max"},
    };
    ExpectRefused("tabletsim", cases);
    const Json::Value after = TabletState();
    // Compares just the knobs set above, so unrelated parts of the state do not matter here.
    for (const char* knob : {"battery", "silent", "fail", "delay_ms"})
        EXPECT_EQ(after[knob], before[knob]) << knob;
    EXPECT_EQ(JsonLine(Tabletsim({"list"}).out)["devices"].size(), 1u) << "no tablet is plugged";
}

// mailtool takes the forms its help and the README show, and refuses by
// name the words and mails it does not take.
TEST_F(ToolArguments, MailtoolTakesItsFormsAndRefusesTheRestByName)
{
    // The options stand before the boxes here and after the message in the next call, which also
    // uses the long names and reads the message from standard input. Both must exit with 0.
    const ToolRun talk = Mailtool({"talk", "-n", "1", "@OWN", "@BOX", R"({"cmd": 2, "param": {"Brand": "@BRAND"}})"});
    EXPECT_EQ(talk.code, 0) << talk.err.toStdString();
    EXPECT_EQ(JsonLine(talk.out)["cmd"].asInt(), 257) << talk.out.toStdString();
    const ToolRun piped = Mailtool({"talk", "@OWN", "@BOX", "-", "--count", "1", "--timeout",
                                    QString::number(TestHelper::kWaitMs)},
                                   R"({"cmd": 2, "param": {"Brand": "@BRAND"}})");
    EXPECT_EQ(piped.code, 0) << piped.err.toStdString();
    const ToolRun exists = Mailtool({"exists", "@BOX"});
    EXPECT_EQ(exists.code, 0);
    EXPECT_EQ(exists.out, "yes\n");
    EXPECT_EQ(Mailtool({"send", "@BOX", "{\"cmd\": 4}", "-t", "5000"}).code, 0);
    EXPECT_EQ(Mailtool({"help"}).code, 0);

    // An option is judged per command: "-n" is fine for "talk" but refused for "send", and
    // "exists" does not take "-t". The message must be one whole JSON object, so "[1]" is refused,
    // and so is a good object followed by " x".
    const Refused cases[] = {
        {{}, "no command"},
        {{"frob"}, "frob"},
        {{"send", "@BOX"}, "<json|->"},
        {{"send", "@BOX", "{\"cmd\":"}, "{\"cmd\":"},
        {{"send", "@BOX", "[1]"}, "[1]"},
        {{"send", "@BOX", "{\"cmd\": 4}", "again"}, "again"},
        {{"send", "@BOX", "{\"cmd\": 4}", "-n", "1"}, "-n"},
        {{"send", "@BOX", "{\"cmd\": 4}", "-t", "5s"}, "5s"},
        {{"send", "@BOX", "{\"cmd\": 4}", "--timeout", "-1"}, "-1"},
        {{"send", "@BOX", "{\"cmd\": 4}", "--colour"}, "--colour"},
        {{"send", "NoSuchBoxOfTheTest", "{\"cmd\": 4}"}, "NoSuchBoxOfTheTest"},
        {{"listen", "@OWN", "-n", "many"}, "many"},
        {{"listen", "@OWN", "-t"}, "-t"},
        {{"listen", "@OWN", "@BOX"}, "@BOX"},
        {{"talk", "@OWN", "@BOX", "{\"cmd\": 4}", "--colour"}, "--colour"},
        {{"talk", "@OWN", "@BOX", "{\"cmd\": 4} x"}, "{\"cmd\": 4} x"},
        {{"talk", "@OWN", "@BOX"}, "<json|->"},
        {{"exists"}, "<box>"},
        {{"exists", "@BOX", "-t", "5"}, "-t"},
        {{"exists", "@BOX", "@OWN"}, "@OWN"},
        {{"help", "me"}, "me"},
    };
    ExpectRefused("mailtool", cases);
    // The "talk" and "listen" calls above all name this box, and none of them may leave it behind.
    EXPECT_FALSE(ZLocalMail::IsExistMail(own));
}
