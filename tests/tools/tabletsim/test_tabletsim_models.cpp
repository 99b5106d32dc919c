// tabletsim's list of the models it can plug: every model of our catalogue
// once, named as --model takes it, with what it has.
#include "tests/support/OurModels.h"
#include "tests/support/WaitUntil.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

const QString kTool = QStringLiteral(PELLAN_BINARY_DIR "/tools/tabletsim/tabletsim");

// The code stays -1 with no lines when the tool did not start, did not end in time or crashed.
struct ToolRun {
    int code = -1;
    std::vector<Json::Value> lines;
};

ToolRun Tabletsim(const QStringList& args)
{
    QProcess tool;
    tool.start(kTool, args);
    ToolRun r;
    if (!tool.waitForFinished(TestHelper::kWaitMs) || tool.exitStatus() != QProcess::NormalExit)
        return r;
    r.code = tool.exitCode();
    for (const QByteArray& line : tool.readAllStandardOutput().split('\n')) {
        Json::Value v;
        // A line that is not JSON is dropped here, so a damaged entry shows up later as a missing
        // model in the counts.
        if (!line.trimmed().isEmpty() && Json::Reader().parse(line.toStdString(), v))
            r.lines.push_back(v);
    }
    return r;
}

TEST(TabletsimModels, ListsEveryModelOfOurCatalogueOnceWithWhatItHas)
{
    const ToolRun run = Tabletsim({"models"});
    ASSERT_EQ(run.code, 0);
    const Json::Value catalogue = OurModels::Catalogue();
    ASSERT_TRUE(catalogue.isObject());
    std::map<QString, Json::Value> listed;
    for (const Json::Value& line : run.lines)
        EXPECT_TRUE(listed.emplace(QString::fromStdString(line["model"].asString()), line).second)
            << line["model"].asString() << " twice";
    QStringList types = OurModels::Types();
    // Equal sizes together with the lookup of every type below prove that both sets are the same:
    // no model is missing and none is extra.
    EXPECT_EQ(int(listed.size()), types.size());
    for (const QString& type : types) {
        SCOPED_TRACE(type.toStdString());
        ASSERT_EQ(listed.count(type), 1u);
        const Json::Value& line = listed[type];
        const Json::Value& entry = catalogue[type.toStdString()];
        EXPECT_EQ(line["name"].asString(), entry["ProductName_Abroad"].asString());
        EXPECT_EQ(line["keys"].asInt(), entry["hkeyNum"].asInt());
        // The tool lists each dial by kind, so the length of that array is compared with the
        // catalogue's number.
        EXPECT_EQ(int(line["dials"].size()), entry["mkeyNum"].asInt());
        EXPECT_EQ(line["pen"].asBool(), !entry["penModel"].asString().empty());
        EXPECT_EQ(line["bluetooth"].asBool(), entry["bluetooth"].asInt() != 0);
        EXPECT_EQ(line["display"].asBool(), entry["isMonitor"].asInt() != 0);
    }
    // The kinds of controls, in words.
    ASSERT_EQ(listed.count("CUS31_V633"), 1u);
    // Only this model's first dial is checked by its word; the loop above compares just how many
    // dials there are.
    EXPECT_EQ(listed["CUS31_V633"]["dials"][0].asString(), "dial");
    EXPECT_GT(listed["CUS31_V633"]["softKeys"].asInt(), 0);
}

TEST(TabletsimModels, AnotherCatalogueOrNone)
{
    const ToolRun given = Tabletsim({"models", "--data", OurModels::DataRsPath()});
    EXPECT_EQ(given.code, 0);
    EXPECT_EQ(int(given.lines.size()), OurModels::Types().size());

    // The folder is new and empty, so the data.rs named below does not exist: the tool must fail
    // with 1 and list nothing. A surplus argument is a usage error, 2.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ToolRun missing = Tabletsim({"models", "--data", dir.filePath("data.rs")});
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.lines.empty());
    EXPECT_EQ(Tabletsim({"models", "extra"}).code, 2);
}

} // namespace
