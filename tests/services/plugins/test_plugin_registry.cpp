/*
 * Checks the list of installed plugins: which folders InitPluginMng accepts, in which order they
 * are listed, and how plugins are found by identifier or program path. Tests first lay out folders
 * with the fixture, then call InitPluginMng, and only then query, because the queries answer from
 * the static list built by that call. Folders changed afterwards show up only after another
 * InitPluginMng. When a sample plugin is supplied at build time, real processes are started to
 * check which of them CleanPlugins ends.
 */
#include "common/text/ZStrCoding.h"
#include "tests/services/plugins/PluginFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WaitUntil.h"

#include <QProcess>

using PluginMng::ZPluginMng;
using PluginRegistry = PluginFixture;

namespace {

// Puts the same name into both members, so a test can recognise the plugin by it. The arguments
// are pasted into the JSON unescaped and must not contain quotes or backslashes.
PluginFixture::Members WithId(const char* id, const char* name = "Tool")
{
    PluginFixture::Members m = PluginFixture::Valid();
    m["Version.js"] = QByteArray(R"({"PluginID": ")") + id + R"(", "PluginName": ")" + name + "\"}";
    m["Descrip.js"] = QByteArray(R"({"PluginName": ")") + name + R"(", "FuncItems": []})";
    return m;
}

TEST_F(PluginRegistry, FolderRules)
{
    const QByteArray desc = Zip(Valid());
    AddFolder("Tool", "Tool.exe", desc);
    AddFolder("NoProgram", "", desc);
    AddFolder("NoDesc", "NoDesc.exe", QByteArray());
    AddFolder("WrongName", "Other.exe", desc);
    AddFolder("Beta.x", "Beta.x.exe", desc);  // looked up as "Beta", which is not there
    AddFolder("Tool.beta", "Tool.beta.exe", desc);  // looked up as "Tool": listed once
    // The lower-case name tests the sort order: by character code beta would follow Tool, but it
    // is expected between Alpha and Dir.
    AddFolder("beta", "beta.exe", desc);
    AddFolder("Alpha", "Alpha.exe", desc);
    AddFolder(".Hidden", ".Hidden.exe", desc);
    ASSERT_TRUE(m_bundle.WriteRes("Plugin/Loose.exe", "file, not folder"));
    // A folder standing in for the program counts as present.
    AddFolder("Dir", "", desc);
    ASSERT_TRUE(QDir().mkpath(PluginDir() + "/Dir/Dir.exe"));

    ZPluginMng::InitPluginMng();
    const QString p = PluginDir();
    EXPECT_EQ(ListedPaths(), (std::vector<QString>{ p + "/Alpha/Alpha.exe", p + "/beta/beta.exe",
                                                     p + "/Dir/Dir.exe", p + "/Tool/Tool.exe" }));
    std::vector<PluginMng::sPluginInfo> list;
    ZPluginMng::GetPlugins(list);
    EXPECT_EQ(list[0].DescPath, p + "/Alpha/desc.rs");

    // A rebuild reads the folder again; copies handed out stay as they were.
    ASSERT_TRUE(QDir(p + "/Alpha").removeRecursively());
    ZPluginMng::InitPluginMng();
    // Four plugins less the removed Alpha leave three.
    EXPECT_EQ(ListedPaths().size(), 3u);
    EXPECT_EQ(list.size(), 4u);
    // Two blank records are put in beforehand: appending would give 5 entries, replacing gives 3.
    list.assign(2, PluginMng::sPluginInfo());
    ZPluginMng::GetPlugins(list); // replaces, not appends
    EXPECT_EQ(list.size(), 3u);

    // With the whole Plugin folder gone, a rebuild must end in an empty list and not keep the
    // previous entries.
    ASSERT_TRUE(QDir(p).removeRecursively());
    ZPluginMng::InitPluginMng();
    EXPECT_TRUE(ListedPaths().empty());
}

TEST_F(PluginRegistry, FailedPackagesAreLoggedAndSkipped)
{
    // The capture has to be open before InitPluginMng runs, since that call writes the line
    // checked below.
    LogCapture log;
    ASSERT_TRUE(log.IsOpen());

    Members noId = Valid();
    noId["Version.js"] = R"({"PluginName": "T"})";
    AddPlugin("Bad", noId);
    AddPlugin("Good");
    AddFolder("Silent", "", Zip(noId)); // no program: skipped without a line
    ZPluginMng::InitPluginMng();
    EXPECT_EQ(ListedPaths(), std::vector<QString>{ PluginDir() + "/Good/Good.exe" });

    // The complete log is compared, so this also proves that Good and Silent add no line of their
    // own.
    EXPECT_EQ(log.Lines(), QStringList{ QStringLiteral("InitPluginMng:GetDescripFromZip(%1/Bad/desc.rs) FALSE. "
                                                       "ErrMsg=Version.js format error.").arg(PluginDir()) });
}

// A and B carry identifiers that differ only in case and so count as equal. The lookup returns A
// because it is listed first.
TEST_F(PluginRegistry, LookUpByIdentifier)
{
    AddPlugin("A", WithId("PLUGIN-ONE", "First"));
    AddPlugin("B", WithId("plugin-one", "Second"));
    AddPlugin("C", WithId("Other", "Third"));
    ZPluginMng::InitPluginMng();

    const struct {
        const char* id;
        const char* found; // null: none
    } cases[] = {
        { "PLUGIN-ONE", "First" },
        { "  Plugin-One\t", "First" }, // trimmed, any case, first in listing order
        { "other", "Third" },
        { "plugin", nullptr },
        { "", nullptr },
    };
    for (const auto& c : cases) {
        PluginMng::sPluginInfo info;
        // This marker shows that a failed lookup leaves the caller's record alone. The "plugin"
        // row is a mere prefix of two identifiers and must not match.
        info.PluginName = QStringLiteral("untouched");
        EXPECT_EQ(ZPluginMng::GetPluginInfoByID(QString::fromLatin1(c.id), info), c.found != nullptr) << c.id;
        EXPECT_EQ(info.PluginName, c.found ? QString::fromLatin1(c.found) : QStringLiteral("untouched")) << c.id;
    }
}

// The result is the translated plugin name, a dash and the translated function name, each falling
// back to its own text. For English, Tool has no entry and stays, while Draw becomes "Draw!",
// giving "Tool-Draw!".
TEST_F(PluginRegistry, FunctionNames)
{
    AddPlugin("Tool");
    ZPluginMng::InitPluginMng();
    const QString exe = PluginDir() + "/Tool/Tool.exe";
    EXPECT_EQ(ZPluginMng::GetPluginFuncName(exe, "draw", "CN"), QStringLiteral("工具-画"));
    EXPECT_EQ(ZPluginMng::GetPluginFuncName(exe, "draw", "English"), QStringLiteral("Tool-Draw!"));
    EXPECT_EQ(ZPluginMng::GetPluginFuncName(exe, "erase", "CN"), QStringLiteral("工具-Erase"));
    // An unknown command still yields the plugin name and the dash. Commands are compared with
    // their case, so DRAW is unknown too.
    EXPECT_EQ(ZPluginMng::GetPluginFuncName(exe, "none", "CN"), QStringLiteral("工具-"));
    EXPECT_EQ(ZPluginMng::GetPluginFuncName(exe, "DRAW", "CN"), QStringLiteral("工具-"));
    // The path is matched with its case as well. An unlisted program gives a null string, which
    // differs from the name-and-dash result for an unknown command.
    EXPECT_TRUE(ZPluginMng::GetPluginFuncName(PluginDir() + "/tool/Tool.exe", "draw", "CN").isNull());
}

#ifdef PELLAN_SAMPLE_PLUGIN_DIR
// Starts a copy of our sample plugin at `exe` that runs until it is ended.
std::unique_ptr<QProcess> StartWaiting(const QString& exe)
{
    auto process = std::make_unique<QProcess>();
    Json::Value request;
    request["cmd"] = "wait";
    request["LangName"] = "English";
    const QString arg = ZStrCoding::JsonToCmdLineJson(ZStrCoding::Utf8ToQString(request.toStyledString()));
    process->start(exe, { arg });
    if (!process->waitForStarted(TestHelper::kWaitMs))
        return nullptr;
    QByteArray out;
    // READY may arrive in pieces, so the output is collected until it is complete. The 10 seconds
    // apply to each wait for more output, not to the whole loop.
    while (!out.contains("READY\n") && process->waitForReadyRead(10000))
        out += process->readAllStandardOutput();
    return out.contains("READY\n") ? std::move(process) : nullptr;
}

TEST_F(PluginRegistry, SamplePluginIsListedAndEndedByItsPathOnly)
{
    const QString sample = QStringLiteral(PELLAN_SAMPLE_PLUGIN_DIR);
    const QString dir = PluginDir() + "/SamplePlugin";
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(QFile::copy(sample + "/SamplePlugin.exe", dir + "/SamplePlugin.exe"));
    ASSERT_TRUE(QFile::copy(sample + "/desc.rs", dir + "/desc.rs"));
    // A program of the same name elsewhere.
    const QString twin = m_bundle.AppDir() + "/SamplePlugin.exe";
    ASSERT_TRUE(QFile::copy(sample + "/SamplePlugin.exe", twin));

    ZPluginMng::InitPluginMng();
    PluginMng::sPluginInfo info;
    ASSERT_TRUE(ZPluginMng::GetPluginInfoByID(" psample0plugin01 ", info));
    EXPECT_EQ(info.AppPath, dir + "/SamplePlugin.exe");
    EXPECT_EQ(ZPluginMng::GetPluginFuncName(info.AppPath, "hello", "CN"), QStringLiteral("示例插件-问好"));

    std::unique_ptr<QProcess> plugin = StartWaiting(info.AppPath);
    std::unique_ptr<QProcess> other = StartWaiting(twin);
    ASSERT_TRUE(plugin && other);
    ZPluginMng::CleanPlugins();
    EXPECT_TRUE(plugin->waitForFinished(TestHelper::kWaitMs));
    // The twin got no signal: its process still runs the same program.
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(other->processId())).symLinkTarget(), twin);
    // CleanPlugins must leave the twin running, so the test has to end it itself.
    other->kill();
    other->waitForFinished(10000);
}
#endif

} // namespace
