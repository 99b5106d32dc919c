/*
 * Checks that pen ids are kept per model in a static JSON document and in the file behind it. The
 * fixture points the list at a fresh temporary folder and empties the document, which would
 * otherwise outlive each test. The tests add and remove pens, then look at the result both through
 * the list's own calls and in the file that AddPen and RemovePen write.
 */
#include "model/ZPenList.h"

#include "tests/app/JsonFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PenListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_dir.path() + "/data/pen.json";
        ZPenList::SetFilePath(m_path);
        ZPenList::m_vList = Json::Value();
    }
    void TearDown() override
    {
        ZPenList::SetFilePath(QString());
        ZPenList::m_vList = Json::Value();
    }
    Json::Value ReadBack() { return ReadJsonFile(m_path); }
    std::vector<int> List(const QString& model)
    {
        // The -1 shows whether GetPenList replaces the vector's content or appends to it.
        std::vector<int> ids{-1};
        ZPenList::GetPenList(model, ids);
        return ids;
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(PenListTest, UnknownModelHasNoPens)
{
    EXPECT_FALSE(ZPenList::Init());
    std::vector<int> ids{7};
    EXPECT_FALSE(ZPenList::GetPenList("A_B", ids));
    EXPECT_TRUE(ids.empty());
    EXPECT_TRUE(ZPenList::IsNewPen("A_B", 1));
    EXPECT_FALSE(QFile::exists(m_path));
}

TEST_F(PenListTest, PensListInTextOrderOfTheirIdsAndSurviveARestart)
{
    for (int id : {2, 10, 7})
        ZPenList::AddPen("CUS_M1", id);
    ZPenList::AddPen("CUS_M2", 3);
    // Ids are member names in the document, so they sort as text: "10" before "2" before "7".
    EXPECT_EQ(List("CUS_M1"), (std::vector<int>{10, 2, 7}));
    EXPECT_FALSE(ZPenList::IsNewPen("CUS_M1", 10));
    EXPECT_TRUE(ZPenList::IsNewPen("CUS_M2", 10));

    Json::Value file = ReadBack();
    EXPECT_EQ(file["CUS_M1"]["Pens"]["10"].asInt(), 10);
    EXPECT_EQ(file["CUS_M2"]["Pens"].size(), 1u);

    // Emptied memory stands for a restart: what is listed next can only come from the file.
    ZPenList::m_vList = Json::Value();
    ASSERT_TRUE(ZPenList::Init());
    EXPECT_EQ(List("CUS_M1"), (std::vector<int>{10, 2, 7}));
    EXPECT_EQ(List("CUS_M2"), (std::vector<int>{3}));
}

TEST_F(PenListTest, RemovingSavesAlsoWhenNothingWasListed)
{
    ZPenList::AddPen("M", 4);
    ZPenList::AddPen("M", 4);
    EXPECT_EQ(List("M"), (std::vector<int>{4}));

    QFile::remove(m_path);
    // Pen 9 is not listed, yet the save runs: the deleted file is back with pen 4 from memory.
    ZPenList::RemovePen("M", 9);
    EXPECT_EQ(ReadBack()["M"]["Pens"]["4"].asInt(), 4);

    ZPenList::RemovePen("M", 4);
    EXPECT_EQ(List("M"), std::vector<int>{});
    EXPECT_TRUE(ZPenList::IsNewPen("M", 4));

    // A model it never saw is written with an empty entry.
    ZPenList::RemovePen("Other", 1);
    EXPECT_TRUE(ReadBack().isMember("Other"));
}

TEST_F(PenListTest, UnusableFileIsKeptAside)
{
    QDir().mkpath(m_dir.path() + "/data");
    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Valid JSON, but an array where an object is needed, so Init refuses it.
    f.write("[\"M\"]");
    f.close();
    EXPECT_FALSE(ZPenList::Init());
    EXPECT_TRUE(QFile::exists(m_path + ".bad"));
    ZPenList::AddPen("M", 1);
    EXPECT_EQ(List("M"), (std::vector<int>{1}));
}

} // namespace
