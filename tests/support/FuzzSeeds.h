// The seed corpus of a fuzz target ("fuzz/corpus/<target>"), in name order,
// for the short, bounded runs of the targets among the tests.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <vector>

namespace TestHelper {

inline std::vector<QByteArray> FuzzSeeds(const char* target)
{
    std::vector<QByteArray> seeds;
    const QDir dir(QStringLiteral(PELLAN_SOURCE_DIR "/fuzz/corpus/") + QLatin1String(target));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            seeds.push_back(f.readAll());
    }
    return seeds;
}

} // namespace TestHelper
