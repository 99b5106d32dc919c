#include "tests/app/CrossFixture.h"

#include "common/sys/AppConfig.h"
#include "common/text/ZTextConvert.h"
#include "pages/keys/ZDialSettingPage.h"
#include "pages/keys/ZKeySettingPage.h"
#include "platform/events/ZPlatEvent.h"
#include "tests/support/UsKeyboard.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <chrono>
#include <limits>

namespace {

qint64 SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Each device, with the hard key that keeps its factory function (a plain
// key: the space key, on the pen display the E key) as the marker of a round.
struct Model {
    const char* model;
    bool bluetooth;
    const char* keyName;   // object name of the key page's hard-key buttons
    int markerKey;
    const char* mark;      // what the marker key posts
};
const Model kModels[CrossFixture::DevCount] = {
    {"CUS31_V633", false, "COptionUI_TabletKey_H", 6, "10:k49 11:k49"},
    {"PELLAN_M160", false, "COptionUI_TabletKey_H", 3, "10:k14 11:k14"},
    {"PELLAN_V612", true, "ZPlateShortcutPage_R73_COptionUI_TabletKey_H", 6, "10:k49 11:k49"},
    {"PELLAN_V618", true, "ZPlateShortcutPage_R79_COptionUI_TabletKey_H", 6, "10:k49 11:k49"},
};

QString Displays()
{
    auto spec = [](const QRect& r, const char* name) {
        return QStringLiteral("%1,%2,%3,%4,%5").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(name);
    };
    return spec(CrossFixture::kDisplayA, "A") + ";" + spec(CrossFixture::kDisplayB, "B");
}

} // namespace

// The first display has the size of the test screen, so that the
// application's windows on it stand where the driver maps to.
const QRect CrossFixture::kDisplayA(0, 0, 800, 600);
const QRect CrossFixture::kDisplayB(800, 0, 800, 600);

int CrossFixture::MarkerKey(Dev d) { return kModels[d].markerKey; }

int CrossFixture::Failures(bool fatalOnly)
{
    const ::testing::TestResult* r = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    int failed = 0;
    for (int i = 0; i < r->total_part_count(); ++i) {
        const ::testing::TestPartResult& part = r->GetTestPartResult(i);
        failed += (fatalOnly ? part.fatally_failed() : part.failed()) ? 1 : 0;
    }
    return failed;
}

void CrossFixture::Restart()
{
    Stop();
    // The settings the row left go with the programs, and so do the modal
    // windows it left up.
    QDir(AppConfig::GetDataPath()).removeRecursively();
    for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i)
        QApplication::activeModalWidget()->hide();
    Begin();
}

void CrossFixture::Begin()
{
    // A modal window that an earlier test of this program left up would
    // take the clicks and keys of this one.
    const QWidget* modal = QApplication::activeModalWidget();
    ASSERT_EQ(modal, nullptr) << "left up: " << modal->metaObject()->className();
    const int failed = Failures(true);
    Start(1, "English", Displays());
    ASSERT_EQ(Failures(true), failed) << "the programs started";
    // The first device shows by itself; the others join it.
    m_uuids[0] = Plug(QString::fromLatin1(kModels[0].model), kModels[0].bluetooth);
    ASSERT_FALSE(m_uuids[0].isEmpty()) << kModels[0].model;
    std::vector<std::pair<QString, bool>> models;
    for (int d = 1; d < DevCount; ++d)
        models.emplace_back(QString::fromLatin1(kModels[d].model), kModels[d].bluetooth);
    const std::vector<QString> ids = PlugAll(models);
    ASSERT_EQ(ids.size(), size_t(DevCount - 1));
    for (int d = 1; d < DevCount; ++d)
        m_uuids[d] = ids[size_t(d - 1)];
    // The driver reads a new device's reports a while after describing it.
    for (int d = 0; d < DevCount; ++d) {
        const Dev dev = Dev(d);
        const bool reading = TestHelper::WaitUntil(
            [&] {
                const quint64 from = LastSeq();
                Sim({"key", Device(dev), QString::number(kModels[d].markerKey)});
                return TestHelper::WaitUntil([&] { return Has(Shorts(Since(from)), kModels[d].mark); }, 1000);
            });
        ASSERT_TRUE(reading) << kModels[d].model;
    }
    // What the driver told the application of its devices has been shown.
    Reloaded();
    Settle();
}

// ---- the application ----

void CrossFixture::Show(Dev d)
{
    if (ZKeySettingPage::GetInstance()->isVisible() || ZDialSettingPage::GetInstance()->isVisible())
        ClickOutside();
    if (DevInterface::GetCurTabletInfo().UUID != Uuid(d)) {
        Select(Uuid(d));
        // The page the driver's answers about the device build is the one
        // the row acts on.
        Reloaded();
        Settle();
    }
    if ((d == Tablet || d == PenDisplay) && Hub()->CurrentPage() != ZDevDetailPage::Page_Dev)
        Click(Visible<ZOptionUI>(QStringLiteral("Opt_Dev")));
    const QString all = ZTextConvert::Text(QString::fromUtf8("所有程序"));
    for (ZOptionUI* cell : VisibleAll<ZOptionUI>(QStringLiteral("CLabelUI_AppName")))
        if (cell->m_strUserData == all && !cell->IsSelected())
            Click(cell);
}

ZOptionUI* CrossFixture::KeyButton(Dev d, int key) const
{
    for (ZOptionUI* button : VisibleAll<ZOptionUI>(QString::fromLatin1(kModels[d].keyName)))
        if (button->m_strUserData == QStringLiteral("HKey%1").arg(key))
            return button;
    return nullptr;
}

void CrossFixture::Chord(QWidget* target, const std::vector<unsigned long>& keysyms)
{
    ASSERT_TRUE(target);
    UsKeyboard::Keyboard keyboard;
    keyboard.FocusOn(target);
    keyboard.Chord(keysyms);
    Settle();
}

void CrossFixture::Type(QWidget* target, const QString& text)
{
    UsKeyboard::Keyboard keyboard;
    keyboard.FocusOn(target);
    for (const QChar c : text) {
        const char ch = c.toLatin1();
        if (ch >= 'A' && ch <= 'Z')
            keyboard.Chord({XK_Shift_L, static_cast<unsigned long>(ch - 'A' + 'a')});
        else if (ch == '_')
            keyboard.Chord({XK_Shift_L, static_cast<unsigned long>('-')});
        else
            keyboard.Chord({static_cast<unsigned long>(ch)});
    }
    Settle();
}

// ---- the tablet and the posted events ----

quint64 CrossFixture::LastSeq() const
{
    return Sim({"events", "--since", QString::number(std::numeric_limits<qint64>::max())})["last"].asUInt64();
}

CrossFixture::Events CrossFixture::Since(quint64 seq) const
{
    Events out;
    const Json::Value reply = Sim({"events", "--since", QString::number(seq), "--max", "10000"});
    for (const Json::Value& e : reply["events"])
        out.push_back(e);
    return out;
}

QString CrossFixture::Shorts(const Events& events)
{
    QStringList shorts;
    for (const Json::Value& e : events) {
        if (e["route"].asString() == "notification" || !e.isMember("type"))
            continue;
        const int type = e["type"].asInt();
        const Json::Value& f = e["fields"];
        QString s = QString::number(type);
        if (type == EvTabletProximity)
            s += f["enter_proximity"].asInt() ? ":in" : ":out";
        else if (f.isMember("key_code"))
            s += ":k" + QString::number(f["key_code"].asInt());
        else if (type == EvSystemDefined)
            s += ":d" + QString::number(f["data1"].asInt64());
        else if (type == EvScroll)
            s += ":w" + QString::number(f["scroll_delta1"].asInt())
                + (f["scroll_delta2"].asInt() ? ":h" + QString::number(f["scroll_delta2"].asInt()) : QString());
        const quint64 flags = e["flags"].asUInt64();
        for (const auto& m : {std::pair<quint64, const char*>{EvFlagControl, "+ctrl"}, {EvFlagShift, "+shift"},
                              {EvFlagOption, "+alt"}, {EvFlagCommand, "+cmd"}})
            if (flags & m.first)
                s += m.second;
        shorts << s;
    }
    return shorts.join(' ');
}

QString CrossFixture::PenShorts(const Events& events)
{
    const QString shorts = Shorts(events);
    const QString again = QStringLiteral("24:out ");
    return shorts.startsWith(again + QStringLiteral("24:in")) ? shorts.mid(again.size()) : shorts;
}

bool CrossFixture::Has(const QString& shorts, const QString& pattern)
{
    return (' ' + shorts + ' ').contains(' ' + pattern + ' ');
}

CrossFixture::Events CrossFixture::Round(Dev d, const std::function<void()>& act)
{
    // Twice the driver's double-click time (230 ms).
    constexpr qint64 kTwoClicksMs = 2 * 230;
    if (m_roundEndMs >= 0)
        TestHelper::WaitUntil([&] { return SteadyMs() - m_roundEndMs > kTwoClicksMs; }, 10 * kTwoClicksMs);
    struct Ended {
        qint64& at;
        ~Ended() { at = SteadyMs(); }
    } ended{m_roundEndMs};
    const quint64 from = LastSeq();
    if (act)
        act();
    // The marker's reports come after the action's, on the same road.
    Events got;
    if (!Sim({"key", Device(d), QString::number(kModels[d].markerKey)}).isObject())
        return got;
    const QString mark = QString::fromLatin1(kModels[d].mark);
    TestHelper::WaitUntil([&] { return Has(Shorts(got = Since(from)), mark); });
    // The marker's own events end the round: a key down and up, the last
    // events there are.
    const QString all = Shorts(got);
    if (all == mark || all.endsWith(' ' + mark)) {
        int keys = 2;
        while (keys > 0 && !got.empty()) {
            const Json::Value& e = got.back();
            if (e["route"].asString() != "notification" && e.isMember("type"))
                --keys;
            got.pop_back();
        }
        return got;
    }
    Json::Value note(Json::objectValue);
    note["type"] = -1;
    note["fields"]["key_code"] = -1;
    got.push_back(note);   // shows as "-1:k-1": the round did not end with the marker
    return got;
}

void CrossFixture::Stroke(Dev d, double x, double y, int pressure)
{
    Sim({"stroke", Device(d), QString::number(x), QString::number(y), QString::number(x), QString::number(y),
         "--steps", "3", "--pressure", QString::number(pressure)});
}

std::vector<QPointF> CrossFixture::Touched(const Events& events)
{
    std::vector<QPointF> out;
    for (const Json::Value& e : events)
        if (e["type"].asInt() == EvLeftDragged)
            out.emplace_back(e["x"].asDouble(), e["y"].asDouble());
    return out;
}

std::vector<double> CrossFixture::Pressures(const Events& events)
{
    std::vector<double> out;
    for (const Json::Value& e : events)
        if (e["type"].asInt() == EvLeftDragged)
            out.push_back(e["fields"]["tablet_pressure"].asDouble());
    return out;
}
