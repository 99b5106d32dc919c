// Our shipped model family in the packed "data.rs": every model has its
// capability entry, layout, pictures and factory settings, and the two
// catalogues agree on its keys.
#include "common/base/ZJsonRead.h"
#include "common/res/ZUnZip.h"
#include "settings/catalog/IDevCfg.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/store/IEKeySetting.h"
#include "tests/support/TestHelper.h"
#include "tests/support/BundleFixture.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kResDir = PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources";

class ModelFamily : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_bundle = new BundleFixture;
        QFile::copy(kResDir + "/data.rs", s_bundle->TabletRes() + "/data.rs");
        IDevCfg::LoadDevCfg();
        IDevLayout::LoadDevMarkInfo();
        s_zip = new ZUnZip(kResDir + "/data.rs");
        ZUnZip res(kResDir + "/Res.rs");
        s_brand = res.GetJson("cfg/AppCfg.json");
    }
    static void TearDownTestSuite()
    {
        IDevCfg::LoadFromMemory(QByteArray());
        IDevLayout::LoadFromMemory(QByteArray());
        delete s_zip;
        delete s_bundle;
    }

    static bool HasImage(const QString& path) { return !s_zip->GetImg(path).isNull(); }

    static BundleFixture* s_bundle;
    static ZUnZip* s_zip;
    static Json::Value s_brand;
};
BundleFixture* ModelFamily::s_bundle = nullptr;
ZUnZip* ModelFamily::s_zip = nullptr;
Json::Value ModelFamily::s_brand;

// The models other parts of the system branch on, with the traits they need.
struct Model {
    const char* name;
    bool monitor;
    bool bluetooth;
    int dials;
    bool strip;
    int penButtons;  // -1: no pen
};
const Model kModels[] = {
    {"CUS31_V633", false, false, 1, true, 3},
    {"PELLAN_M160", true, false, 0, false, 4},
    {"PELLAN_B100", false, true, 0, false, 2},
    {"PELLAN_V612", false, true, 1, false, -1},
    {"Pellan_V612", false, true, 1, false, -1},
    {"PELLAN_V65D", false, true, 1, false, -1},
    {"PELLAN_V618", false, true, 2, false, -1},
    {"Pellan_V618", false, true, 2, false, -1},
    {"PELLAN_V604", false, true, 2, false, -1},
    {"09CUS_V65C", false, false, 2, false, 2},
    {"HB602_V641", false, false, 1, false, 4},
    {"CUS47_W530", false, false, 1, false, 1},
    {"CUS47_V627", false, true, 1, false, 1},
    {"CUS58_V650", false, false, 0, true, 2},
};

TEST_F(ModelFamily, NamedModelsHaveTheirTraits)
{
    for (const Model& m : kModels) {
        SCOPED_TRACE(m.name);
        sDevCfg_ForClient caps;
        ASSERT_TRUE(IDevCfg::GetDevCfgInfo(m.name, caps));
        EXPECT_EQ(caps.isMonitor, m.monitor);
        EXPECT_EQ(QString(m.name).contains("_M"), m.monitor);
        EXPECT_EQ(caps.bluetooth, m.bluetooth);
        if (m.bluetooth) {
            EXPECT_TRUE(caps.battery);
            EXPECT_TRUE(caps.Dormant);
        }
        EXPECT_EQ(caps.mkeyNum, m.dials);
        EXPECT_EQ(caps.skeyNum > 0, m.strip);
        EXPECT_EQ(m.penButtons < 0 ? 0 : m.penButtons, caps.PenKeyCount);
    }
    // Pens with one and two buttons and one with an eraser.
    EXPECT_EQ(IDevLayout::GetEraserKeyIndex(IDevLayout::GetPenIDByRDCode("PELLAN_P05")), 1);
    EXPECT_EQ(IDevLayout::GetEraserKeyIndex(IDevLayout::GetPenIDByRDCode("PELLAN_P01")), -1);
}

TEST_F(ModelFamily, EveryModelIsComplete)
{
    const Json::Value caps = IDevCfg::Catalogue();
    ASSERT_TRUE(caps.isObject());
    ASSERT_GE(caps.size(), sizeof(kModels) / sizeof(kModels[0]));

    std::vector<QString> codes;
    for (const Json::Value& c : s_brand["CustomerCode"])
        codes.push_back(QString::fromStdString(c.asString()).trimmed().toUpper());

    for (const std::string& utf8 : caps.getMemberNames()) {
        const QString name = QString::fromStdString(utf8);
        SCOPED_TRACE(utf8);
        sDevCfg_ForClient info;
        ASSERT_TRUE(IDevCfg::GetDevCfgInfo(name, info));
        EXPECT_FALSE(info.ProductName.isEmpty());
        EXPECT_FALSE(info.ProductName_Abroad.isEmpty());

        const QString customer = name.section('_', 0, 0).toUpper();
        EXPECT_NE(std::find(codes.begin(), codes.end(), customer), codes.end()) << customer.toStdString();

        sDevLayout layout;
        ASSERT_TRUE(IDevLayout::GetDevMarkInfo(name, layout));
        EXPECT_GT(layout.width, 0);
        EXPECT_GT(layout.height, 0);
        EXPECT_TRUE(HasImage(layout.DevPicPath)) << layout.DevPicPath.toStdString();
        EXPECT_EQ(int(layout.HKeys.size()), info.hkeyNum);
        EXPECT_EQ(int(layout.MKeys.size()), info.mkeyNum);
        EXPECT_EQ(int(layout.SKeys.size()), info.skeyNum);  // a strip exactly when it has keys

        const QString NAME = name.toUpper();
        for (size_t i = 0; i < layout.HKeys.size(); ++i) {
            const int index = layout.HKeys[i].KeyName.mid(4).toInt();
            EXPECT_TRUE(HasImage(IDevLayout::FindStatuImg(NAME, IDevLayout::KeyType_HKey, index)));
        }
        for (size_t i = 0; i < layout.MKeys.size(); ++i) {
            EXPECT_TRUE(HasImage(IDevLayout::FindStatuImg(NAME, IDevLayout::KeyType_MKey, int(i))));
            sMKeyItemConfig dial;
            EXPECT_TRUE(IDevCfg::GetDevConfig_MKeyType(name, int(i), dial));
        }
        if (info.skeyNum > 0) {
            EXPECT_TRUE(HasImage(IDevLayout::FindStatuImg(NAME, IDevLayout::KeyType_SKey, 0)));
        }

        Json::Value view;
        EXPECT_TRUE(IDevLayout::GetEKeyView(NAME, view));
        EXPECT_EQ(view.size(), layout.HKeys.size() + layout.MKeys.size());

        if (!info.penModel.isEmpty()) {
            sDevLayout pen;
            const int id = IDevLayout::GetPenIDByRDCode("PELLAN_" + info.penModel);
            ASSERT_NE(id, 0);
            ASSERT_TRUE(IDevLayout::GetPenMarkInfo(id, pen));
            EXPECT_EQ(int(pen.HKeys.size()), info.PenKeyCount);
            EXPECT_TRUE(HasImage(pen.DevPicPath));
        }
    }
}

TEST_F(ModelFamily, FactorySettingsHoldEveryModel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/EKeySetting.dt";
    {
        QSaveFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(s_zip->GetZipItemData("EKeySetting.dt"));
        ASSERT_TRUE(f.commit());
    }
    IEKeySetting::Init(TestHelper::UniqueName(QStringLiteral("family")));
    ASSERT_TRUE(IEKeySetting::LoadConfig(path));

    const Json::Value caps = IDevCfg::Catalogue();
    for (const std::string& utf8 : caps.getMemberNames()) {
        const QString name = QString::fromStdString(utf8);
        SCOPED_TRACE(utf8);
        sDevCfg_ForClient info;
        ASSERT_TRUE(IDevCfg::GetDevCfgInfo(name, info));
        IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
        const Json::Value* node = IEKeySetting::DevNode(name);
        ASSERT_TRUE(node && node->isObject());
        // Every key the model claims has its function in the factory node.
        const struct {
            const char* map;
            const char* prefix;
            int count;
        } keyMaps[] = {
            {"HKeys", "key", info.hkeyNum},
            {"SKeys", "key", info.skeyNum},
            {"MKeys", "MKey", info.mkeyNum},
            {"PenKeys", "key", info.PenKeyCount},
            {"TouchHKeys", "key", info.IsTouchHKey ? info.hkeyNum : 0},
        };
        for (const auto& k : keyMaps) {
            const Json::Value& map = ZJson::Member(*node, k.map);
            EXPECT_EQ(int(map.size()), k.count) << k.map;
            for (int i = 0; i < k.count; ++i)
                EXPECT_TRUE(ZJson::Member(map, (k.prefix + std::to_string(i)).c_str()).isObject()) << k.map << i;
        }
        // Options of claimed features have their stored values.
        const struct {
            bool claimed;
            const char* member;
            bool (Json::Value::*is)() const;
        } options[] = {
            {info.Dormant, "DormantTime", &Json::Value::isInt},
            {info.LCD, "Brightness", &Json::Value::isInt},
            {info.mouseModel, "MouseSpeed", &Json::Value::isDouble},
        };
        for (const auto& o : options) {
            if (o.claimed)
                EXPECT_TRUE((ZJson::Member(*node, o.member).*o.is)()) << o.member;
        }
        for (int i = 0; i < info.mkeyNum; ++i) {
            sMKeyItemConfig dial;
            IDevCfg::GetDevConfig_MKeyType(name, i, dial);
            const Json::Value& mkey = (*node)["MKeys"]["MKey" + std::to_string(i)];
            EXPECT_EQ(mkey["MKeyType"].asInt(), dial.MKeyType);
            EXPECT_EQ(int(mkey["mapMuxFunc"].size()), dial.FuncGroupCount);
        }
    }
    IEKeySetting::Root() = Json::Value();
}

} // namespace
