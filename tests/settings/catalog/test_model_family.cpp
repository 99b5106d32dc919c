// Our shipped model family in the packed "data.rs": every model has its
// capability entry, layout, pictures and factory settings, and the two
// catalogues agree on its keys.
#include "common/base/ZJsonRead.h"
#include "common/res/ZUnZip.h"
#include "platform/sim/ZSimTablet.h"
#include "settings/catalog/IDevCfg.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/records/sUIMKeyInfo.h"
#include "settings/store/IEKeySetting.h"
#include "tests/support/TestHelper.h"
#include "tests/support/BundleFixture.h"

#include <QFile>
#include <QImage>
#include <QRect>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

namespace {

// Checks the packed catalogues of the built application against each other, so the application has
// to be built before these tests run. The suite loads capabilities and layouts once and shares
// them, together with an open archive for pictures and raw JSON, among its tests. Apart from a
// fixed table of expected traits, the tests walk the model names of the capability catalogue and
// follow each one into layouts, pens, pictures and settings. The final test also loads the factory
// settings into the shared settings tree and empties that tree when it is done.
const QString kResDir = PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources";

class ModelFamily : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The order matters: the bundle provides the
    // resource directory, the copy puts data.rs there, and the loaders then read it. s_zip opens
    // the built archive itself and not the copy.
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
    // Empties the process-wide catalogues so that tests of other suites do not see the shipped
    // models.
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
    // Expected mkeyNum, which counts touch rings, strips and scrollers as well as dials.
    int dials;
    // Whether the model has soft keys at all; their number is not fixed here.
    bool strip;
    int penButtons;  // -1: no pen
};
// Some models appear in two spellings, such as PELLAN_V612 and Pellan_V612. The capability look-up
// respects case, so each spelling needs an entry of its own, while both lead to the same layout
// because that look-up raises the name.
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
        // The naming rule is checked both ways: a monitor has _M in its name, as in PELLAN_M160,
        // and a model that is no monitor must not.
        EXPECT_EQ(QString(m.name).contains("_M"), m.monitor);
        EXPECT_EQ(caps.bluetooth, m.bluetooth);
        // A bluetooth model must also report a battery and a sleep setting; for the others neither
        // is checked.
        if (m.bluetooth) {
            EXPECT_TRUE(caps.battery);
            EXPECT_TRUE(caps.Dormant);
        }
        EXPECT_EQ(caps.mkeyNum, m.dials);
        EXPECT_EQ(caps.skeyNum > 0, m.strip);
        // The table tells a missing pen (-1) from a count, but the record holds 0 for it, so -1 is
        // turned into 0 before comparing.
        EXPECT_EQ(m.penButtons < 0 ? 0 : m.penButtons, caps.PenKeyCount);
    }
    // Pens with one and two buttons and one with an eraser after its buttons.
    EXPECT_EQ(IDevLayout::GetEraserKeyIndex(IDevLayout::GetPenIDByRDCode("PELLAN_P05")), 3);
    EXPECT_EQ(IDevLayout::GetEraserKeyIndex(IDevLayout::GetPenIDByRDCode("PELLAN_P01")), -1);
}

TEST_F(ModelFamily, EveryModelIsComplete)
{
    const Json::Value caps = IDevCfg::Catalogue();
    ASSERT_TRUE(caps.isObject());
    // A lower bound, because the catalogue may hold more models than the table names.
    ASSERT_GE(caps.size(), sizeof(kModels) / sizeof(kModels[0]));

    std::vector<QString> codes;
    // Trimmed and raised to upper case to match the form in which the model's own prefix is
    // compared below.
    for (const Json::Value& c : s_brand["CustomerCode"])
        codes.push_back(QString::fromStdString(c.asString()).trimmed().toUpper());

    for (const std::string& utf8 : caps.getMemberNames()) {
        const QString name = QString::fromStdString(utf8);
        SCOPED_TRACE(utf8);
        sDevCfg_ForClient info;
        ASSERT_TRUE(IDevCfg::GetDevCfgInfo(name, info));
        EXPECT_FALSE(info.ProductName.isEmpty());
        EXPECT_FALSE(info.ProductName_Abroad.isEmpty());

        // The part before the first underscore is the customer code: Pellan_V612 gives PELLAN and
        // 09CUS_V65C gives 09CUS.
        const QString customer = name.section('_', 0, 0).toUpper();
        EXPECT_NE(std::find(codes.begin(), codes.end(), customer), codes.end()) << customer.toStdString();

        sDevLayout layout;
        ASSERT_TRUE(IDevLayout::GetDevMarkInfo(name, layout));
        EXPECT_GT(layout.width, 0);
        EXPECT_GT(layout.height, 0);
        EXPECT_TRUE(HasImage(layout.DevPicPath)) << layout.DevPicPath.toStdString();
        EXPECT_EQ(int(layout.HKeys.size()), info.hkeyNum);
        // The join already limits the dials to mkeyNum, so this fails when the layout has too few;
        // the raw number of members is compared in EveryCrossReferenceResolves.
        EXPECT_EQ(int(layout.MKeys.size()), info.mkeyNum);
        EXPECT_EQ(int(layout.SKeys.size()), info.skeyNum);  // a strip exactly when it has keys

        // The state image and overlay look-ups take the name as it is, and the layouts are stored
        // in upper case, so a model such as Pellan_V612 would not be found without this.
        const QString NAME = name.toUpper();
        for (size_t i = 0; i < layout.HKeys.size(); ++i) {
            // Drops the four letters of HKey and keeps the number, so HKey12 gives 12. The
            // position i would be wrong for a layout whose key numbers have a gap.
            const int index = layout.HKeys[i].KeyName.mid(4).toInt();
            EXPECT_TRUE(HasImage(IDevLayout::FindStatuImg(NAME, IDevLayout::KeyType_HKey, index)));
        }
        for (size_t i = 0; i < layout.MKeys.size(); ++i) {
            EXPECT_TRUE(HasImage(IDevLayout::FindStatuImg(NAME, IDevLayout::KeyType_MKey, int(i))));
            sMKeyItemConfig dial;
            EXPECT_TRUE(IDevCfg::GetDevConfig_MKeyType(name, int(i), dial));
        }
        if (info.skeyNum > 0) {
            // The soft keys share the one picture of the strip, so a single look-up covers them.
            EXPECT_TRUE(HasImage(IDevLayout::FindStatuImg(NAME, IDevLayout::KeyType_SKey, 0)));
        }

        Json::Value view;
        EXPECT_TRUE(IDevLayout::GetEKeyView(NAME, view));
        // The overlay has one item for each hard key and each dial; soft keys have none.
        EXPECT_EQ(view.size(), layout.HKeys.size() + layout.MKeys.size());

        if (!info.penModel.isEmpty()) {
            sDevLayout pen;
            const int id = IDevLayout::GetPenIDByRDCode(info.penModel);
            // 0 is the answer for an unknown pen name, so the model must name a pen that the
            // layouts know.
            ASSERT_NE(id, 0);
            ASSERT_TRUE(IDevLayout::GetPenMarkInfo(id, pen));
            EXPECT_EQ(int(pen.HKeys.size()), info.PenKeyCount);
            EXPECT_TRUE(HasImage(pen.DevPicPath));
        }
    }
}

// Every name, number and code one catalogue gives for a device is one the
// other catalogues and the driver's reports resolve.
TEST_F(ModelFamily, EveryCrossReferenceResolves)
{
    const Json::Value caps = IDevCfg::Catalogue();
    // The raw entries are read beside the look-ups, because the join drops surplus dials and would
    // hide a disagreement in the counts.
    const Json::Value layouts = s_zip->GetJson("TabletLayout.dt");
    const Json::Value factory = s_zip->GetJson("EKeySetting.dt");
    ASSERT_TRUE(layouts.isObject() && factory.isObject());
    // Turns a position with exclusive right and bottom edges into a QRect, whose corner points are
    // inclusive, hence the 1 taken off. Left 50 and right 350 become 50 to 349, a width of 300.
    // All zeros give a width and height of 0, which QRect reports as empty.
    auto rect = [](const Json::Value& pos) {
        return QRect(QPoint(ZJson::Int(pos, "left"), ZJson::Int(pos, "top")),
                     QPoint(ZJson::Int(pos, "right") - 1, ZJson::Int(pos, "bottom") - 1));
    };
    // Key codes come as bit numbers of a 32-bit key report.
    auto reportable = [](int code) { return code >= 1 && code <= 31; };

    for (const std::string& utf8 : caps.getMemberNames()) {
        const QString name = QString::fromStdString(utf8);
        SCOPED_TRACE(utf8);
        sDevCfg_ForClient info;
        ASSERT_TRUE(IDevCfg::GetDevCfgInfo(name, info));
        // Layouts are stored under the upper-case name, whereas the factory settings below use the
        // model's own spelling.
        const Json::Value& entry = ZJson::Member(layouts, name.toUpper().toUtf8().constData());
        ASSERT_TRUE(entry.isObject()) << "no layout";
        const Json::Value& settings = ZJson::Member(factory, utf8.c_str());
        EXPECT_TRUE(settings.isObject()) << "no factory settings";
        // Pens named in the settings are pens of the layout catalogue.
        const Json::Value& pens = ZJson::Member(settings, "DPens");
        // Settings without a DPens object give an empty list, so the loop is skipped.
        for (const std::string& pen : pens.isObject() ? pens.getMemberNames() : std::vector<std::string>()) {
            // Everything after the first underscore is read as the pen's id. Text that is no
            // number gives 0, and such a name is accepted without a look-up.
            const int id = QString::fromStdString(pen).section('_', 1).toInt();
            EXPECT_TRUE(id == 0 || !IDevLayout::GetRDCodeByPenID(id).isEmpty()) << pen;
        }
        const QRect work = rect(ZJson::Member(ZJson::Member(entry, "WorkArea"), "Pos"));

        // The pen: a pen layout of as many keys as the model has pen keys.
        if (info.penModel.isEmpty()) {
            EXPECT_TRUE(work.isEmpty()) << "a model without a pen has no work area";
            EXPECT_EQ(info.PenKeyCount, 0);
        } else {
            EXPECT_FALSE(work.isEmpty());
            // The picture's work area is the tablet's active area to scale:
            // the work-area picture keeps the screen's proportions in its units.
            const sSimTabletSpec tablet;
            // The tolerance leaves room for rounding to whole pixels: a tablet with proportions of
            // 1.6 accepts a work area of 400 x 250 and one of 401 x 250, but not one of 404 x 250.
            EXPECT_NEAR(double(work.width()) / work.height(), double(tablet.maxX) / tablet.maxY, 0.01)
                << "work area " << work.width() << " x " << work.height();
            const int id = IDevLayout::GetPenIDByRDCode(info.penModel);
            EXPECT_NE(id, 0) << info.penModel.toStdString() << " names no pen layout";
            // Going from name to id and back must end at the same pen. It would not if another
            // entry shared the id, since the last one in name order is returned.
            EXPECT_EQ(IDevLayout::GetRDCodeByPenID(id), info.penModel.toUpper());
            sDevLayout pen;
            ASSERT_TRUE(IDevLayout::GetPenMarkInfo(id, pen));
            EXPECT_EQ(int(pen.HKeys.size()), info.PenKeyCount);
        }

        // Hard keys and dials: as many as counted, each code once, all reportable.
        std::set<int> codes;
        const Json::Value& hkeys = ZJson::Member(entry, "HKeys");
        EXPECT_EQ(int(hkeys.size()), info.hkeyNum);
        for (int i = 0; i < info.hkeyNum; ++i) {
            // With the number of members equal to hkeyNum and key0 up to the last number present,
            // the numbering has no gaps and no surplus keys.
            const Json::Value& key = ZJson::Member(hkeys, ("key" + std::to_string(i)).c_str());
            ASSERT_TRUE(key.isObject()) << "key" << i;
            const int code = ZJson::Int(key, "KeyCode0");
            EXPECT_TRUE(reportable(code)) << "key" << i << " code " << code;
            EXPECT_TRUE(codes.insert(code).second) << "key" << i << " code " << code;
        }
        const Json::Value& mkeys = ZJson::Member(entry, "MKeys");
        EXPECT_EQ(int(mkeys.size()), info.mkeyNum);
        for (int i = 0; i < info.mkeyNum; ++i) {
            const Json::Value& dial = ZJson::Member(mkeys, ("key" + std::to_string(i)).c_str());
            ASSERT_TRUE(dial.isObject()) << "dial " << i;
            // Each dial takes two codes, and both must be free of clashes with hard keys and other
            // dials.
            for (const char* member : {"KeyCode0", "KeyCode1"}) {
                const int code = ZJson::Int(dial, member);
                EXPECT_TRUE(reportable(code)) << "dial " << i << " code " << code;
                EXPECT_TRUE(codes.insert(code).second) << "dial " << i << " code " << code;
            }
        }

        // Soft keys: a thin band along the top of the work area, wider than high.
        const Json::Value& strip = ZJson::Member(entry, "SKeyArea");
        // A strip without soft keys is as wrong as soft keys without a strip.
        EXPECT_EQ(strip.isObject(), info.skeyNum > 0);
        if (strip.isObject()) {
            const QRect band = rect(ZJson::Member(strip, "Pos"));
            EXPECT_GT(band.width(), band.height());
            EXPECT_EQ(band.left(), work.left());
            EXPECT_EQ(band.right(), work.right());
            EXPECT_EQ(band.top(), work.top());
            EXPECT_GT(band.height(), 0);
            // The band may take at most a tenth of the work area's height: 60 pixels of 600.
            EXPECT_LE(band.height() * 10, work.height());
            // The width shared among the keys must reach the band's height: a strip of 1000 x 60
            // with 4 keys gives 250 each.
            EXPECT_GE(band.width() / info.skeyNum, band.height()) << "soft keys wider than high";
        }

        // Media keys: express-key numbers after the hard keys, each once.
        const Json::Value& media = ZJson::Member(ZJson::Member(caps, utf8.c_str()), "Multimedia");
        const int mediaKeys = ZJson::Int(media, "KeyCount");
        EXPECT_EQ(info.bMultimedia, mediaKeys > 0);
        // Kept apart from the set above, since these are express-key numbers and not bits of the
        // key report.
        std::set<int> mediaCodes;
        for (int i = 0; i < mediaKeys; ++i) {
            const Json::Value& key = ZJson::Member(media, ("Key" + std::to_string(i)).c_str());
            ASSERT_TRUE(key.isObject()) << "media key " << i;
            const int code = ZJson::Int(key, "KeyCode");
            // Hard keys take the numbers from 0 up, so with 6 of them media keys may use 6 to 31.
            EXPECT_TRUE(code >= info.hkeyNum && code < 32) << "media key " << i << " code " << code;
            EXPECT_TRUE(mediaCodes.insert(code).second) << "media key " << i;
            // The function stored in the key's own settings must repeat its FuncType.
            EXPECT_EQ(ZJson::Int(ZJson::Member(key, "EKInfo"), "Multimedia"), ZJson::Int(key, "FuncType"));
        }
    }

    // Pen layouts: each id names its own entry; key0 is the tip, the buttons
    // follow in the pen's numbering and an eraser end comes last.
    std::set<int> ids;
    for (const std::string& utf8 : layouts.getMemberNames()) {
        const Json::Value& entry = layouts[utf8];
        // Passes over devices, which have no pen id, and other members such as EKeyView. The
        // object test comes first because isMember may be asked of objects alone.
        if (!entry.isObject() || !entry.isMember("PenID"))
            continue;
        SCOPED_TRACE(utf8);
        const int id = ZJson::Int(entry, "PenID");
        EXPECT_NE(id, 0);
        EXPECT_TRUE(ids.insert(id).second);
        // Also fails when an entry later in name order has the same id, since the look-up would
        // then return that name.
        EXPECT_EQ(IDevLayout::GetRDCodeByPenID(id).toStdString(), utf8);
        const Json::Value& keys = ZJson::Member(entry, "HKeys");
        const int count = int(keys.size());
        ASSERT_GE(count, 1);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(ZJson::Member(keys, ("key" + std::to_string(i)).c_str()).isObject()) << "key" << i;
        const int eraser = IDevLayout::GetEraserKeyIndex(id);
        // -1 stands for a pen without an eraser; with count 4 the one other index accepted is 3.
        EXPECT_TRUE(eraser == -1 || eraser == count - 1) << "eraser key " << eraser;
    }
}

// A dial-like control is of a kind its picture shows: a round control (a
// dial or a touch ring) is drawn round, a touch strip or scroller as a band.
// The catalogue's kind decides what its editor offers.
TEST_F(ModelFamily, EveryDialLikeControlIsOfTheKindItsPictureShows)
{
    const Json::Value caps = IDevCfg::Catalogue();
    // The two sets have no kind in common, so the shape in the picture settles which kinds are
    // allowed.
    const std::set<int> round = {sUIMKeyInfo::Type_TouchRing, sUIMKeyInfo::Type_Dial};
    const std::set<int> band = {sUIMKeyInfo::Type_TouchStrip, sUIMKeyInfo::Type_Scroller};
    int controls = 0;
    for (const std::string& utf8 : caps.getMemberNames()) {
        const QString name = QString::fromStdString(utf8);
        SCOPED_TRACE(utf8);
        sDevCfg_ForClient info;
        ASSERT_TRUE(IDevCfg::GetDevCfgInfo(name, info));
        for (int i = 0; i < info.mkeyNum; ++i) {
            SCOPED_TRACE(i);
            sMKeyItemConfig control;
            ASSERT_TRUE(IDevCfg::GetDevConfig_MKeyType(name, i, control));
            // The control as the device picture shows it: the first of its
            // stacked states.
            const QImage states = s_zip->GetImg(IDevLayout::FindStatuImg(name.toUpper(), IDevLayout::KeyType_MKey, i));
            // Must stop here on a missing picture, because the pixel reads below need a real
            // image.
            ASSERT_FALSE(states.isNull());
            // The picture holds three states one above the other, so 60 x 180 gives a shown
            // control of 60 x 60.
            const QImage shown = states.copy(0, 0, states.width(), states.height() / 3);
            const int w = shown.width(), h = shown.height();
            // A round control leaves the four corners of its picture fully transparent; a filled
            // rectangle does not.
            const bool clearCorners = qAlpha(shown.pixel(0, 0)) == 0 && qAlpha(shown.pixel(w - 1, 0)) == 0
                && qAlpha(shown.pixel(0, h - 1)) == 0 && qAlpha(shown.pixel(w - 1, h - 1)) == 0;
            // The centre must be opaque and the sides may differ by at most a fifth of the longer
            // one: 100 x 80 still passes, 100 x 79 does not.
            const bool isRound = clearCorners && qAlpha(shown.pixel(w / 2, h / 2)) == 255 && std::abs(w - h) * 5 <= std::max(w, h);
            // A band is at least twice as long as it is wide, in either direction. Such sides
            // differ by half the longer one or more, so a picture cannot count as both round and a
            // band.
            const bool isBand = std::max(w, h) >= 2 * std::min(w, h);
            ASSERT_TRUE(isRound || isBand) << w << "x" << h << ": neither round nor a band";
            EXPECT_EQ((isRound ? round : band).count(control.MKeyType), 1u)
                << "kind " << control.MKeyType << " drawn " << (isRound ? "round" : "as a band");
            ++controls;
        }
    }
    // Without this the test would pass with nothing checked if no model had such a control.
    EXPECT_GT(controls, 0);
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
        // QSaveFile puts the file under its final name on commit, so this has to succeed before
        // LoadConfig opens the path.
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
        // Held for the rest of the loop body, because node points into the shared settings tree
        // and must not be used without its lock.
        IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
        const Json::Value* node = IEKeySetting::DevNode(name);
        ASSERT_TRUE(node && node->isObject());
        // Every key the model claims has its function in the factory node.
        const struct {
            const char* map;
            // Dials are stored as MKey0, MKey1 in the settings, whereas the layout catalogue names
            // them key0, key1.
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
            // The map must hold exactly the claimed keys; a count of 0, as for TouchHKeys on a
            // model without touch keys, leaves no room for entries.
            EXPECT_EQ(int(map.size()), k.count) << k.map;
            for (int i = 0; i < k.count; ++i)
                EXPECT_TRUE(ZJson::Member(map, (k.prefix + std::to_string(i)).c_str()).isObject()) << k.map << i;
        }
        // Options of claimed features have their stored values.
        const struct {
            bool claimed;
            const char* member;
            // The type test to apply to the stored value, as a pointer to a Json::Value member
            // function.
            bool (Json::Value::*is)() const;
        } options[] = {
            {info.Dormant, "DormantTime", &Json::Value::isInt},
            {info.LCD, "Brightness", &Json::Value::isInt},
            {info.mouseModel, "MouseSpeed", &Json::Value::isDouble},
        };
        for (const auto& o : options) {
            if (o.claimed) {
                // The inner parentheses are required, since a call binds tighter than the
                // member-pointer operator.
                EXPECT_TRUE((ZJson::Member(*node, o.member).*o.is)()) << o.member;
            }
        }
        for (int i = 0; i < info.mkeyNum; ++i) {
            sMKeyItemConfig dial;
            IDevCfg::GetDevConfig_MKeyType(name, i, dial);
            // node points to a const value, so these subscripts read a missing member as null and
            // do not add it to the tree.
            const Json::Value& mkey = (*node)["MKeys"]["MKey" + std::to_string(i)];
            EXPECT_EQ(mkey["MKeyType"].asInt(), dial.MKeyType);
            // The dial needs one stored function for each function group that the capability
            // catalogue gives it.
            EXPECT_EQ(int(mkey["mapMuxFunc"].size()), dial.FuncGroupCount);
        }
    }
    // The suite's tear-down empties the catalogues but not this tree, which would otherwise stay
    // filled for later tests in the process.
    IEKeySetting::Root() = Json::Value();
}

} // namespace
