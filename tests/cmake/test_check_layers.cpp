// The build's layer check on small trees of its own: it must let includes
// run down or stay in their layer and stop every include that runs up or
// sideways, naming the file.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// bottom <- middle <- top, and side beside middle; middle/inner is a layer of
// its own nested in middle's folder, right above middle.
const char* const kTable = R"(set(PELLAN_LAYERS bottom middle inner side top)
set(PELLAN_LAYER_bottom_DIRS bottom)
set(PELLAN_LAYER_bottom_BELOW )
set(PELLAN_LAYER_middle_DIRS middle)
set(PELLAN_LAYER_middle_BELOW bottom)
set(PELLAN_LAYER_inner_DIRS middle/inner)
set(PELLAN_LAYER_inner_BELOW middle)
set(PELLAN_LAYER_side_DIRS side)
set(PELLAN_LAYER_side_BELOW bottom)
set(PELLAN_LAYER_top_DIRS top extra/top)
set(PELLAN_LAYER_top_BELOW inner side)
)";

const char* const kHeaders[] = {"bottom/B.h", "middle/M.h", "middle/inner/I.h", "side/S.h", "top/T.h",
                                "extra/top/E.h"};

struct Result {
    int code = -1;
    QString output;
};

class CheckLayers : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Tree.isValid());
        for (const char* header : kHeaders)
            Write(header, "#pragma once\n");
        Write("layers.cmake", kTable);
    }

    void Write(const QString& path, const QByteArray& text)
    {
        const QString full = m_Tree.filePath(path);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path()));
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    Result Run()
    {
        const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
        EXPECT_FALSE(cmake.isEmpty());
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(cmake, {QStringLiteral("-DSOURCE_DIR=") + m_Tree.path(),
                              QStringLiteral("-DTABLE=") + m_Tree.filePath("layers.cmake"),
                              QStringLiteral("-DSTAMP=") + m_Tree.filePath("checked"), QStringLiteral("-P"),
                              QStringLiteral(PELLAN_SOURCE_DIR "/cmake/CheckLayers.cmake")});
        EXPECT_TRUE(process.waitForFinished(60000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAll())};
    }

    QTemporaryDir m_Tree;
};

struct IncludeCase {
    const char* file;
    const char* include;
    bool allowed;
};

TEST_F(CheckLayers, AllowsOnlyItsOwnLayerAndTheLayersBelow)
{
    const IncludeCase cases[] = {
        {"bottom/b.cpp", "bottom/B.h", true},          // own layer
        {"top/t.cpp", "bottom/B.h", true},             // several layers down
        {"top/t.cpp", "middle/inner/I.h", true},       // the nested layer right below
        {"extra/top/e.cpp", "top/T.h", true},          // two folders of one layer
        {"middle/inner/i.cpp", "middle/M.h", true},    // nested layer, its parent folder below it
        {"middle/m.cpp", "<vector>", true},            // outside the tree
        {"middle/m.cpp", "missing/X.h", true},         // not a file of the tree
        {"bottom/b.cpp", "middle/M.h", false},         // one layer up
        {"bottom/b.cpp", "top/T.h", false},            // to the top
        {"middle/m.cpp", "middle/inner/I.h", false},   // up into the nested layer
        {"middle/m.cpp", "side/S.h", false},           // sideways
        {"side/s.h", "extra/top/E.h", false},          // a header, into the layer's second folder
    };
    for (const IncludeCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " -> " + c.include);
        const QByteArray line = c.include[0] == '<' ? QByteArray("#include ") + c.include
                                                    : QByteArray("#include \"") + c.include + "\"";
        Write(c.file, "#include <string>\n  #  include \"bottom/B.h\"\n" + line + "\n");
        const Result result = Run();
        QFile::remove(m_Tree.filePath(c.file));
        if (c.allowed) {
            EXPECT_EQ(result.code, 0) << result.output.toStdString();
            EXPECT_TRUE(QFile::exists(m_Tree.filePath("checked")));
        } else {
            EXPECT_NE(result.code, 0);
            EXPECT_TRUE(result.output.contains(QString::fromLatin1(c.file) + " (")) << result.output.toStdString();
            EXPECT_TRUE(result.output.contains(QString::fromLatin1(c.include))) << result.output.toStdString();
        }
        QFile::remove(m_Tree.filePath("checked"));
    }
}

TEST_F(CheckLayers, NamesEveryFaultOfTheTreeAtOnce)
{
    Write("bottom/b.cpp", "#include \"top/T.h\"\n");
    Write("side/s.cpp", "#include \"middle/M.h\"\n");
    const Result result = Run();
    EXPECT_NE(result.code, 0);
    EXPECT_TRUE(result.output.contains("bottom/b.cpp (bottom) includes top/T.h (top)")) << result.output.toStdString();
    EXPECT_TRUE(result.output.contains("side/s.cpp (side) includes middle/M.h (middle)")) << result.output.toStdString();
    EXPECT_FALSE(QFile::exists(m_Tree.filePath("checked")));
}

} // namespace
