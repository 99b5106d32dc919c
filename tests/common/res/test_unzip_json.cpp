// JSON entries of archives that come from outside: a hostile one reads as
// nothing instead of ending the program.
#include "common/base/ZJsonRead.h"
#include "common/res/ZUnZip.h"
#include "tests/common/res/ResTestUtil.h"

#include <gtest/gtest.h>

TEST(UnZipJson, EntriesReadAsJsonOrAsNothing)
{
    // The last member tells whether the entry must come back as an object. "deepobj.json" is
    // well-formed, with 3000 objects closed by 3000 braces, so its depth alone is the ground for
    // reading it as nothing.
    struct Case { const char* name; QByteArray text; bool object; };
    const Case cases[] = {
        {"plain.json", "{\"a\":1}", true},
        {"bom.json", "\xEF\xBB\xBF{\"a\":1}", true},
        {"broken.json", "{\"a\":", false},
        {"deep.json", QByteArray(5000, '['), false},
        {"deepobj.json", QByteArray("{\"a\":").repeated(3000) + "1" + QByteArray(3000, '}'), false},
    };
    std::vector<ResTest::Entry> entries;
    for (const Case& c : cases)
        entries.push_back({c.name, c.text});
    // Declared before the reader, the buffer outlives it.
    QByteArray zip = ResTest::Zip(entries);
    ZUnZip reader;
    ASSERT_TRUE(reader.Load(zip.data(), zip.size()));
    for (const Case& c : cases) {
        const Json::Value value = reader.GetJson(c.name);
        EXPECT_EQ(value.isObject(), c.object) << c.name;
        // The fallback of 0 differs from the stored 1, so a refused entry cannot pass for a read
        // one.
        EXPECT_EQ(ZJson::Int(value, "a"), c.object ? 1 : 0) << c.name;
    }
}
