// The real PellanDriver with a simulated tablet of every model of our
// catalogues and the factory settings as the configuration application
// installs them: the pen draws across the work area, the soft keys take a
// thin band at its top only, and the pen the driver names is one the
// configuration application finds.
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
        }, kTabletReadMs));

        // The pen the driver names is a pen layout with the keys it counts.
        Json::Value param(Json::objectValue), described;
        param["UUID"] = (model.section('_', 1) + "_" + QString::number(plugged["info"]["location"].asUInt())).toStdString();
        ASSERT_TRUE(m_h->Send(m_h->ParamMail(DrvMail::GetTabletInfo, param)));
        ASSERT_TRUE(m_h->Client().WaitFor(DrvMail::TabletInfo, described));
        const QString penType = QString::fromStdString(described["param"]["sPenType"].asString());
        sDevLayout pen;
        EXPECT_TRUE(IDevLayout::GetPenMarkInfo(IDevLayout::GetPenIDByRDCode(penType), pen)) << penType.toStdString();
        EXPECT_EQ(int(pen.HKeys.size()), described["param"]["pbtnNum"].asInt());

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
