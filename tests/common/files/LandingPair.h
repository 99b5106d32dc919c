// Two files of one folder that land together, as the settings and the
// keyboards of an import do, with old texts, and landings of new ones cut
// short as a killed writer leaves them.
#pragma once

#include "common/files/ZUserFile.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace LandingTest {

// The names in a folder, one line each.
inline std::string Names(const QString& folder)
{
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
        .join('\n')
        .toStdString();
}

struct Pair {
    static QByteArray OldA() { return R"({"a": "old"})"; }
    static QByteArray NewA() { return R"({"a": "new"})"; }
    static QByteArray OldB() { return R"({"b": "old"})"; }
    static QByteArray NewB() { return R"({"b": "new"})"; }

    explicit Pair(const QString& folderName = QStringLiteral("data"))
    {
        EXPECT_TRUE(dir.isValid());
        folder = dir.filePath(folderName);
        a = folder + "/EKeySetting.dt";
        b = folder + "/vk.js";
        EXPECT_TRUE(ZUserFile::Write(a, OldA()));
        EXPECT_TRUE(ZUserFile::Write(b, OldB()));
    }
    ~Pair() { ZUserFile::SetLandingHook(nullptr); }
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;

    bool Stage(ZUserFile::Staged& staged) { return staged.Stage(a, NewA()) && staged.Stage(b, NewB()); }
    // A landing of the new texts, its writer killed before file `step`
    // landed (2: after both, before the record went).
    void CutAt(int step)
    {
        ZUserFile::SetLandingHook([step](int at) { return at != step; });
        ZUserFile::Staged staged;
        EXPECT_TRUE(Stage(staged));
        EXPECT_FALSE(staged.Land());
        ZUserFile::SetLandingHook(nullptr);
    }
    // "old a | new b", as the files hold them; another text as it is.
    std::string Texts() const
    {
        const std::map<QByteArray, std::string> known = {
            {OldA(), "old a"}, {NewA(), "new a"}, {OldB(), "old b"}, {NewB(), "new b"}};
        std::string texts;
        for (const QString& file : {a, b}) {
            const QByteArray text = TestHelper::ReadFile(file);
            const auto it = known.find(text);
            texts += (texts.empty() ? "" : " | ") + (it == known.end() ? text.toStdString() : it->second);
        }
        return texts;
    }
    std::string Names() const { return LandingTest::Names(folder); }
    // The names beside the two files: records and temporary files.
    QStringList Beside() const
    {
        QStringList names =
            QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("EKeySetting.dt"));
        names.removeAll(QStringLiteral("vk.js"));
        return names;
    }
    // The temporary file beside `file` ("vk.js"): the one name beside the
    // two files that starts with its name and is no record.
    QString TempOf(const QString& file) const
    {
        QString found;
        for (const QString& name : Beside())
            if (name.startsWith(file + '.') && !name.contains(QStringLiteral("landing")))
                found = folder + '/' + name;
        return found;
    }
    bool HasRecord() const { return Beside().filter(QStringLiteral("landing")).size() == 1; }

    QTemporaryDir dir;
    QString folder;
    QString a;
    QString b;
};

} // namespace LandingTest
