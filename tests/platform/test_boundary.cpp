// Code outside the platform layer reaches the simulation only through the
// layer's own interfaces: no source outside platform/ and tests/ includes
// platform/sim/ (the simulation's control channel, tabletsim, the simulator's
// control tool, and the benchmarks and fuzz targets, which drive simulated
// tablets as tests do, excepted).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(PlatformBoundary, OnlyThePlatformAndTestsIncludeTheSimulation)
{
    const QDir root(QStringLiteral(PELLAN_SOURCE_DIR));
    const QStringList allowed = {"platform/", "simchannel/", "tests/", "tools/tabletsim/", "bench/", "fuzz/"};
    const QRegularExpression include(R"(^\s*#\s*include\s*[<"]platform/sim/)",
                                     QRegularExpression::MultilineOption);
    QStringList offenders;
    int scanned = 0;
    for (const QString& top : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (top.startsWith("build"))
            continue;
        QDirIterator it(root.filePath(top), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString rel = root.relativeFilePath(it.next());
            if (std::any_of(allowed.begin(), allowed.end(), [&](const QString& a) { return rel.startsWith(a); }))
                continue;
            ++scanned;
            QFile f(it.filePath());
            if (f.open(QIODevice::ReadOnly) && include.match(QString::fromUtf8(f.readAll())).hasMatch())
                offenders << rel;
        }
    }
    EXPECT_GT(scanned, 0);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(", ").toStdString();
}
