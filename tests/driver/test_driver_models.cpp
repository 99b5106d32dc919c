// The real PellanDriver with a simulated tablet of every model of our
// catalogues and the factory settings as the configuration application
// installs them: the pen draws across the work area, the soft keys take a
// thin band at its top only, the pen the driver names and the pen its
// reports are of are those the configuration application finds, and every function group of every dial
// does its function.
#include "common/base/ZJsonRead.h"
#include "common/res/ZUnZip.h"
#include "driver/mail/DrvMailCmd.h"
#include "settings/catalog/IDevLayout.h"
#include "tests/driver/DriverHarness.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace DriverTest;

namespace {

const QString kData = QStringLiteral(PELLAN_BUNDLE_RESOURCES "/data.rs");

class DriverModels : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ZUnZip zip(kData);
        s_caps = new Json::Value(zip.GetJson("TabletCfg.dt"));
        s_factory = new Json::Value(zip.GetJson("EKeySetting.dt"));
        IDevLayout::LoadFromMemory(zip.GetZipItemData("TabletLayout.dt"));
    }
    static void TearDownTestSuite()
    {
        IDevLayout::LoadFromMemory(QByteArray());
        delete s_caps;
        delete s_factory;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_caps->isObject() && s_factory->isObject());
        Json::Value cfg(Json::objectValue);
        for (const std::string& name : s_caps->getMemberNames())
            cfg["CustomerCode"].append(QString::fromStdString(name).section('_', 0, 0).toStdString());
        m_h = std::make_unique<DriverHarness>(cfg);
        ASSERT_TRUE(m_h->IsValid());
        ASSERT_TRUE(m_h->StartAndWait());
        ASSERT_TRUE(m_h->UseSettings(Json::FastWriter().write(InstalledSettings())));
        ASSERT_TRUE(m_h->Sim({"displays", "0,0,1920,1080,A"}).isObject());
        ASSERT_TRUE(m_h->Sim({"clock", "fixed", "1000000"}).isObject());
        ASSERT_TRUE(m_h->Sim({"front-app", "/Applications/TextEdit.app/Contents/MacOS/TextEdit"}).isObject());
        m_watch = std::make_unique<SimWatch>(m_h->SimSocket());
        ASSERT_TRUE(m_watch->IsWatching());
    }
    void TearDown() override
    {
        EXPECT_EQ(m_h->Exit(0), 0);
        m_watch.reset();
    }

    // The factory settings with the selected key group made from each
    // device's key maps, as the configuration application creates it.
    static Json::Value InstalledSettings()
    {
        Json::Value root = *s_factory;
        for (const std::string& dev : root.getMemberNames()) {
            Json::Value& node = root[dev];
            for (const char* keys : {"HKeys", "SKeys", "MKeys"})
                node["KeyGroup"]["0"][keys] = ZJson::Member(node, keys);
            node["KeyCfgGroupNum"] = 0;
        }
        return root;
    }

    // The events posted up to the first `last`, in short.
    QStringList EventsUntil(const QString& last, int timeoutMs = TestHelper::kWaitMs)
    {
        QStringList got;
        const auto lines = m_watch->TakeUntil([&](const Json::Value& l) { return ShortEvent(l) == last; }, timeoutMs);
        for (const Json::Value& l : lines) {
            const QString s = ShortEvent(l);
            if (!s.isEmpty())
                got << s;
        }
        return got;
    }
    // A stroke at height `y` (fractions of the tablet) from x0 to x1; what it
    // posted, up to the pen leaving.
    QStringList Stroke(const QString& dev, double x0, double x1, double y)
    {
        const auto at = [](double f, int max) { return QString::number(int(f * max)); };
        m_h->Sim({"stroke", dev, at(x0, kMaxX), at(y, kMaxY), at(x1, kMaxX), at(y, kMaxY), "--steps", "6"});
        const QStringList got = EventsUntil("24:out");
        EXPECT_FALSE(got.isEmpty()) << "the stroke posted no leave";
        return got;
    }

    // The tablets the driver has connected so far (it logs each connection).
    int Connections() const { return m_h->QtLogLines().filter(QStringLiteral("Connect HID OK")).size(); }
    // Dial `dial` turned one step (raw direction 1 or 2), after the pause
    // between steps; what it posted, up to `last`, in short.
    QStringList Turn(const QString& dev, int dial, int raw, const QString& last)
    {
        m_h->Sim({"clock", "advance", "1000"});
        const QByteArray report = QByteArray::fromHex("08f1") + char(0) + char(dial + 1) + char(0) + char(raw)
            + QByteArray(6, '\0');
        m_h->Sim({"reports", dev, QString::fromLatin1(report.toHex())});
        return EventsUntil(last);
    }

    static constexpr int kMaxX = 50800;   // tabletsim's tablet
    static constexpr int kMaxY = 31750;
    static Json::Value* s_caps;
    static Json::Value* s_factory;
    std::unique_ptr<DriverHarness> m_h;
    std::unique_ptr<SimWatch> m_watch;
};
Json::Value* DriverModels::s_caps = nullptr;
Json::Value* DriverModels::s_factory = nullptr;

bool AnyKey(const QStringList& events)
{
    for (const QString& e : events) {
        if (e.startsWith("10:") || e.startsWith("11:") || e.startsWith("14:"))
            return true;
    }
    return false;
}

bool PenContact(const QStringList& events) { return events.contains("1") && events.contains("2"); }

} // namespace

TEST_F(DriverModels, EveryModelDrawsAcrossItsWorkAreaAndKeepsItsSoftKeysToAThinBand)
{
    for (const std::string& utf8 : s_caps->getMemberNames()) {
        const QString model = QString::fromStdString(utf8);
        SCOPED_TRACE(utf8);
        const Json::Value& caps = (*s_caps)[utf8];
        if (ZJson::String(caps, "penModel").isEmpty())
            continue;   // a key pad: no pen and no work area
        const Json::Value plugged = m_h->Sim({"plug-usb", "--model", model});
        const QString dev = QString::fromStdString(plugged["device"].asString());
        ASSERT_FALSE(dev.isEmpty());
        // Hovers until the driver reads the tablet.
        ASSERT_TRUE(WaitUntil([&] {
            m_h->Sim({"report", dev, "0880a8611c3e000000000000"});
            return !EventsUntil("24:in", 500).isEmpty();
        }));

        // The pen the driver names is a pen layout with the keys it counts.
        Json::Value param(Json::objectValue), described;
        param["UUID"] = (model.section('_', 1) + "_" + QString::number(plugged["info"]["location"].asUInt())).toStdString();
        ASSERT_TRUE(m_h->Send(m_h->ParamMail(DrvMail::GetTabletInfo, param)));
        ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::TabletInfo, described));
        const QString penType = QString::fromStdString(described["param"]["sPenType"].asString());
        sDevLayout pen;
        EXPECT_TRUE(IDevLayout::GetPenMarkInfo(IDevLayout::GetPenIDByRDCode(penType), pen)) << penType.toStdString();
        EXPECT_EQ(int(pen.HKeys.size()), described["param"]["pbtnNum"].asInt());
        // Its reports carry no pen number: they are of that pen, the one the
        // configuration application's pen list shows while it knows no other.
        Json::Value changed;
        ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::PenChanged, changed));
        EXPECT_EQ(changed["param"]["PenID"].asInt(), IDevLayout::PenOfReport(0, IDevLayout::OwnPenID(penType)));
        EXPECT_NE(changed["param"]["PenID"].asInt(), 0);

        // Across the middle of the work area: the pen draws, no key fires.
        const QStringList middle = Stroke(dev, 0.3, 0.7, 0.5);
        EXPECT_TRUE(PenContact(middle) && !AnyKey(middle)) << middle.join(' ').toStdString();
        // Just below the top tenth: still drawing.
        const QStringList high = Stroke(dev, 0.3, 0.7, 0.1);
        EXPECT_TRUE(PenContact(high) && !AnyKey(high)) << high.join(' ').toStdString();
        // At the very top a model with soft keys performs the first one.
        if (ZJson::Int(caps, "skeyNum") > 0) {
            const QStringList tap = Stroke(dev, 0.05, 0.05, 0.01);
            EXPECT_TRUE(AnyKey(tap) && !tap.contains("1")) << tap.join(' ').toStdString();
        }
        m_h->Sim({"unplug", dev});
    }
}

// The factory settings in each form a user's file may hold them: with the
// selected key group made (as installed), as the factory file gives them
// (flat maps: restored defaults, a group not made yet), and as an earlier
// version wrote them, whose dial groups lack their quick functions.
enum class Form { Installed, Factory, EarlierVersion };

void DropQuickFunctionLists(Json::Value& v)
{
    if (v.isObject()) {
        v.removeMember("vectsAppFuncClass");
        for (const std::string& name : v.getMemberNames())
            DropQuickFunctionLists(v[name]);
    } else if (v.isArray()) {
        for (Json::Value& e : v)
            DropQuickFunctionLists(e);
    }
}

// The factory groups of every dial, turned one step each way: zoom (command
// and "=" or "-"), the two keys "]" and "[", the volume (media data in
// hexadecimal), zoom again.
TEST_F(DriverModels, EveryFactoryDialGroupDoesItsFunction)
{
    const QStringList zoom[2] = {{"10:k55", "10:k24", "11:k24", "11:k55"}, {"10:k55", "10:k27", "11:k27", "11:k55"}};
    const QStringList groups[][2] = {
        {zoom[0], zoom[1]},
        {{"10:k30", "11:k30"}, {"10:k33", "11:k33"}},
        {{"14:da00", "14:db00"}, {"14:d10a00", "14:d10b00"}},
        {zoom[0], zoom[1]},
    };
    const std::pair<Form, const char*> forms[] = {
        {Form::Installed, "as installed"},
        {Form::Factory, "the factory file's form"},
        {Form::EarlierVersion, "an earlier version's file"},
    };
    for (const auto& f : forms) {
        const Form form = f.first;
        SCOPED_TRACE(f.second);
        for (const std::string& utf8 : s_caps->getMemberNames()) {
            const QString model = QString::fromStdString(utf8);
            SCOPED_TRACE(utf8);
            Json::Value settings = form == Form::Factory ? *s_factory : InstalledSettings();
            if (form == Form::EarlierVersion)
                DropQuickFunctionLists(settings);
            // The driver names a device in capitals.
            Json::Value& node = settings[model.toUpper().toStdString()];
            Json::Value& dials = form == Form::Factory ? node["MKeys"] : node["KeyGroup"]["0"]["MKeys"];
            if (!dials.isObject() || dials.empty())
                continue;
            const int before = Connections();
            const QString dev = QString::fromStdString(m_h->Sim({"plug-usb", "--model", model})["device"].asString());
            ASSERT_FALSE(dev.isEmpty());
            // Once connected, the tablet's reports reach its read thread in order.
            ASSERT_TRUE(WaitUntil([&] { return Connections() > before; }));
            // Every group in force in turn, on each dial; the first fault ends the model.
            const auto turns = [&] {
                for (const std::string& name : dials.getMemberNames()) {
                    const int dial = QString::fromStdString(name).remove("MKey").toInt();
                    const int count = int(dials[name]["mapMuxFunc"].size());
                    for (int g = 0; g < count && g < 4; ++g) {
                        dials[name]["CurGroupIndex"] = g;
                        if (!m_h->UseSettings(Json::FastWriter().write(settings))) {
                            ADD_FAILURE() << "the driver did not take the settings";
                            return false;
                        }
                        for (int raw : {1, 2}) {
                            const QStringList& want = groups[g][raw - 1];
                            const QStringList got = Turn(dev, dial, raw, want.last());
                            EXPECT_EQ(got.join(' ').toStdString(), want.join(' ').toStdString())
                                << name << " group " << g << " direction " << raw;
                            if (got != want)
                                return false;
                        }
                    }
                    EXPECT_LE(count, 4) << name;
                    dials[name]["CurGroupIndex"] = 0;
                }
                return true;
            };
            turns();
            m_h->Sim({"unplug", dev});
        }
    }
}
