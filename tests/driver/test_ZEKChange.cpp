// A change of the driver's members lands in the node it was made for, in
// the file's text and in a tree of it alike.
#include "driver/cfg/ZEKChange.h"

#include "common/base/ZJsonWrite.h"
#include "common/files/ZUserFile.h"
#include "settings/store/DriverMembers.h"

#include <gtest/gtest.h>

using namespace Drv;

// Entries of one name (its path, trimmed) are told apart by how many of
// that name come before them: a step of a later one lands in it, never in
// the first of the name.
TEST(DriverChange, ADialStepOfALaterEntryOfAPathLandsInIt)
{
    const QByteArray text = R"({"DEV":{"Apps":[)"
                            R"({"AppPath":"/A/x.app","MKeys":{"MKey0":{"CurGroupIndex":0}}},)"
                            R"({"AppPath":"/B/y.app","MKeys":{"MKey0":{"CurGroupIndex":0}}},)"
                            R"({"AppPath":" /A/x.app ","MKeys":{"MKey0":{"CurGroupIndex":0}}},)"
                            R"({"AppPath":"/A/x.app","MKeys":{"MKey0":{"CurGroupIndex":0}}}]}})";
    const ZUserFile::sRead read = ZUserFile::Judge(text);
    ASSERT_EQ(read.state, ZUserFile::State::Whole);
    const struct {
        int rank;
        int entry;   // where it lands; -1 nowhere
    } rows[] = {{0, 0}, {1, 2}, {2, 3}, {3, -1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rank);
        sChange change;
        change.dev = "DEV";
        change.entry = true;
        change.entryPath = "/A/x.app";
        change.entryRank = row.rank;
        change.group = "0";
        change.mkey = 0;
        change.members = {{DriverMembers::kDialGroup, 2}};
        // The entries with the dial stepped, in a tree and in the text.
        const auto stepped = [](const Json::Value& root) {
            std::vector<int> at;
            for (Json::ArrayIndex e = 0; e < root["DEV"]["Apps"].size(); ++e) {
                const Json::Value* dial = DriverMembers::Dial(root["DEV"]["Apps"][e], "0", 0);
                if (dial && (*dial)[DriverMembers::kDialGroup] == 2)
                    at.push_back(int(e));
            }
            return at;
        };
        const std::vector<int> expected = row.entry >= 0 ? std::vector<int>{row.entry} : std::vector<int>{};
        Json::Value tree = read.value;
        EXPECT_EQ(Apply(change, tree), row.entry >= 0);
        EXPECT_EQ(stepped(tree), expected);
        std::vector<bool> applied;
        QByteArray written;
        EXPECT_EQ(EditText({change}, text, applied, written), row.entry >= 0);
        if (row.entry >= 0) {
            EXPECT_EQ(ZUserFile::Judge(written).value, tree);
        }
    }
}
