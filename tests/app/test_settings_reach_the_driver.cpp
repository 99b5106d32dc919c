// What the user sets is what the driver does. Each row gives a function
// through the application's pages, as the user does (clicks on the shown
// editors, key presses where a key combination is recorded); the
// application stores it and tells the driver, which reloads; once the
// driver has answered a mail sent behind those, the row acts once on a
// simulated tablet and reads what the driver does: every event it posts
// for the action, the windows the application shows on the driver's mail,
// the program it starts. A field that the two programs read differently, a
// press lost or an event too many fails its row; after a row that failed,
// the programs start afresh for the next.
#include "tests/app/CrossFixture.h"

#include "common/base/ZJsonRead.h"
#include "common/res/ZUnZip.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "common/text/KBTable.h"
#include "model/DevInterface.h"
#include "model/ZShell.h"
#include "pages/device/ZPreciseModeWnd.h"
#include "pages/device/ZScreenMappingUI.h"
#include "pages/device/ZWorkAreaPage.h"
#include "pages/keys/ZDialSettingPage.h"
#include "pages/keys/ZKeySettingPage.h"
#include "pages/keys/ZKeyViewWnd.h"
#include "pages/keys/ZMuxFuncIndexWnd.h"
#include "pages/keys/ZShowEKeyValueDlg.h"
#include "platform/events/ZPlatEvent.h"
#include "platform/sim/ZSimTablet.h"
#include "settings/catalog/sDevLayout.h"
#include "settings/store/IEKeySetting.h"
#include "skin/ZEditUI.h"
#include "skin/ZMsgDlg.h"
#include "skin/ZSliderUI.h"
#include "tests/app/UnplugRows.h"
#include "tests/support/StoreThreadHold.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowThread.h"
#include "tests/support/WaitUntil.h"
#include "pages/vkeyboard/ZVKeyBoardWnd.h"

#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>
#include <X11/keysym.h>
#include <cmath>
#include <memory>
#include <set>

namespace {

using Dev = CrossFixture::Dev;
using Events = CrossFixture::Events;
using Step = std::function<void(CrossFixture&, Dev)>;

struct Row {
    const char* name;
    Dev dev;
    Step set;     // in the application
    Step check;   // on the tablet, and what the driver does
    // Files as the user left them, before the programs start afresh (the
    // rows from a fresh start only).
    std::function<void(CrossFixture&)> files = {};
};
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// The simulated tablets' size and pressure range.
const sSimTabletSpec kTablet;

QString Option(const char* name) { return QStringLiteral("ZKeySettingPage_COptionUI_") + name; }

void ClickAt(CrossFixture& c, QWidget* w, QPoint at)
{
    ASSERT_TRUE(w && w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
    c.Settle();
}

// ---- in the application ----

// Opens the key editor with a click on `opener`, does `choose` in it and
// closes it with a press outside, which keeps what it shows.
void InKeyEditor(CrossFixture& c, Dev d, ZOptionUI* opener, const Step& choose)
{
    ASSERT_TRUE(opener);
    c.Click(opener);
    ASSERT_TRUE(c.Visible<ZKeySettingPage>(QString()));
    choose(c, d);
    c.ClickOutside();
    ASSERT_FALSE(c.Visible<ZKeySettingPage>(QString()));
}

// The key editor of hard key `key` on the shown device's key page.
Step KeyFunction(int key, Step choose)
{
    return [key, choose](CrossFixture& c, Dev d) { InKeyEditor(c, d, c.KeyButton(d, key), choose); };
}

// The key editor of button `button` of the pen on the pen page (0 is its tip).
Step PenKeyFunction(int button, Step choose)
{
    return [button, choose](CrossFixture& c, Dev d) {
        ZOptionUI* key = nullptr;
        for (ZOptionUI* o : c.VisibleAll<ZOptionUI>(QStringLiteral("COptionUI_PenKey")))
            if (o->m_strUserData == QStringLiteral("HKey%1").arg(button))
                key = o;
        InKeyEditor(c, d, key, choose);
    };
}

// In the key editor: the keyboard panel, its keys cleared, then the keys
// pressed together.
Step Keys(std::vector<unsigned long> keysyms)
{
    return [keysyms](CrossFixture& c, Dev) {
        c.Click(c.Reveal<ZOptionUI>(Option("KeyBordPage")));
        c.Click(c.Reveal<ZButton>(QStringLiteral("ZKeySettingPage_ButtonUI_ClearKeys")));
        auto* edit = c.Reveal<ZEditUI>(QStringLiteral("ZKeySettingPage_ZEdit_Keys"));
        ASSERT_TRUE(edit);
        c.Click(edit);
        c.Chord(edit->GetEdit(), keysyms);
    };
}

// In the key editor: a panel's header, then the options named.
Step Choose(const char* header, std::vector<QString> options = {})
{
    return [header, options](CrossFixture& c, Dev) {
        c.Click(c.Reveal<ZOptionUI>(Option(header)));
        for (const QString& name : options) {
            ZOptionUI* option = c.Reveal<ZOptionUI>(name);
            ASSERT_TRUE(option) << name.toStdString();
            c.Click(option);
        }
    };
}

// In the key editor: a panel with a slider, set to `value` by a click on it.
Step Slide(const char* header, const char* slider, int value)
{
    return [header, slider, value](CrossFixture& c, Dev d) {
        Choose(header)(c, d);
        auto* s = c.Reveal<ZSliderUI>(QStringLiteral("ZKeySettingPage_ZSlider_") + slider);
        ASSERT_TRUE(s);
        QRect fill, thumb, track;
        s->GetThumbRect(fill, thumb, track);
        const int x = track.left() + (value - s->m_nMin) * track.width() / (s->m_nMax - s->m_nMin);
        ClickAt(c, s, QPoint(x, track.center().y()));
        ASSERT_EQ(s->GetValue(), value);
    };
}

// In the key editor: the program panel, the program's path typed.
Step TypedProgram(QString path)
{
    return [path](CrossFixture& c, Dev d) {
        Choose("RunAppPage")(c, d);
        auto* edit = c.Reveal<ZEditUI>(QStringLiteral("ZKeySettingPage_ZEdit_AppPath"));
        ASSERT_TRUE(edit);
        c.Click(edit);
        c.Type(edit->GetEdit(), path);
        ASSERT_EQ(edit->GetText(), path);
    };
}

// The dial editor of the shown tablet: function group `group` chosen.
Step DialGroup(int group)
{
    return [group](CrossFixture& c, Dev) {
        c.Click(c.Visible<ZOptionUI>(QStringLiteral("COptionUI_TabletKey_M")));
        ASSERT_TRUE(c.Visible<ZDialSettingPage>(QString()));
        auto* groups = c.Reveal<ZCombUI>(QStringLiteral("ZDialSettingPage_ZCombUI_Group"));
        ASSERT_TRUE(groups);
        c.Click(groups);
        c.Click(c.Reveal<ZOptionUI>(QStringLiteral("ZDialSettingPage_COptionUI_Group%1").arg(group)));
        c.ClickOutside();
        ASSERT_FALSE(c.Visible<ZDialSettingPage>(QString()));
    };
}

// A switch of the express-key page, clicked.
void Switch(CrossFixture& c, const char* name)
{
    ZOptionUI* option = c.Reveal<ZOptionUI>(QString::fromLatin1(name));
    ASSERT_TRUE(option) << name;
    c.Click(option);
}

// The work-area page with the area mode chosen in its combo.
ZWorkAreaPage* AreaMode(CrossFixture& c, const char* mode)
{
    c.Click(c.Visible<ZOptionUI>(QStringLiteral("Opt_Area")));
    auto* page = qobject_cast<ZWorkAreaPage*>(c.Hub()->TabCtrl()->m_pTabWidget->currentWidget());
    EXPECT_TRUE(page);
    if (!page)
        return nullptr;
    c.Click(page->AreaModeCombo());
    c.Click(c.Visible<ZButton>(QString::fromLatin1(mode)));
    return page;
}

// The pen page of the current pen.
void PenPage(CrossFixture& c)
{
    for (ZOptionUI* o : c.VisibleAll<ZOptionUI>(QString()))
        if (o->objectName().startsWith(QLatin1String("Opt_PenItem"))) {
            c.Click(o);
            break;
        }
    ASSERT_EQ(c.Hub()->CurrentPage(), ZDevDetailPage::Page_Pen);
}

// ---- on the tablet ----

using Act = std::function<void(CrossFixture&, Dev)>;

Act Press(int key)
{
    return [key](CrossFixture& c, Dev d) { c.Sim({"key", c.Device(d), QString::number(key)}); };
}

Act Reports(std::vector<QByteArray> reports)
{
    return [reports](CrossFixture& c, Dev d) {
        QStringList args{"reports", c.Device(d)};
        for (const QByteArray& r : reports)
            args << QString::fromLatin1(r.toHex());
        c.Sim(args);
    };
}

QByteArray Raw(std::initializer_list<int> bytes)
{
    QByteArray r;
    for (int b : bytes)
        r.append(char(b));
    return r;
}

// A step of dial `number` (raw direction 1 or 2).
Act Turn(int number, int raw) { return Reports({Raw({8, 0xF1, 0, number + 1, 0, raw, 0, 0, 0, 0, 0, 0})}); }

// A finger along the strip through the positions, then lifted.
Act Strip(std::vector<int> positions)
{
    std::vector<QByteArray> reports;
    for (int p : positions)
        reports.push_back(Raw({8, 0xF0, 0, 0, 0, p, 0, 0, 0, 0, 0, 0}));
    reports.push_back(Raw({8, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    return Reports(reports);
}

quint32 X(double fx) { return quint32(std::lround(fx * kTablet.maxX)); }
quint32 Y(double fy) { return quint32(std::lround(fy * kTablet.maxY)); }

// Hovering at the tablet fraction, the pen's button `type` (0x82 the
// first) pressed, released and the pen taken away.
Act PenButton(int type, double fx, double fy)
{
    return Reports({ZSimTablet::PenReport(0x80, X(fx), Y(fy), 0), ZSimTablet::PenReport(type, X(fx), Y(fy), 0),
                    ZSimTablet::PenReport(0x80, X(fx), Y(fy), 0), ZSimTablet::LeaveReport()});
}

// With hard key `key` held, the pen drawn down the tablet.
Act DragWithKey(int key)
{
    const int p = kTablet.maxPressure / 2;
    return Reports({ZSimTablet::KeyReport(1u << key), ZSimTablet::PenReport(0x80, X(0.5), Y(0.3), 0),
                    ZSimTablet::PenReport(0x81, X(0.5), Y(0.3), p), ZSimTablet::PenReport(0x81, X(0.5), Y(0.4), p),
                    ZSimTablet::PenReport(0x81, X(0.5), Y(0.5), p), ZSimTablet::PenReport(0x80, X(0.5), Y(0.5), 0),
                    ZSimTablet::LeaveReport(), ZSimTablet::KeyReport(0)});
}

Act StrokeAt(double fx, double fy, int pressure = kTablet.maxPressure / 2)
{
    return [fx, fy, pressure](CrossFixture& c, Dev d) { c.Stroke(d, X(fx), Y(fy), pressure); };
}

// ---- what the driver does ----

// Acts once: the action posts these events and no others (see
// CrossFixture::Shorts).
Step Posts(Act act, QString pattern)
{
    return [act, pattern](CrossFixture& c, Dev d) {
        EXPECT_EQ(c.RoundShorts(d, [&] { act(c, d); }).toStdString(), pattern.toStdString());
    };
}

// Acts once: the action posts no event, and `done` holds a moment later.
bool ActOnce(CrossFixture& c, Dev d, Act act, std::function<bool()> done)
{
    EXPECT_EQ(c.RoundShorts(d, [&] { act(c, d); }).toStdString(), "") << "no event for it";
    return TestHelper::WaitUntil(done);
}

// A click of a modifier and a key, as the driver posts it.
QString Combination(int modifier, const char* flags, int key)
{
    return QStringLiteral("10:k%1%2 10:k%3%2 11:k%3%2 11:k%1").arg(modifier).arg(flags).arg(key);
}

// Where a point at the tablet fraction lands on the display with the
// tablet area (fractions) mapped onto it. The pen draws below the band of
// the soft keys (`band`, a fraction of the tablet's height).
QPointF Mapped(const QRect& display, const sUIAreaConfig& a, double fx, double fy, double band = 0)
{
    const double top = std::max<double>(a.Top, band);
    return QPointF(display.x() + (fx - a.Left) / (a.Right - a.Left) * display.width(),
                   display.y() + (fy - top) / (a.Bottom - top) * display.height());
}

// The soft keys' band at the top of the current device's work area, as a
// fraction of its height; 0 without soft keys.
double SoftKeyBand()
{
    sDevLayout layout;
    DevInterface::GetDevMarkInfo(layout);
    const ZQX::RECT& w = layout.WorkArea;
    if (layout.SKeys.empty() || w.bottom <= w.top)
        return 0;
    const ZQX::RECT& s = layout.SKeys.front().Pos;
    return double(s.bottom - s.top) / double(w.bottom - w.top);
}

// What a stroke that stays on one point posts: in proximity, the left
// button down, dragged, up, out of proximity.
const char* const kStroke = "24:in 5 1 6 6 6 2 24:out";

// A stroke at the tablet fraction, once: the pen lands at `want`, within a
// pixel or two, and the stroke posts nothing else.
void Lands(CrossFixture& c, Dev d, double fx, double fy, QPointF want)
{
    const Events e = c.Round(d, [&] { StrokeAt(fx, fy)(c, d); });
    const std::vector<QPointF> touched = c.Touched(e);
    QString where;
    for (const QPointF& p : touched)
        where += QStringLiteral(" (%1, %2)").arg(p.x()).arg(p.y());
    EXPECT_TRUE(!touched.empty() && std::all_of(touched.begin(), touched.end(), [&](const QPointF& p) {
        return std::abs(p.x() - want.x()) <= 2 && std::abs(p.y() - want.y()) <= 2;
    })) << "wanted (" << want.x() << ", " << want.y() << ")\ntouched" << where.toStdString();
    EXPECT_EQ(c.PenShorts(e).toStdString(), kStroke);
}

// The posted pressures of one stroke at pressure `raw` (0 .. 1) hold `good`,
// and the stroke posts `posted`.
void Pressure(CrossFixture& c, Dev d, double raw, std::function<bool(double)> good, const char* what,
              const char* posted = kStroke)
{
    const Events e = c.Round(d, [&] { StrokeAt(0.5, 0.5, int(raw * kTablet.maxPressure))(c, d); });
    const std::vector<double> p = c.Pressures(e);
    QString got;
    for (double v : p)
        got += QStringLiteral(" %1").arg(v);
    EXPECT_TRUE(!p.empty() && std::all_of(p.begin(), p.end(), good)) << what << ": posted" << got.toStdString();
    EXPECT_EQ(c.PenShorts(e).toStdString(), posted) << what;
}

// The work area as the application stored it.
sUIAreaConfig StoredArea()
{
    sUIAreaConfig a;
    DevInterface::GetAreaConfig(a);
    return a;
}

// A program that leaves a file beside itself ("<path>.ran") when it runs.
QString Program(CrossFixture& c)
{
    const QString path = c.m_home.path() + "/bin/mark-run";
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.exists() && f.open(QIODevice::WriteOnly)) {
        f.write("#!/bin/sh\n: > \"$0.ran\"\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    return path;
}

// The executable of an application bundle (made when missing), in the
// folder "Apps" unless another is named, named as the bundle unless
// `executable` names it.
QString Application(CrossFixture& c, const char* name, const char* folder = "Apps", const char* executable = nullptr)
{
    const QString exe = c.m_home.path() + "/" + folder + "/" + name + ".app/Contents/MacOS/"
        + (executable ? executable : name);
    QDir().mkpath(QFileInfo(exe).path());
    QFile f(exe);
    if (!f.exists())
        f.open(QIODevice::WriteOnly);
    return exe;
}

// The bundle of an executable inside it.
QString BundleOf(const QString& exe) { return exe.left(exe.indexOf(QLatin1String(".app/")) + 4); }

// Puts the application of the executable in front and adds it in the
// picker of the application bar; its settings are shown.
void AddApplicationOf(CrossFixture& c, const QString& exe)
{
    ASSERT_TRUE(c.Sim({"front-app", exe}).isObject());
    c.Click(c.Visible<ZButton>(QStringLiteral("ZButtonUI_AddApp")));
    // The picker fills its list with the running applications as they come.
    ZButton* row = nullptr;
    ASSERT_TRUE(TestHelper::WaitUntil([&] {
        for (ZButton* b : c.VisibleAll<ZButton>(QStringLiteral("ButtonUI_AppItem")))
            if (exe.startsWith(b->m_strUserData + "/"))
                row = b;
        return row != nullptr;
    })) << "the picker offers the application in front";
    c.Click(row);
    ASSERT_TRUE(TestHelper::WaitUntil([&] {
        for (ZOptionUI* cell : c.VisibleAll<ZOptionUI>(QStringLiteral("CLabelUI_AppName")))
            if (exe.startsWith(cell->m_strUserData + "/"))
                return cell->IsSelected();
        return false;
    })) << "the application's settings are shown";
}

// Puts the application in front and adds it in the picker of the
// application bar; its settings are shown.
void AddApplication(CrossFixture& c, const char* name)
{
    const QString exe = Application(c, name);
    AddApplicationOf(c, exe);
}

// "Paint" added on the application bar, its key 1 typing Control+P, and
// key 1 of the settings of all programs typing Control+O.
void PaintProfile(CrossFixture& c, Dev d)
{
    AddApplication(c, "Paint");
    ASSERT_FALSE(c.RowFailed());
    KeyFunction(1, Keys({XK_Control_L, XK_p}))(c, d);
    c.Show(d);
    KeyFunction(1, Keys({XK_Control_L, XK_o}))(c, d);
}

std::vector<Row> Rows()
{
    using D = CrossFixture;
    return {
        // Express keys of the tablet: a key combination with each modifier.
        {"control and a key", D::Tablet, KeyFunction(0, Keys({XK_Control_L, XK_a})),
         Posts(Press(0), Combination(MAC::Key_Control, "+ctrl", MAC::Key_A))},
        {"shift and a key", D::Tablet, KeyFunction(1, Keys({XK_Shift_L, XK_s})),
         Posts(Press(1), Combination(MAC::Key_Shift, "+shift", MAC::Key_S))},
        {"option and a key", D::Tablet, KeyFunction(2, Keys({XK_Alt_L, XK_d})),
         Posts(Press(2), Combination(MAC::Key_Option, "+alt", MAC::Key_D))},
        {"command and a key", D::Tablet, KeyFunction(3, Keys({XK_Super_L, XK_f})),
         Posts(Press(3), Combination(MAC::Key_Command, "+cmd", MAC::Key_F))},
        // A mouse button with a modifier held around it.
        {"right button with shift", D::Tablet,
         KeyFunction(4, Choose("MouseKeyPage", {Option("RButton"), Option("Shift")})),
         Posts(Press(4), "10:k56+shift 3+shift 11:k56 4")},
        {"media key", D::Tablet,
         KeyFunction(4, Choose("MultimediaPage", {QStringLiteral("ZKeySettingPanel2_COptionUI_IncreaseVolume")})),
         Posts(Press(4), "14:d2560 14:d2816")},
        // While the key is held the pen scrolls, ten steps per level of the slider.
        {"scroll", D::Tablet, KeyFunction(5, Slide("Scroll", "ScrollV", 3)),
         Posts(DragWithKey(5), "24:in 5 1 22:w30 22:w30 2 24:out")},
        {"run a program", D::Tablet,
         [](CrossFixture& c, Dev d) { KeyFunction(7, TypedProgram(Program(c)))(c, d); },
         [](CrossFixture& c, Dev d) {
             const QString ran = Program(c) + ".ran";
             EXPECT_TRUE(ActOnce(c, d, Press(7), [&] { return QFile::exists(ran); })) << "the program ran";
             QFile::remove(ran);
         }},
        // The dial performs its current function group: the third, volume.
        {"dial function group", D::Tablet, DialGroup(2), Posts(Turn(0, 2), "14:d68096 14:d68352")},
        // With the dial switched off the strip performs the dial's function:
        // the second group, two keys; a rising finger the first of them.
        {"strip", D::Tablet,
         [](CrossFixture& c, Dev d) {
             DialGroup(1)(c, d);
             Switch(c, "COptionUI_UsingComplexKey");
         },
         [](CrossFixture& c, Dev d) {
             Posts(Strip({10, 20, 30}), "10:k33 11:k33")(c, d);
             Switch(c, "COptionUI_UsingComplexKey");
             c.Reloaded();
         }},
        // The same report, with a soft and with a hard curve.
        {"pressure curve", D::Tablet, [](CrossFixture& c, Dev) { PenPage(c); },
         [](CrossFixture& c, Dev d) {
             const double raw = 0.3;
             c.Click(c.Visible<ZButton>(QStringLiteral("ZPressurePage_ZButtonUI_Pressure1")));
             c.Reloaded();
             Pressure(c, d, raw, [&](double p) { return p > raw + 0.1; }, "soft");
             c.Click(c.Visible<ZButton>(QStringLiteral("ZPressurePage_ZButtonUI_Pressure5")));
             c.Reloaded();
             Pressure(c, d, raw, [&](double p) { return p < raw - 0.1; }, "hard");
         }},
        {"work area whole tablet", D::Tablet, [](CrossFixture&, Dev) {},
         [](CrossFixture& c, Dev d) {
             ASSERT_TRUE(AreaMode(c, "CButtonUI_AllTablet"));
             c.Reloaded();
             const sUIAreaConfig a = StoredArea();
             EXPECT_TRUE(a.Left == 0 && a.Top == 0 && a.Right == 1 && a.Bottom == 1);
             Lands(c, d, 0.2, 0.2, Mapped(D::kDisplayA, a, 0.2, 0.2, SoftKeyBand()));
         }},
        {"work area in screen proportion", D::Tablet, [](CrossFixture&, Dev) {},
         [](CrossFixture& c, Dev d) {
             ASSERT_TRUE(AreaMode(c, "CButtonUI_ScreenRatio"));
             c.Reloaded();
             const sUIAreaConfig a = StoredArea();
             EXPECT_NEAR((a.Right - a.Left) * kTablet.maxX / ((a.Bottom - a.Top) * kTablet.maxY),
                         double(D::kDisplayA.width()) / D::kDisplayA.height(), 0.01)
                 << "the tablet area in the display's proportions";
             Lands(c, d, 0.2, 0.2, Mapped(D::kDisplayA, a, 0.2, 0.2, SoftKeyBand()));
         }},
        // The tablet area's left edge dragged inwards in the mapping picture.
        {"work area custom", D::Tablet, [](CrossFixture&, Dev) {},
         [](CrossFixture& c, Dev d) {
             ZWorkAreaPage* page = AreaMode(c, "CButtonUI_CustomArea");
             ASSERT_TRUE(page);
             ZScreenMappingUI* picture = page->MappingUI();
             const ZQX::RECT t = picture->TabletArea();
             const QPoint from(t.left + 1, (t.top + t.bottom) / 2), to = from + QPoint((t.right - t.left) / 3, 0);
             QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, from);
             QMouseEvent move(QEvent::MouseMove, to, picture->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                              Qt::NoModifier);
             QApplication::sendEvent(picture, &move);
             QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, to);
             c.Reloaded();
             const sUIAreaConfig a = StoredArea();
             EXPECT_EQ(a.AreaModel, sUIAreaConfig::Area_Custom);
             EXPECT_GT(a.Left, 0.1f);
             const double top = std::max(double(a.Top), SoftKeyBand());
             const double fx = a.Left + 0.25 * (a.Right - a.Left), fy = top + 0.25 * (a.Bottom - top);
             Lands(c, d, fx, fy, Mapped(D::kDisplayA, a, fx, fy, SoftKeyBand()));
             AreaMode(c, "CButtonUI_AllTablet");
             c.Reloaded();
         }},
        // The pen's buttons: a key combination, the middle mouse button.
        {"pen buttons", D::Tablet,
         [](CrossFixture& c, Dev d) {
             PenPage(c);
             PenKeyFunction(1, Keys({XK_Control_L, XK_g}))(c, d);
             PenKeyFunction(2, Choose("MouseKeyPage", {Option("MButton")}))(c, d);
         },
         [](CrossFixture& c, Dev d) {
             // Hovering: in proximity, moved there, the button, out again.
             Posts(PenButton(0x82, 0.5, 0.5),
                   "24:in 5 " + Combination(MAC::Key_Control, "+ctrl", MAC::Key_G) + " 5 24:out")(c, d);
             Posts(PenButton(0x84, 0.5, 0.5), "24:in 5 25 26 5 24:out")(c, d);
         }},
        // An application with settings of its own: in front, its function;
        // another application in front, the settings of all programs.
        {"application profile", D::Tablet, PaintProfile,
         [](CrossFixture& c, Dev d) {
             ASSERT_TRUE(c.Sim({"front-app", Application(c, "Paint")}).isObject());
             Posts(Press(1), Combination(MAC::Key_Control, "+ctrl", MAC::Key_P))(c, d);
             ASSERT_TRUE(c.Sim({"front-app", Application(c, "Notes")}).isObject());
             Posts(Press(1), Combination(MAC::Key_Control, "+ctrl", MAC::Key_O))(c, d);
         }},
        // An application added while no key page shows: its keys do the
        // factory functions there at once.
        {"new application", D::Tablet,
         [](CrossFixture& c, Dev) {
             PenPage(c);
             AddApplication(c, "Sketch");
         },
         [](CrossFixture& c, Dev d) {
             ASSERT_TRUE(c.Sim({"front-app", Application(c, "Sketch")}).isObject());
             Posts(Press(0), Combination(MAC::Key_Command, "+cmd", MAC::Key_Z))(c, d);
         }},
        // The pen display: its display switched to the second one and back.
        {"switch display", D::PenDisplay, KeyFunction(0, Choose("SwitchPage", {Option("SwitchScreen")})),
         [](CrossFixture& c, Dev d) {
             auto screen = [] {
                 sUIAreaConfig a;
                 DevInterface::GetAreaConfig(a);
                 return a.ScreenNum;
             };
             const sUIAreaConfig whole;
             ASSERT_TRUE(ActOnce(c, d, Press(0), [&] { return screen() == 1; })) << "the application hears of it";
             Lands(c, d, 0.5, 0.5, Mapped(D::kDisplayB, whole, 0.5, 0.5));
             ASSERT_TRUE(ActOnce(c, d, Press(0), [&] { return screen() == 0; })) << "and of the way back";
             Lands(c, d, 0.5, 0.5, Mapped(D::kDisplayA, whole, 0.5, 0.5));
         }},
        // Precise mode maps the whole tablet into the clear window around the pointer.
        {"precise mode", D::PenDisplay, KeyFunction(1, Choose("PreciseMode")),
         [](CrossFixture& c, Dev d) {
             const QPoint cursor = QCursor::pos();
             QCursor::setPos(200, 150);
             auto shown = [] { return ZPreciseModeWnd::GetInstance()->isVisible(); };
             ASSERT_TRUE(ActOnce(c, d, Press(1), shown)) << "the application shows precise mode";
             ZControlUI* clear = ZPreciseModeWnd::GetInstance()->ClearWindow();
             const QRect r(clear->mapToGlobal(QPoint()), clear->size());
             sUIAreaConfig whole;
             Lands(c, d, 0.5, 0.5, Mapped(r, whole, 0.5, 0.5));
             ASSERT_TRUE(ActOnce(c, d, Press(1), [&] { return !shown(); })) << "and hides it";
             QCursor::setPos(cursor);
             Lands(c, d, 0.5, 0.5, Mapped(D::kDisplayA, whole, 0.5, 0.5));
         }},
        {"virtual keyboard", D::PenDisplay,
         [](CrossFixture& c, Dev d) {
             c.Click(c.Visible<ZOptionUI>(QStringLiteral("Opt_VKeyBoard")));
             c.Click(c.Reveal<ZButton>(QStringLiteral("ZVKeyBoardMngPage_ZButtonUI_AddVK")));
             c.Click(c.VisibleAll<ZButton>(QStringLiteral("ZVKeyBoardMngPage_ZOptionUI_VKeyBoardType")).at(0));
             c.Show(d);
             KeyFunction(2, Choose("VKeyboard", {QStringLiteral("ZKeySettingPage_ZOptionUI_VKeyBoardItem")}))(c, d);
         },
         [](CrossFixture& c, Dev d) {
             auto shown = [] { return ZVKeyBoardWnd::IsExistVisibleWnd(); };
             // The new keyboard's preview closes by itself.
             ASSERT_TRUE(TestHelper::WaitUntil([&] { return !shown(); }));
             EXPECT_TRUE(ActOnce(c, d, Press(2), shown)) << "the key shows the keyboard";
             EXPECT_TRUE(ActOnce(c, d, Press(2), [&] { return !shown(); })) << "and hides it again";
         }},
        // The key pads' own pages.
        {"key pad R73", D::PadR73, KeyFunction(3, Keys({XK_Control_L, XK_Shift_L, XK_k})),
         Posts(Press(3), Combination(MAC::Key_Control, "+ctrl+shift", MAC::Key_K))},
        {"key pad R79", D::PadR79, KeyFunction(2, Keys({XK_Alt_L, XK_Super_L, XK_j})),
         Posts(Press(2), Combination(MAC::Key_Option, "+alt+cmd", MAC::Key_J))},
    };
}

class SettingsReachTheDriver : public ::testing::Test, protected CrossFixture {
protected:
    void SetUp() override { Begin(); }
    void TearDown() override { Stop(); }
};

TEST_F(SettingsReachTheDriver, AsTheUserSetsIt)
{
    ASSERT_FALSE(HasFatalFailure()) << "the programs with their devices";
    bool fresh = true;
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        if (!fresh) {
            const int failed = Failures(true);
            Restart();
            ASSERT_EQ(Failures(true), failed) << "the programs with their devices, afresh";
        }
        const int failures = Failures();
        BeginRow();
        Show(row.dev);
        row.set(*this, row.dev);
        if (!RowFailed()) {
            Reloaded();
            row.check(*this, row.dev);
            // Nothing of the row comes later.
            EXPECT_EQ(RoundShorts(row.dev, {}).toStdString(), "") << "posted after the row";
        }
        fresh = Failures() == failures;
    }
}

// ---- from a fresh start ----
// Each row starts the programs anew: the factory settings file, freshly
// plugged devices, no editor used before.

// The driver's clock held still from now on: it ignores a dial step that
// comes closer than a pause after the last one, and PacedTurn moves the
// held clock past that pause first.
void HoldClock(CrossFixture& c)
{
    ASSERT_TRUE(c.Sim({"clock", "fixed", QString::number(QDateTime::currentMSecsSinceEpoch())}).isObject());
}
Act PacedTurn(int number, int raw)
{
    return [number, raw](CrossFixture& c, Dev d) {
        ASSERT_TRUE(c.Sim({"clock", "advance", "1000"}).isObject());
        Turn(number, raw)(c, d);
    };
}

// A key function no editor offers, as a device's own settings may give it:
// a key group chosen, the next or previous one, the dial's groups stepped.
Json::Value KeyGroupKey(int group)
{
    Json::Value key(Json::objectValue);
    key["EKFunc"] = Json::UInt(sUIShortkeyInfo::Func_KeyGroup);
    key["KeyGroupNum"] = group;
    return key;
}
Json::Value StepKey(unsigned func)
{
    Json::Value key(Json::objectValue);
    key["EKFunc"] = Json::UInt(func);
    return key;
}

// A key that types the key `name`, and what the driver posts for it.
Json::Value TypingKey(const char* name)
{
    Json::Value key = StepKey(sUIShortkeyInfo::Func_KeyComb);
    key["Keys"].append(MAC::KBTable::GetKeyByName(QString::fromLatin1(name)).m_Key);
    return key;
}
QString Typed(const char* name)
{
    const int code = MAC::KBTable::GetKeyByName(QString::fromLatin1(name)).m_Key;
    return QStringLiteral("10:k%1 11:k%1").arg(code);
}

// A button of the device settings page pressed, and its question and the
// word that it was done both answered with OK.
void DevSettingWithOk(CrossFixture& c, const char* name)
{
    AppTest::DialogAnswers answers;
    QStringList said;
    answers.Answer([&said](ZMsgDlg* dlg) {
        said << dlg->m_pText->m_strText;
        AppTest::DialogAnswers::ClickOk(dlg);
    });
    ZButton* button = nullptr;
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return (button = c.Visible<ZButton>(QStringLiteral("ZButtonUI_DevSetting"))) != nullptr; }));
    c.Click(button);
    const QString wanted = QStringLiteral("ZDevSettingPage_ZButtonUI_") + QString::fromLatin1(name);
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return (button = c.Reveal<ZButton>(wanted)) != nullptr; }));
    c.Click(button);
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return said.size() == 2; })) << said.join(" | ").toStdString();
    answers.Stop();
    c.ClickOutside();
}

// The device's settings as `change` leaves its node, imported on the
// device settings page as the user does (a backup file of them chosen).
void Import(CrossFixture& c, const std::function<void(Json::Value& node)>& change)
{
    const std::string dev = DevInterface::GetCurTabletInfo().sDevType.toStdString();
    const auto stored = [&dev] {
        IEKeySetting::TreeGuard guard(IEKeySetting::TreeMutex());
        return ZJson::Member(IEKeySetting::Root(), dev.c_str());
    };
    Json::Value node = stored();
    ASSERT_TRUE(node.isObject());
    change(node);
    Json::Value backup(Json::objectValue);
    backup["RDCode"] = dev;
    backup["EKeyCfg"] = node;
    const QString file = c.m_home.path() + "/imported.ek";
    ASSERT_TRUE(TestHelper::WriteFile(file, QByteArray::fromStdString(Json::FastWriter().write(backup))));
    AppTest::FileChooser chooser;
    chooser.choose = [file](bool) { return file; };
    DevSettingWithOk(c, "LoadBackups");
    ASSERT_FALSE(c.RowFailed());
    // Compared as text: a number read back may be of another type.
    const auto text = [](const Json::Value& v) { return Json::FastWriter().write(v); };
    Json::Value now = stored();
    EXPECT_EQ(text(now["KeyGroup"]) + text(now["Apps"]), text(node["KeyGroup"]) + text(node["Apps"]))
        << "the imported settings are stored";
    c.Reloaded();
}

// Group `group` of a device node: its flat key maps with the keys given.
void SetGroupKeys(Json::Value& node, int group, std::vector<std::pair<int, Json::Value>> keys)
{
    Json::Value& g = node["KeyGroup"][std::to_string(group)];
    for (const char* map : {"HKeys", "SKeys", "MKeys"})
        if (!g.isMember(map))
            g[map] = node[map];
    for (const auto& k : keys)
        g["HKeys"]["key" + std::to_string(k.first)] = k.second;
}

// Key group `group` selected by a press of key `key` on the device, which
// posts nothing; the application hears of it.
Act GroupKey(int key, int group)
{
    return [key, group](CrossFixture& c, Dev d) {
        ASSERT_TRUE(ActOnce(c, d, Press(key), [group] { return DevInterface::GetCurKeyGroup() == group; }))
            << "key " << key << " selects group " << group << ", group " << DevInterface::GetCurKeyGroup();
        c.Reloaded();
    };
}

// A key's function edited while a device key (`groupKey`, whose function in
// group 0 is `toOne`) selects group 1: the edit goes to the group it was
// opened in. In group 1 `groupKey` does `back`, and key kProbe types F5.
constexpr int kProbe = 5;
Step EditUnderGroupChange(int groupKey, Json::Value toOne, Json::Value back, int key,
                          std::vector<unsigned long> chord)
{
    return [=](CrossFixture& c, Dev d) {
        Import(c, [&](Json::Value& node) {
            SetGroupKeys(node, 0, {{groupKey, toOne}});
            SetGroupKeys(node, 1, {{groupKey, back}, {kProbe, TypingKey("F5")}});
        });
        ASSERT_FALSE(c.RowFailed());
        c.Show(d);
        ASSERT_EQ(DevInterface::GetCurKeyGroup(), 0);
        c.Click(c.KeyButton(d, key));
        ASSERT_TRUE(c.Visible<ZKeySettingPage>(QString()));
        Keys(chord)(c, d);
        GroupKey(groupKey, 1)(c, d);
        ASSERT_TRUE(c.Visible<ZKeySettingPage>(QString())) << "the editor stays open";
        c.ClickOutside();
        ASSERT_FALSE(c.Visible<ZKeySettingPage>(QString()));
    };
}

// Then group 1 keeps the key's factory function, and back in group 0 the
// key has the edit. The probe key shows first that the driver is in group 1
// (the key group key would step on from a group it left).
Step InGroups(int groupKey, int key, QString factory, QString edited)
{
    return [=](CrossFixture& c, Dev d) {
        Posts(Press(kProbe), Typed("F5"))(c, d);
        Posts(Press(key), factory)(c, d);
        GroupKey(groupKey, 0)(c, d);
        ASSERT_FALSE(c.RowFailed());
        Posts(Press(key), edited)(c, d);
    };
}

// ---- one identity per application ----

// The key page of the current device, with the application bar's choice
// as it is.
void KeyPage(CrossFixture& c)
{
    if (c.Hub()->CurrentPage() != ZDevDetailPage::Page_Dev)
        c.Click(c.Visible<ZOptionUI>(QStringLiteral("Opt_Dev")));
}

// What the user gives an application's own settings: key 1 a combination,
// key 3 the overlay of the key functions, the dial a function group, the
// pen's first button a combination and a pressure curve (a button of the
// pressure page).
struct Profile {
    std::vector<unsigned long> key1;
    int dialGroup;
    std::vector<unsigned long> pen1;
    const char* curve;
};

void GiveProfile(CrossFixture& c, Dev d, const Profile& p)
{
    KeyPage(c);
    KeyFunction(1, Keys(p.key1))(c, d);
    KeyFunction(3, Choose("ShowUIWndPage", {Option("ShowEKView")}))(c, d);
    DialGroup(p.dialGroup)(c, d);
    PenPage(c);
    PenKeyFunction(1, Keys(p.pen1))(c, d);
    c.Click(c.Visible<ZButton>(QStringLiteral("ZPressurePage_ZButtonUI_") + p.curve));
    KeyPage(c);
}

// The device settings page's switch of the view of the pressed key, and
// key 7 of the application's entry made the key that shows the dial's
// groups (no editor offers it: a backup imported).
void KeyViewAndStepKeys(CrossFixture& c)
{
    c.Click(c.Visible<ZButton>(QStringLiteral("ZButtonUI_DevSetting")));
    c.Click(c.Reveal<ZOptionUI>(QStringLiteral("ZDevSettingPage_ZOptionUI_EnablePressKeyView")));
    c.ClickOutside();
    Import(c, [](Json::Value& node) {
        Json::Value step = StepKey(sUIShortkeyInfo::Func_MuxStep);
        step["mekIndex"] = 0;
        for (Json::Value& entry : node["Apps"])
            SetGroupKeys(entry, 0, {{7, step}});
    });
    KeyPage(c);
}

// The texts of a key's and the dial's functions, as the windows show them.
struct Texts {
    QString key1;
    QString dial;
};
Texts TextsOf(const QString& dev, const QString& cfg)
{
    sUITabletConfig config;
    IEKeySetting::GetTabletConfig(dev, cfg, config);
    sDevLayout layout;
    DevInterface::GetDevMarkInfo(layout);
    sUIShortkeyInfo key;
    config.GetShortkeyInfo(EKeyType_HKey, 1, key);
    sUIMKeyInfo dial;
    config.GetMKeyInfo(0, dial);
    return {key.GetFuncText(layout.DevName, false), dial.GetText()};
}

// What the driver posts for an application's settings: key 1, a dial step
// (raw direction 2) in its function group, the pen's first button; and
// whether its curve is the hard one.
struct Posted {
    QString key1;
    int dialGroup;
    QString dial;
    QString pen1;
    bool hardCurve;
};

// With the application of `exe` in front, everything comes from its entry:
// keys, the dial, the pen's button, the curve, the overlay, the view of the
// pressed key and the dial's groups shown.
void FromTheEntry(CrossFixture& c, Dev d, const QString& exe, const Posted& p)
{
    SCOPED_TRACE(exe.toStdString());
    ASSERT_TRUE(c.Sim({"front-app", exe}).isObject());
    const QString dev = DevInterface::GetCurTabletInfo().sDevType;
    const Texts want = TextsOf(dev, BundleOf(exe));
    ASSERT_NE(want.key1, TextsOf(dev, QString()).key1) << "the entry has a key function of its own";
    // Key 1, and the view of the pressed key that shows its function and
    // the dial's.
    ZKeyViewWnd* view = ZKeyViewWnd::GetInstance();
    const auto viewTexts = [view] {
        QStringList texts;
        for (ZLabelUI* label : view->findChildren<ZLabelUI*>())
            texts << label->m_strText;
        return texts;
    };
    Posts(Press(1), p.key1)(c, d);
    EXPECT_TRUE(
        TestHelper::WaitUntil([&] { return view->isVisible() && viewTexts().contains(want.key1); }))
        << "the key view shows " << want.key1.toStdString() << "\nit shows " << viewTexts().join(" | ").toStdString();
    EXPECT_TRUE(viewTexts().contains(want.dial)) << viewTexts().join(" | ").toStdString();
    view->hide();
    Posts(PacedTurn(0, 2), p.dial)(c, d);
    // Hovering, the button pressed and released, the pen taken away.
    Posts(PenButton(0x82, 0.5, 0.5), "24:in 5 " + p.pen1 + " 5 24:out")(c, d);
    const double raw = 0.3;
    if (p.hardCurve)
        Pressure(c, d, raw, [&](double v) { return v < raw - 0.1; }, "hard");
    else
        Pressure(c, d, raw, [&](double v) { return v > raw + 0.1; }, "soft");

    // The overlay, opened by the entry's key 3.
    ZShowEKeyValueDlg* overlay = ZShowEKeyValueDlg::GetInstance(nullptr);
    ASSERT_TRUE(ActOnce(c, d, Press(3), [&] { return overlay->isVisible(); })) << "the overlay shows";
    sUITabletConfig shown;
    EXPECT_TRUE(overlay->ShownConfig(shown));
    sUIShortkeyInfo shownKey;
    shown.GetShortkeyInfo(EKeyType_HKey, 1, shownKey);
    sDevLayout layout;
    DevInterface::GetDevMarkInfo(layout);
    EXPECT_EQ(shownKey.GetFuncText(layout.DevName, false), want.key1) << "the overlay's key 1";
    ASSERT_TRUE(ActOnce(c, d, Press(3), [&] { return !overlay->isVisible(); }));

    // The dial's groups, shown by the entry's key 7: the entry's group chosen.
    ZMuxFuncIndexWnd* groups = ZMuxFuncIndexWnd::GetInstance();
    ASSERT_TRUE(ActOnce(c, d, Press(7), [&] { return groups->isVisible(); })) << "the dial's groups show";
    ZRingArc* arc = groups->DialUI()->m_Ring.GetArc(p.dialGroup);
    ASSERT_TRUE(arc);
    EXPECT_TRUE(arc->m_bSelected) << "the entry's group " << p.dialGroup << " is the one shown";
    ASSERT_TRUE(ActOnce(c, d, Press(7), [&] { return !groups->isVisible(); }));
}

// An application's profile with key 1 of its own, deleted on the
// application bar while the store's thread is busy (a slow save): the
// driver, reading the file once the removal landed, performs the settings
// of all programs in that application from then on. `before` runs first,
// on the key page of the settings of all programs.
Row ProfileDeletedWhileItsSaveWaits(const char* name, Step before)
{
    return {name, CrossFixture::Tablet,
            [before](CrossFixture& c, Dev d) {
                before(c, d);
                ASSERT_FALSE(c.RowFailed());
                c.Show(d);
                PaintProfile(c, d);
            },
            [](CrossFixture& c, Dev d) {
                const QString paint = BundleOf(Application(c, "Paint"));
                ASSERT_TRUE(c.Sim({"front-app", Application(c, "Paint")}).isObject());
                Posts(Press(1), Combination(MAC::Key_Control, "+ctrl", MAC::Key_P))(c, d);
                {
                    TestHelper::StoreThreadHold slow;
                    ASSERT_TRUE(slow.Asked());
                    AppTest::DialogAnswers answers;
                    answers.Answer(AppTest::DialogAnswers::ClickOk);
                    ZButton* dele = AppTest::DeleteButtonOf(AppTest::AppCell(*c.m_window, paint));
                    ASSERT_TRUE(dele && dele->isVisible());
                    // A click that does not wait for the store's thread.
                    QTest::mouseClick(dele, Qt::LeftButton, Qt::NoModifier, dele->rect().center());
                    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !AppTest::AppCell(*c.m_window, paint); }));
                    answers.Stop();
                    // The driver took the mails sent so far; the file still
                    // holds the profile.
                    c.DriverAnswered();
                    const Json::Value file = TestHelper::AsTheTest([] {
                        Json::Value root;
                        ZGlobal::JsonObjectFromFile(IEKeySetting::SettingsFilePath(), root, 1);
                        return root;
                    });
                    EXPECT_TRUE(AppTest::NodeOf(file, DevInterface::GetCurTabletInfo().sDevType, paint).isObject())
                        << "the removal's save waits";
                }
                c.Reloaded();
                Posts(Press(1), Combination(MAC::Key_Control, "+ctrl", MAC::Key_O))(c, d);
            }};
}

std::vector<Row> FreshRows()
{
    using D = CrossFixture;
    const QString zoomIn = Combination(MAC::Key_Command, "+cmd", MAC::KBTable::GetKeyByName("=").m_Key);
    const QString zoomOut = Combination(MAC::Key_Command, "+cmd", MAC::KBTable::GetKeyByName("-").m_Key);
    return {
        ProfileDeletedWhileItsSaveWaits("ARemovedProfileStopsActingWhileItsSaveWaits", [](CrossFixture&, Dev) {}),
        ProfileDeletedWhileItsSaveWaits("ARemovedProfileStopsActingAfterRestoreDefaults",
                                        [](CrossFixture& c, Dev) { DevSettingWithOk(c, "RestoreDefault"); }),
        // The factory dial performs its group in force, zoom, before any edit.
        {"FactoryDial", D::Tablet, [](CrossFixture&, Dev) {},
         [=](CrossFixture& c, Dev d) {
             HoldClock(c);
             Posts(PacedTurn(0, 1), zoomIn)(c, d);
             Posts(PacedTurn(0, 2), zoomOut)(c, d);
         }},
        // The first edit of a pen button goes to the pen the tablet draws with.
        {"FirstPenEdit", D::Tablet,
         [](CrossFixture& c, Dev d) {
             PenPage(c);
             PenKeyFunction(1, Choose("MouseKeyPage", {Option("DoubleClick")}))(c, d);
         },
         Posts(PenButton(0x82, 0.5, 0.5), "24:in 5 1 2 1 2 5 24:out")},
        // A key edited while the tablet's key-group key selects another group.
        {"KeyGroupKeyUnderAnOpenEditor", D::Tablet,
         EditUnderGroupChange(7, KeyGroupKey(1), KeyGroupKey(0), 0, {XK_Control_L, XK_a}),
         InGroups(7, 0, Combination(MAC::Key_Command, "+cmd", MAC::Key_Z),
                  Combination(MAC::Key_Control, "+ctrl", MAC::Key_A))},
        // The same with the R79's keys that step to the next and the
        // previous group (the driver's "down" and "up").
        {"GroupStepKeyUnderAnOpenEditor", D::PadR79,
         EditUnderGroupChange(7, StepKey(sUIShortkeyInfo::Func_PrevKeyGroup),
                              StepKey(sUIShortkeyInfo::Func_NextKeyGroup), 2, {XK_Alt_L, XK_Super_L, XK_j}),
         InGroups(7, 2, "10:k11 11:k11", Combination(MAC::Key_Option, "+alt+cmd", MAC::Key_J))},
        // The dial's group stepped on the device while its editor is open
        // stays in force when the edit is confirmed: the second group, keys.
        {"DialGroupStepUnderAnOpenEditor", D::Tablet,
         [](CrossFixture& c, Dev d) {
             Import(c, [](Json::Value& node) {
                 Json::Value step = StepKey(sUIShortkeyInfo::Func_MuxStep);
                 step["mekIndex"] = 0;
                 SetGroupKeys(node, 0, {{7, step}});
             });
             ASSERT_FALSE(c.RowFailed());
             c.Show(d);
             c.Click(c.Visible<ZOptionUI>(QStringLiteral("COptionUI_TabletKey_M")));
             ASSERT_TRUE(c.Visible<ZDialSettingPage>(QString()));
             // The group shown, the first, gets the media keys.
             c.Click(c.Reveal<ZOptionUI>(QStringLiteral("ZDialSettingPage_COptionUI_MultimediaPage")));
             const auto group = [] {
                 sUIMKeyInfo dial;
                 return ZShell::GetMKeyInfo(0, dial) ? int(dial.CurGroupIndex) : -1;
             };
             const auto indicator = [] { return ZMuxFuncIndexWnd::GetInstance()->isVisible(); };
             ASSERT_TRUE(ActOnce(c, d, Press(7), indicator)) << "the key shows the dial's groups";
             HoldClock(c);
             ASSERT_TRUE(ActOnce(c, d, PacedTurn(0, 1), [&] { return group() == 1; })) << "the dial steps to group 1";
             ASSERT_TRUE(ActOnce(c, d, Press(7), [&] { return !indicator(); }));
             ASSERT_TRUE(c.Visible<ZDialSettingPage>(QString())) << "the editor stays open";
             c.ClickOutside();
             ASSERT_FALSE(c.Visible<ZDialSettingPage>(QString()));
         },
         [](CrossFixture& c, Dev d) {
             // The confirmed edit keeps the stepped group.
             sUIMKeyInfo dial;
             ASSERT_TRUE(ZShell::GetMKeyInfo(0, dial));
             EXPECT_EQ(int(dial.CurGroupIndex), 1) << "the group in force after the edit";
             Posts(PacedTurn(0, 1), "10:k30 11:k30")(c, d);
         }},
        // An application whose executable is named unlike its bundle.
        {"ExecutableNamedUnlikeItsBundle", D::Tablet,
         [](CrossFixture& c, Dev d) {
             const QString exe = Application(c, "Studio", "Apps", "studio-bin");
             AddApplicationOf(c, exe);
             ASSERT_FALSE(c.RowFailed());
             GiveProfile(c, d, {{XK_Control_L, XK_p}, 2, {XK_Control_L, XK_g}, "Pressure5"});
             KeyViewAndStepKeys(c);
         },
         [](CrossFixture& c, Dev d) {
             const QString exe = Application(c, "Studio", "Apps", "studio-bin");
             HoldClock(c);
             FromTheEntry(c, d, exe,
                          {Combination(MAC::Key_Control, "+ctrl", MAC::Key_P), 2, "14:d68096 14:d68352",
                           Combination(MAC::Key_Control, "+ctrl", MAC::Key_G), true});
         }},
        // Two copies of an application in two folders, each with settings of
        // its own; the second deleted, the first keeps all of its own.
        {"TwoCopiesInTwoFolders", D::Tablet,
         [](CrossFixture& c, Dev d) {
             const QString a = Application(c, "Krita", "A"), b = Application(c, "Krita", "B");
             AddApplicationOf(c, a);
             ASSERT_FALSE(c.RowFailed());
             GiveProfile(c, d, {{XK_Control_L, XK_p}, 2, {XK_Control_L, XK_g}, "Pressure5"});
             AddApplicationOf(c, b);
             ASSERT_FALSE(c.RowFailed());
             GiveProfile(c, d, {{XK_Control_L, XK_o}, 1, {XK_Control_L, XK_h}, "Pressure1"});
             KeyViewAndStepKeys(c);
         },
         [](CrossFixture& c, Dev d) {
             const QString a = Application(c, "Krita", "A"), b = Application(c, "Krita", "B");
             // Two dial steps, a second apart on the held clock.
             HoldClock(c);
             FromTheEntry(c, d, b,
                          {Combination(MAC::Key_Control, "+ctrl", MAC::Key_O), 1, "10:k33 11:k33",
                           Combination(MAC::Key_Control, "+ctrl", MAC::Key_H), false});
             // The second copy's settings deleted on the application bar.
             AppTest::DialogAnswers answers;
             answers.Answer(AppTest::DialogAnswers::ClickOk);
             ZOptionUI* cell = AppTest::AppCell(*c.m_window, BundleOf(b));
             ASSERT_TRUE(cell);
             c.Click(AppTest::DeleteButtonOf(cell));
             ASSERT_TRUE(TestHelper::WaitUntil([&] { return !AppTest::AppCell(*c.m_window, BundleOf(b)); }));
             answers.Stop();
             c.Reloaded();
             FromTheEntry(c, d, a,
                          {Combination(MAC::Key_Control, "+ctrl", MAC::Key_P), 2, "14:d68096 14:d68352",
                           Combination(MAC::Key_Control, "+ctrl", MAC::Key_G), true});
         }},
    };
}

// ---- key groups, restored defaults and earlier files, as the pages show them ----

// Puts the application (its executable, made when missing) in front.
void Front(CrossFixture& c, const char* name)
{
    ASSERT_TRUE(c.Sim({"front-app", Application(c, name)}).isObject());
}

// The pen of the tablet reported to both programs (the application makes
// its entry once, the driver reads it again).
void PenReported(CrossFixture& c, Dev d)
{
    c.Round(d, [&] { StrokeAt(0.5, 0.5)(c, d); });
    c.Reloaded();
}

// Every hard key of the shown device pressed (but the round's marker and
// those in `skip`), every dial turned one step each way (the clock held),
// and on the tablet its pen's first two buttons: what each posted.
QStringList Inputs(CrossFixture& c, Dev d, std::set<int> skip = {})
{
    sDevLayout layout;
    EXPECT_TRUE(DevInterface::GetDevMarkInfo(layout));
    skip.insert(CrossFixture::MarkerKey(d));
    QStringList posted;
    for (int key = 0; key < int(layout.HKeys.size()); ++key)
        if (!skip.count(key))
            posted << QStringLiteral("key %1: ").arg(key) + c.RoundShorts(d, [&] { Press(key)(c, d); });
    for (int dial = 0; dial < int(layout.MKeys.size()); ++dial)
        for (int raw : {1, 2})
            posted << QStringLiteral("dial %1 way %2: ").arg(dial).arg(raw)
                    + c.RoundShorts(d, [&] { PacedTurn(dial, raw)(c, d); });
    // Each time elsewhere: a pen that comes back to where it hovered goes
    // quiet once the held clock has moved on.
    static int calls = 0;
    const double x = 0.3 + 0.02 * (calls++ % 20);
    if (d == CrossFixture::Tablet)
        for (int button : {0x82, 0x84})
            posted << QStringLiteral("pen button %1: ").arg(button, 0, 16)
                    + c.RoundShorts(d, [&] { PenButton(button, x, 0.5)(c, d); });
    return posted;
}

// The inputs of a fresh start: each posts something.
QStringList FactoryInputs(CrossFixture& c, Dev d, std::set<int> skip = {})
{
    const QStringList posted = Inputs(c, d, skip);
    for (const QString& p : posted)
        EXPECT_FALSE(p.endsWith(QLatin1String(": "))) << p.toStdString() << " posts nothing from a fresh start";
    return posted;
}

// Key 0 as the page shows it in the selected group: Command+Z, the factory
// function, and the driver posts it.
void KeyZeroAsThePageShows(CrossFixture& c, Dev d)
{
    sUITabletConfig config;
    ASSERT_TRUE(DevInterface::GetTabletConfig(config));
    sUIShortkeyInfo key;
    ASSERT_TRUE(config.GetShortkeyInfo(EKeyType_HKey, 0, key));
    EXPECT_EQ(key.EKFunc, uint32_t(sUIShortkeyInfo::Func_KeyComb));
    EXPECT_EQ(key.Keys, std::vector<int>{MAC::Key_Z});
    Posts(Press(0), Combination(MAC::Key_Command, "+cmd", MAC::Key_Z))(c, d);
}

// A click on one of the key pad page's group buttons, which selects the
// group; the driver has read it.
void GroupButton(CrossFixture& c, const char* name, int group)
{
    c.Click(c.Visible<ZButton>(QString::fromLatin1(name)));
    ASSERT_TRUE(TestHelper::WaitUntil([group] { return DevInterface::GetCurKeyGroup() == group; }))
        << name << " selects group " << group << ", group " << DevInterface::GetCurKeyGroup();
    c.Reloaded();
}

// Restore defaults with a profile made before it: then every key, dial and
// pen button does its factory function, in an application without a profile
// and in the one whose profile was made before.
Row RestoreRow(const char* name, Dev dev)
{
    auto factory = std::make_shared<QStringList>();
    return {name, dev,
            [factory](CrossFixture& c, Dev d) {
                HoldClock(c);
                Front(c, "Notes");
                if (d == CrossFixture::Tablet)
                    PenReported(c, d);
                *factory = FactoryInputs(c, d);
                AddApplication(c, "Paint");
                ASSERT_FALSE(c.RowFailed());
                KeyFunction(0, Keys({XK_Control_L, XK_p}))(c, d);
                c.Show(d);
                DevSettingWithOk(c, "RestoreDefault");
            },
            [factory](CrossFixture& c, Dev d) {
                for (const char* app : {"Notes", "Paint"}) {
                    SCOPED_TRACE(app);
                    Front(c, app);
                    KeyZeroAsThePageShows(c, d);
                    EXPECT_EQ(Inputs(c, d).join('\n').toStdString(), factory->join('\n').toStdString());
                }
            }};
}

// An earlier version's settings file: the factory settings of every model,
// their dial groups without quick functions, and the tablet's own key
// group 0 (named, key 1 typing F5).
void EarlierVersionsFile(CrossFixture& c)
{
    Json::Value root;
    ASSERT_TRUE(ZGlobal::JsonObjectFromMemory(ZUnZip(c.m_bundle.TabletRes() + "/data.rs").GetZipItemData("EKeySetting.dt"),
                                              root, 1));
    std::function<void(Json::Value&)> drop = [&drop](Json::Value& v) {
        if (v.isObject())
            v.removeMember("vectsAppFuncClass");
        if (v.isObject() || v.isArray())
            for (Json::Value& e : v)
                drop(e);
    };
    drop(root);
    Json::Value& tablet = root["CUS31_V633"];
    SetGroupKeys(tablet, 0, {{1, TypingKey("F5")}});
    tablet["KeyGroup"]["0"]["Name"] = "Mine";
    ASSERT_TRUE(TestHelper::WriteFile(AppConfig::GetDataPath() + "/EKeySetting.dt",
                                      QByteArray::fromStdString(Json::FastWriter().write(root))));
}

// ---- a dial's function group stepped in a key group never edited ----

// The R79's key groups, and its key that shows dial 0's function groups: a
// function no editor offers, imported into the flat maps of the device
// node or of its entries, which every key group not made reads.
constexpr int kR79Groups = 6;
constexpr int kStepKey = 7;
void FlatStepKey(CrossFixture& c, bool inEntries)
{
    Import(c, [inEntries](Json::Value& node) {
        Json::Value step = StepKey(sUIShortkeyInfo::Func_MuxStep);
        step["mekIndex"] = 0;
        if (!inEntries)
            node["HKeys"]["key" + std::to_string(kStepKey)] = step;
        for (Json::Value& entry : node["Apps"])
            if (inEntries)
                entry["HKeys"]["key" + std::to_string(kStepKey)] = step;
    });
}

// Key group `group` selected with the key pad page's buttons.
void SelectGroup(CrossFixture& c, int group)
{
    while (!c.RowFailed() && DevInterface::GetCurKeyGroup() != group) {
        const int now = DevInterface::GetCurKeyGroup();
        if (now < group)
            GroupButton(c, "ZButtonUI_GroupUp", now + 1);
        else
            GroupButton(c, "ZButtonUI_GroupDown", now - 1);
    }
}

// Dial 0's function group as the page shows it; -1 without the dial.
int PageDialGroup()
{
    sUIMKeyInfo dial;
    return ZShell::GetMKeyInfo(0, dial) ? int(dial.CurGroupIndex) : -1;
}

bool DialGroupsShown() { return ZMuxFuncIndexWnd::GetInstance()->isVisible(); }

// The dial's groups shown with the step key, the dial stepped once, to its
// group 1, and the groups hidden again; the page shows the step.
void StepTheDial(CrossFixture& c, Dev d)
{
    ASSERT_TRUE(ActOnce(c, d, Press(kStepKey), DialGroupsShown)) << "the key shows the dial's groups";
    ASSERT_TRUE(ActOnce(c, d, PacedTurn(0, 1), [] { return PageDialGroup() == 1; })) << "the dial steps to group 1";
    ASSERT_TRUE(ActOnce(c, d, Press(kStepKey), [] { return !DialGroupsShown(); }));
    c.Reloaded();
}

// Dial 0 in its group 1, a turn of raw direction 1: the second of the keys
// of the factory group.
const char* const kSteppedDial = "10:k30 11:k30";

// In group `stepped` the dial does its group 1; in every other group the
// page shows key 0 and the dial as the factory settings have them, and
// every input posts what it posted before the step.
void OnlyTheSteppedGroupChanged(CrossFixture& c, Dev d, int stepped, const QStringList& before)
{
    SelectGroup(c, stepped);
    EXPECT_EQ(PageDialGroup(), 1);
    Posts(PacedTurn(0, 1), kSteppedDial)(c, d);
    for (int group = 0; group < kR79Groups && !c.RowFailed(); ++group) {
        if (group == stepped)
            continue;
        SCOPED_TRACE("group " + std::to_string(group));
        SelectGroup(c, group);
        KeyZeroAsThePageShows(c, d);
        EXPECT_EQ(PageDialGroup(), 0) << "the page shows the dial's own group";
        EXPECT_EQ(Inputs(c, d, {kStepKey}).join('\n').toStdString(), before.join('\n').toStdString());
    }
}

// The application's settings shown on the page (its cell on the
// application bar clicked).
void ShowProfile(CrossFixture& c, const QString& exe)
{
    ZOptionUI* cell = AppTest::AppCell(*c.m_window, BundleOf(exe));
    ASSERT_TRUE(cell);
    c.Click(cell);
    ASSERT_TRUE(TestHelper::WaitUntil([&] {
        ZOptionUI* shown = AppTest::AppCell(*c.m_window, BundleOf(exe));
        return shown && shown->IsSelected();
    }));
}

// Waits, without delivering the application's events (its mail handler
// among them), until the settings file is no longer `text`.
bool FileChangedFrom(const QByteArray& text)
{
    const QString path = AppConfig::GetDataPath() + "/EKeySetting.dt";
    QElapsedTimer waited;
    waited.start();
    while (TestHelper::ReadFile(path) == text) {
        if (waited.elapsed() > TestHelper::kWaitMs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// The dial's function group stepped on the R79 in key group 2, never
// edited, of the settings of all programs or of the profile of an
// application added with "+": the other groups, never edited either, keep
// theirs.
Row DialStepRow(const char* name, bool profile)
{
    auto before = std::make_shared<QStringList>();
    return {name, CrossFixture::PadR79,
            [before, profile](CrossFixture& c, Dev d) {
                HoldClock(c);
                if (profile) {
                    AddApplication(c, "Paint");
                    ASSERT_FALSE(c.RowFailed());
                }
                FlatStepKey(c, profile);
                ASSERT_FALSE(c.RowFailed());
                if (profile) {
                    ShowProfile(c, Application(c, "Paint"));
                    Front(c, "Paint");
                } else {
                    c.Show(d);
                }
                *before = FactoryInputs(c, d, {kStepKey});
            },
            [before](CrossFixture& c, Dev d) {
                SelectGroup(c, 2);
                StepTheDial(c, d);
                ASSERT_FALSE(c.RowFailed());
                OnlyTheSteppedGroupChanged(c, d, 2, *before);
            }};
}

// The application stores a key of that group before it has read the
// driver's write of the step: the step stays.
Row KeySavedRightAfterADialStep()
{
    auto before = std::make_shared<QStringList>();
    return {"AKeySavedRightAfterADialStep", CrossFixture::PadR79,
            [before](CrossFixture& c, Dev d) {
                HoldClock(c);
                FlatStepKey(c, false);
                ASSERT_FALSE(c.RowFailed());
                c.Show(d);
                *before = FactoryInputs(c, d, {kStepKey});
            },
            [before](CrossFixture& c, Dev d) {
                SelectGroup(c, 2);
                ASSERT_TRUE(ActOnce(c, d, Press(kStepKey), DialGroupsShown));
                const QByteArray file = TestHelper::ReadFile(AppConfig::GetDataPath() + "/EKeySetting.dt");
                ASSERT_TRUE(c.Sim({"clock", "advance", "1000"}).isObject());
                Turn(0, 1)(c, d);
                ASSERT_TRUE(FileChangedFrom(file)) << "the driver writes the step";
                // Key 0 stored as the key page stores it, from what the
                // application read before the step.
                sUITabletConfig config;
                ASSERT_TRUE(DevInterface::GetTabletConfig(config));
                sUIShortkeyInfo key;
                key.EKFunc = sUIShortkeyInfo::Func_KeyComb;
                key.Keys = {MAC::KBTable::GetKeyByName(QStringLiteral("F6")).m_Key};
                config.HKeys[QStringLiteral("key0")] = key;
                DevInterface::UsingConfig(config, true);
                // Hidden behind the mail of the step, which the application
                // has read then.
                ASSERT_TRUE(ActOnce(c, d, Press(kStepKey), [] { return !DialGroupsShown(); }));
                c.Reloaded();
                EXPECT_EQ(PageDialGroup(), 1) << "the page shows the step";
                Posts(Press(0), Typed("F6"))(c, d);
                Posts(PacedTurn(0, 1), kSteppedDial)(c, d);
                SelectGroup(c, 1);
                EXPECT_EQ(Inputs(c, d, {kStepKey}).join('\n').toStdString(), before->join('\n').toStdString())
                    << "group 1 keeps its own";
            }};
}

std::vector<Row> GroupRows()
{
    using D = CrossFixture;
    // What the inputs posted from the fresh start, per row.
    auto factory = std::make_shared<QStringList>(), padFactory = std::make_shared<QStringList>();
    const QString zoomIn = Combination(MAC::Key_Command, "+cmd", MAC::KBTable::GetKeyByName("=").m_Key);
    const QString zoomOut = Combination(MAC::Key_Command, "+cmd", MAC::KBTable::GetKeyByName("-").m_Key);
    return {
        RestoreRow("RestoreDefaultsOnTheTablet", D::Tablet),
        RestoreRow("RestoreDefaultsOnTheR79", D::PadR79),
        // The tablet's key-group key selects group 1, never edited.
        {"KeyGroupKeySelectsAnUneditedGroup", D::Tablet,
         [factory](CrossFixture& c, Dev d) {
             HoldClock(c);
             PenReported(c, d);
             Import(c, [](Json::Value& node) { SetGroupKeys(node, 0, {{7, KeyGroupKey(1)}}); });
             ASSERT_FALSE(c.RowFailed());
             c.Show(d);
             *factory = FactoryInputs(c, d, {7});
         },
         [factory](CrossFixture& c, Dev d) {
             GroupKey(7, 1)(c, d);
             KeyZeroAsThePageShows(c, d);
             EXPECT_EQ(Inputs(c, d, {7}).join('\n').toStdString(), factory->join('\n').toStdString());
         }},
        // The R79's group steps and its page's group buttons select groups
        // never edited: the last (5, one step down from 0) and 1.
        {"GroupStepsAndPageButtonsSelectUneditedGroups", D::PadR79,
         [padFactory](CrossFixture& c, Dev d) {
             HoldClock(c);
             Import(c, [](Json::Value& node) {
                 SetGroupKeys(node, 0, {{7, StepKey(sUIShortkeyInfo::Func_PrevKeyGroup)},
                                        {5, StepKey(sUIShortkeyInfo::Func_NextKeyGroup)}});
             });
             ASSERT_FALSE(c.RowFailed());
             c.Show(d);
             *padFactory = FactoryInputs(c, d, {5, 7});
         },
         [padFactory](CrossFixture& c, Dev d) {
             const auto same = [&](const char* how) {
                 SCOPED_TRACE(how);
                 KeyZeroAsThePageShows(c, d);
                 EXPECT_EQ(Inputs(c, d, {5, 7}).join('\n').toStdString(), padFactory->join('\n').toStdString());
             };
             GroupKey(5, 5)(c, d);
             same("the group step to the last group");
             GroupButton(c, "ZButtonUI_GroupUp", 0);
             GroupKey(7, 1)(c, d);
             same("the group step to group 1");
             GroupButton(c, "ZButtonUI_GroupDown", 0);
             GroupButton(c, "ZButtonUI_GroupUp", 1);
             same("the page's button to group 1");
             GroupButton(c, "ZButtonUI_GroupDown", 0);
             GroupButton(c, "ZButtonUI_GroupDown", 5);
             same("the page's button to the last group");
         }},
        DialStepRow("DialStepInAnUneditedGroup", false),
        DialStepRow("DialStepInAnUneditedGroupOfAProfile", true),
        KeySavedRightAfterADialStep(),
        // An earlier version's file: every dial does its factory function,
        // and the user's own group stays.
        {"AnEarlierVersionsFile", D::Tablet, [](CrossFixture&, Dev) {},
         [=](CrossFixture& c, Dev d) {
             HoldClock(c);
             for (const auto& dial : {std::make_pair(D::Tablet, 0), std::make_pair(D::PadR73, 0),
                                      std::make_pair(D::PadR79, 0), std::make_pair(D::PadR79, 1)}) {
                 SCOPED_TRACE(c.Product(c.Uuid(dial.first)).toStdString() + " dial " + std::to_string(dial.second));
                 Posts(PacedTurn(dial.second, 1), zoomIn)(c, dial.first);
                 Posts(PacedTurn(dial.second, 2), zoomOut)(c, dial.first);
             }
             Posts(Press(1), Typed("F5"))(c, d);
             const Json::Value group = AppTest::SettingsFile()["CUS31_V633"]["KeyGroup"]["0"];
             EXPECT_EQ(group["Name"].asString(), "Mine");
             // Compared as text: a number read back may be of another type.
             EXPECT_EQ(Json::FastWriter().write(group["HKeys"]["key1"]), Json::FastWriter().write(TypingKey("F5")));
         },
         EarlierVersionsFile},
        // One program however its entry's path is spelled: with a "/" at its
        // end, its letters in the other Unicode form, named as the device's
        // own settings. Each acts and shows; removing them leaves the
        // device's own pen buttons.
        {"OneProgramHoweverItsPathIsSpelled", D::Tablet,
         [](CrossFixture& c, Dev d) {
             PenReported(c, d);
             const std::string pen = "PenID_" + std::to_string(DevInterface::GetCurPenID());
             const std::string home = c.m_home.path().toStdString() + "/Apps/";
             Import(c, [&](Json::Value& node) {
                 node["DPens"][pen]["DefaultSetting"]["Keys"]["key1"] = TypingKey("F8");
                 const struct {
                     std::string path;
                     const char* key;
                 } entries[] = {{home + "Krita.app/", "F5"}, {home + "Cafe\xCC\x81.app", "F6"},
                                {home + "DefaultSetting.app", "F7"}};
                 for (const auto& e : entries) {
                     // The factory keys (the round's marker among them), key 1 its own.
                     Json::Value entry(Json::objectValue);
                     entry["AppPath"] = e.path;
                     entry["HKeys"] = node["HKeys"];
                     entry["HKeys"]["key1"] = TypingKey(e.key);
                     node["Apps"].append(entry);
                     node["DPens"][pen][e.path]["Keys"]["key1"] = TypingKey("F9");
                 }
             });
         },
         [](CrossFixture& c, Dev d) {
             const QString home = c.m_home.path() + "/Apps/";
             const struct {
                 const char* name;   // the program in front
                 QString stored;
                 const char* key;
             } programs[] = {{"Krita", home + "Krita.app/", "F5"},
                             {"Caf\xC3\xA9", home + QString::fromUtf8("Cafe\xCC\x81.app"), "F6"},
                             {"DefaultSetting", home + "DefaultSetting.app", "F7"}};
             const QString dev = DevInterface::GetCurTabletInfo().sDevType;
             // The pen hovers elsewhere each time: at the same place it
             // would go quiet after a second.
             double x = 0.3;
             for (const auto& p : programs) {
                 SCOPED_TRACE(p.name);
                 Front(c, p.name);
                 Posts(Press(1), Typed(p.key))(c, d);
                 Posts(PenButton(0x82, x += 0.1, 0.5), "24:in 5 " + Typed("F9") + " 5 24:out")(c, d);
                 EXPECT_EQ(IEKeySetting::GetAppCfgName(dev, Application(c, p.name)), p.stored);
                 ZOptionUI* cell = AppTest::AppCell(*c.m_window, p.stored);
                 ASSERT_TRUE(cell);
                 EXPECT_EQ(cell->toolTip().normalized(QString::NormalizationForm_C), QString::fromUtf8(p.name))
                     << "the application bar names it";
             }
             for (const QString& stored : {home + "Krita.app/", home + "DefaultSetting.app"}) {
                 AppTest::DialogAnswers answers;
                 answers.Answer(AppTest::DialogAnswers::ClickOk);
                 c.Click(AppTest::DeleteButtonOf(AppTest::AppCell(*c.m_window, stored)));
                 ASSERT_TRUE(TestHelper::WaitUntil([&] { return !AppTest::AppCell(*c.m_window, stored); }));
             }
             c.Reloaded();
             Front(c, "Notes");
             Posts(PenButton(0x82, x += 0.1, 0.5), "24:in 5 " + Typed("F8") + " 5 24:out")(c, d);
         }},
    };
}

class FromAFreshStart : public ::testing::TestWithParam<Row>, protected CrossFixture {
protected:
    void SetUp() override
    {
        if (GetParam().files)
            m_beforeLoading = [this] { GetParam().files(*this); };
        Begin();
    }
    void TearDown() override { Stop(); }
};

TEST_P(FromAFreshStart, AsTheUserSetsIt)
{
    ASSERT_FALSE(HasFatalFailure()) << "the programs with their devices";
    const Row& row = GetParam();
    BeginRow();
    Show(row.dev);
    row.set(*this, row.dev);
    ASSERT_FALSE(RowFailed());
    Reloaded();
    row.check(*this, row.dev);
    // Nothing of the row comes later.
    EXPECT_EQ(RoundShorts(row.dev, {}).toStdString(), "") << "posted after the row";
}

std::vector<Row> AllFreshRows()
{
    std::vector<Row> rows = FreshRows();
    for (Row& row : GroupRows())
        rows.push_back(row);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(SettingsReachTheDriver, FromAFreshStart, ::testing::ValuesIn(AllFreshRows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace
