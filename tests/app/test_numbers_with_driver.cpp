// The application with the real driver and a tablet of our catalogue whose
// settings hold numbers beyond their ranges, beyond 32 bits, as another
// program or a hand may leave them: the application keeps running and shows
// the device's pages, and the device acts.
#include "tests/app/AppWithDriver.h"

#include "common/res/ZUnZip.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "pages/device/ZDevDetailPage.h"
#include "platform/events/ZPlatEvent.h"
#include "settings/records/sUIAreaConfig.h"
#include "settings/store/IEKeySetting.h"
#include "skin/ZButton.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHelper.h"
#include "tests/support/WaitUntil.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <ostream>

namespace {

const QString kTablet = QStringLiteral("CUS31_V633");

// A number as a JSON text spells it.
Json::Value Number(const char* text)
{
    Json::Value value;
    Json::Reader().parse(text, value);
    return value;
}

// Every number below `v` set to `number`.
void EveryNumber(Json::Value& v, const Json::Value& number)
{
    if (v.isNumeric() && !v.isBool()) {
        v = number;
    } else if (v.isObject() || v.isArray()) {
        for (Json::Value& member : v)
            EveryNumber(member, number);
    }
}

// The factory settings as shipped, the tablet's entry changed.
std::string Settings(const QString& res, const std::function<void(Json::Value&)>& change)
{
    ZUnZip zip;
    EXPECT_TRUE(zip.OpenZip(res + "/data.rs"));
    Json::Value root;
    EXPECT_TRUE(ZGlobal::JsonObjectFromMemory(zip.GetZipItemData(QStringLiteral("EKeySetting.dt")), root, 1));
    Json::Value& node = root[kTablet.toStdString()];
    EXPECT_TRUE(node.isObject());
    change(node);
    return Json::FastWriter().write(root);
}

// Whether a pen stroke across the tablet posts pointer events of those
// types. The driver reads a new device's reports a while after describing
// it: the stroke is drawn again until its events come.
bool StrokeActs(AppWithDriver& app, const QString& sim, const std::vector<int>& types)
{
    return TestHelper::WaitUntil([&] {
        const quint64 from =
            app.Sim({"events", "--since", QString::number(std::numeric_limits<qint64>::max())})["last"].asUInt64();
        app.Sim({"stroke", sim, "10000", "8000", "30000", "20000", "--steps", "8", "--pressure", "6000"});
        return TestHelper::WaitUntil(
            [&] {
                int count = 0;
                const Json::Value reply = app.Sim({"events", "--since", QString::number(from), "--max", "10000"});
                for (const Json::Value& e : reply["events"])
                    count += int(std::count(types.begin(), types.end(), e["type"].asInt()));
                return count >= 8;
            },
            2000);
    });
}

struct sRow {
    const char* name;
    std::function<void(Json::Value&)> change;   // of the tablet's entry
    std::vector<int> pointer;                   // the events a stroke posts
};

void PrintTo(const sRow& row, std::ostream* os) { *os << row.name; }

class NumbersWithDriver : public ::testing::TestWithParam<sRow> {};

TEST_P(NumbersWithDriver, TheTabletActsAndItsPagesShowTheWholeTablet)
{
    AppWithDriver app;
    TestHelper::Finally stop([&app] { app.Stop(); });
    app.m_beforeLoading = [&] {
        const std::string text = Settings(app.m_bundle.TabletRes(), GetParam().change);
        ASSERT_TRUE(
            TestHelper::WriteFile(AppConfig::GetDataPath() + "/EKeySetting.dt", QByteArray::fromStdString(text)));
    };
    app.Start(1, "English");
    ASSERT_TRUE(app.m_window) << "the application started";
    const QString uuid = app.Plug(kTablet);
    ASSERT_FALSE(uuid.isEmpty());
    ASSERT_TRUE(app.WaitShown(uuid));

    // The work-area page shows the whole tablet.
    app.Click(app.Visible<ZOptionUI>(QStringLiteral("Opt_Area")));
    EXPECT_EQ(app.Hub()->CurrentPage(), ZDevDetailPage::Page_Area);
    sUIAreaConfig area;
    ASSERT_TRUE(IEKeySetting::GetAreaConfig(kTablet, area));
    EXPECT_EQ(area.AreaModel, sUIAreaConfig::Area_Whole);
    EXPECT_EQ(area.Left, 0.0f);
    EXPECT_EQ(area.Right, 1.0f);

    app.Reloaded();
    EXPECT_TRUE(StrokeActs(app, app.SimKey(uuid), GetParam().pointer)) << "the pen's stroke posts its events";
    app.Settle();
    EXPECT_TRUE(app.m_window->isVisible()) << "the application runs";
}

const Json::Value kBeyond32 = Number("2147483648");

INSTANTIATE_TEST_SUITE_P(
    Beyond, NumbersWithDriver,
    ::testing::Values(
        sRow{"AreaModel", [](Json::Value& node) { node["AreaModel"] = kBeyond32; }, {EvLeftDragged}},
        sRow{"AreaModelBelow", [](Json::Value& node) { node["AreaModel"] = Number("-2147483649"); }, {EvLeftDragged}},
        // The options read as 0x80000000, pressure off among them: the pen
        // moves the pointer.
        sRow{"EveryNumber", [](Json::Value& node) { EveryNumber(node, kBeyond32); }, {EvMoved, EvLeftDragged}},
        sRow{"EveryNumberBeyond64Bits", [](Json::Value& node) { EveryNumber(node, Number("18446744073709551616")); },
             {EvMoved, EvLeftDragged}}),
    [](const ::testing::TestParamInfo<sRow>& info) { return std::string(info.param.name); });

} // namespace
