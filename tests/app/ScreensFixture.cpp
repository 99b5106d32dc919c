#include "tests/app/ScreensFixture.h"

#include "app/shell/ZAppGlobals.h"
#include "app/shell/ZAppStart.h"
#include "common/bus/ZCmd.h"
#include "common/ipc/ZLocalMail.h"
#include "common/res/ZResLoader.h"
#include "common/sys/AppConfig.h"
#include "common/text/KBTable.h"
#include "common/text/ZTextConvert.h"
#include "model/ZSystemSetting.h"
#include "model/ZVirtualDevice.h"
#include "pages/device/ZPreciseModeWnd.h"
#include "pages/device/ZScreenCalibrateDlg.h"
#include "pages/device/ZShowTouchStatusDlg.h"
#include "pages/keys/ZDialSettingPage.h"
#include "pages/keys/ZKeyPadPage.h"
#include "pages/keys/ZKeySettingPage.h"
#include "pages/keys/ZKeyViewWnd.h"
#include "pages/keys/ZModWnd.h"
#include "pages/keys/ZMuxFuncIndexWnd.h"
#include "pages/keys/ZPlateShortcutPage.h"
#include "pages/keys/ZShowEKeyValueDlg.h"
#include "platform/PlatformTranslucency.h"
#include "settings/catalog/IDevCfg.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/store/IEKeySetting.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "skin/ZMsgDlg.h"
#include "skin/ZScrollBarUI.h"
#include "skin/sProperty_UI.h"
#include "tests/support/DriverStandIn.h"
#include "tests/support/TestHelper.h"
#include "tests/support/WaitUntil.h"

#include <QDesktopWidget>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <csignal>
#include <cstdio>

namespace {

const QString kBuiltRes = QStringLiteral(PELLAN_BINARY_DIR "/PellanTablet.app/Contents/Resources");
const QString kBuiltDriver = kBuiltRes + "/PellanDriver.app/Contents/MacOS/PellanDriver";
const QString kTabletSim = QStringLiteral(PELLAN_BINARY_DIR "/tools/tabletsim/tabletsim");
const QString kShots = QStringLiteral(PELLAN_BINARY_DIR "/screenshots");
// What lies behind the windows: a plain desktop.
const QColor kDesktop(0x4b, 0x6a, 0x88);
// Qt's PNG writer turns quality 80 into zlib level 1.
constexpr int kPngQuality = 80;

bool DriverBoxExists() { return ZLocalMail::IsExistMail(AppConfig::GetMail_Driver()); }

bool WriteFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

// Top-level windows on screen, the main window first.
std::vector<QWidget*> ShownWindows(QWidget* main)
{
    std::vector<QWidget*> out{main};
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == main || !w->isVisible() || qobject_cast<QMenu*>(w) || qobject_cast<QDesktopWidget*>(w))
            continue;
        out.push_back(w);
    }
    return out;
}

} // namespace

QString Look::Name() const
{
    return QString(skin ? "dark" : "light") + (QString(lang) == QLatin1String("CN") ? "_cn" : "_en");
}

const Look Screens::kLooks[4] = {{1, "English"}, {1, "CN"}, {0, "English"}, {0, "CN"}};

std::string Screens::LookName(const ::testing::TestParamInfo<Look>& info) { return info.param.Name().toStdString(); }

QString Screens::Folder() const { return kShots + "/" + GetParam().Name(); }

void Screens::SetUp()
{
    ASSERT_TRUE(m_bundle.IsValid() && m_home.isValid());
    for (const char* archive : {"Res.rs", "data.rs"})
        ASSERT_TRUE(QFile::copy(kBuiltRes + "/" + archive, m_bundle.TabletRes() + "/" + archive));
    ASSERT_TRUE(m_bundle.InstallProgram(BundleFixture::Driver, kBuiltDriver));

    // The driver that the application starts inherits these: our own
    // simulation channel and its Qt log beside the bundle. Here it only
    // stands for the tablets: its own tests look for its leaks, a check that
    // would hold up every end of the driver here.
    m_socket = TestHelper::UniqueName(QStringLiteral("screens"));
    qputenv("PELLAN_SIM_SOCKET", m_socket.toUtf8());
    qputenv("PELLAN_QT_LOG", (m_home.path() + "/driver-qt.log").toUtf8());
    m_oldAsan = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", (m_oldAsan.isEmpty() ? QByteArray() : m_oldAsan + ":") + "detect_leaks=0");

    // The program's settings as the user left them: this look, past the first start.
    ASSERT_TRUE(ZResLoader::SetResZip(m_bundle.TabletRes() + "/Res.rs"));
    AppConfig::Init(ZResLoader::GetJson(QStringLiteral("cfg/AppCfg.json")));
    ZSystemSetting::SetFilePath(QString());
    ASSERT_TRUE(WriteFile(AppConfig::GetDataPath() + "/Setting.json",
                          QStringLiteral(R"({"Skin": %1, "Language": "%2", "FirstInstall": false})")
                              .arg(GetParam().skin)
                              .arg(QString::fromLatin1(GetParam().lang))
                              .toUtf8()));
    DevInterface::Clear();
    m_oldLang = ZTextConvert::GetCurLangName();
    ZAppStart::PrepareServices();
    static const bool busReady = (ZCmd::InitCmdObj(), true);
    (void)busReady;
    m_window = std::make_unique<MainWindow>(nullptr);
    m_window->InitDlg();
    m_window->show();
    ASSERT_TRUE(TestHelper::WaitUntil(DriverBoxExists, 30000)) << "the application started the driver";
}

QStringList Screens::s_looksShot;

void Screens::TearDownTestSuite()
{
    for (const QString& look : s_looksShot)
        WriteContactSheet(look);
    s_looksShot.clear();
}

void Screens::TearDown()
{
    if (!s_looksShot.contains(GetParam().Name()))
        s_looksShot << GetParam().Name();
    m_window.reset();
    // The proxy tells the driver to end; a driver that does not is ended here.
    DevInterface::ReleaseInstance();
    DevInterface::Clear();
    const qint64 driver = ZVirtualDevice::DriverPid();
    if (!TestHelper::WaitUntil([] { return !DriverBoxExists(); }, 20000) && driver > 0) {
        ADD_FAILURE() << "the driver did not end";
        ::kill(pid_t(driver), SIGKILL);
    }
    g_Mail.Flush(2000);
    g_Mail.CloseMail();
    delete ZKeyViewWnd::GetInstance();
    delete ZShowEKeyValueDlg::GetInstance(nullptr);
    delete ZMuxFuncIndexWnd::GetInstance();
    delete ZScreenCalibrateDlg::GetInstance();
    delete ZShowTouchStatusDlg::GetInstance(nullptr);
    delete ZModWnd::GetInstance();
    ZPreciseModeWnd::Release();
    ZVKeyboardMng::Release();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // What start-up loaded is not left to the next test of the program.
    Platform::Translucency::Reset();
    sProperty_UI::SetHook_SetText(nullptr);
    sProperty_UI::SetHook_Destruct(nullptr);
    ZTextConvert::m_vParam = Json::Value();
    ZTextConvert::SetCurLangName(m_oldLang.isEmpty() ? QStringLiteral("CN") : m_oldLang);
    IDevCfg::LoadFromMemory(QByteArray());
    IDevLayout::LoadFromMemory(QByteArray());
    IEKeySetting::Root() = Json::Value();
    ZSystemSetting::m_vParam = Json::Value();
    g_nSkinType = 1;
    ZScrollBarUI::s_dwThumbColor = QColor(0x44, 0x44, 0x48);
    qunsetenv("PELLAN_SIM_SOCKET");
    qunsetenv("PELLAN_QT_LOG");
    if (m_oldAsan.isNull())
        qunsetenv("ASAN_OPTIONS");
    else
        qputenv("ASAN_OPTIONS", m_oldAsan);
}

// ---- devices ----

Json::Value Screens::Sim(const QStringList& args) const
{
    QProcess sim;
    sim.start(kTabletSim, args);
    if (!sim.waitForFinished(20000) || sim.exitStatus() != QProcess::NormalExit || sim.exitCode() != 0)
        return Json::Value();
    Json::Value out;
    Json::Reader().parse(sim.readAllStandardOutput().split('\n').value(0).toStdString(), out);
    return out;
}

QString Screens::Product(const QString& uuid) const
{
    sTabletInfo info;
    return DevInterface::GetDevInfo(uuid, info) ? info.GetProductName() : QString();
}

QString Screens::Plug(const QString& model, bool bluetooth)
{
    const std::vector<QString> ids = PlugAll({{model, bluetooth}});
    return ids.empty() ? QString() : ids.front();
}

std::vector<QString> Screens::PlugAll(const std::vector<std::pair<QString, bool>>& models)
{
    std::vector<QString> before;
    DevInterface::GetDevList(before);
    std::vector<Json::Value> plugged;
    for (const auto& m : models) {
        plugged.push_back(Sim({m.second ? "plug-ble" : "plug-usb", "--model", m.first}));
        if (!plugged.back().isObject())
            return {};
    }
    // Each is listed and described by the driver, and offered by the device
    // combo once the list update has come through (the first one shows).
    std::vector<QString> ids(models.size());
    auto offered = [&](const QString& uuid) {
        ZCombUI* combo = Hub()->DevComb();
        for (int i = 0; i < combo->m_List.GetItemCount(); ++i)
            if (combo->GetItemAt(i) && combo->GetItemAt(i)->m_strUserData == uuid)
                return true;
        return false;
    };
    const bool ready = TestHelper::WaitUntil(
        [&] {
            std::vector<QString> now;
            DevInterface::GetDevList(now);
            for (size_t m = 0; m < models.size(); ++m)
                for (const QString& id : now) {
                    sTabletInfo info;
                    if (ids[m].isEmpty() && std::find(before.begin(), before.end(), id) == before.end()
                        && std::find(ids.begin(), ids.end(), id) == ids.end() && DevInterface::GetDevInfo(id, info)
                        && info.sDevType.compare(models[m].first, Qt::CaseInsensitive) == 0
                        && !info.GetProductName().isEmpty())
                        ids[m] = id;
                }
            for (const QString& id : ids)
                if (id.isEmpty() || !offered(id))
                    return false;
            return true;
        },
        30000);
    if (!ready)
        return {};
    for (size_t m = 0; m < models.size(); ++m)
        m_simKeys[ids[m]] = QString::fromStdString(plugged[m]["device"].asString());
    if (before.empty() && !WaitShown(ids.front()))
        return {};
    return ids;
}

bool Screens::WaitShown(const QString& uuid)
{
    return TestHelper::WaitUntil(
        [&] {
            const sTabletInfo info = DevInterface::GetCurTabletInfo();
            if (info.UUID != uuid || MainPage() != 2 || Hub()->DevComb()->m_strText != Product(uuid))
                return false;
            QWidget* page = Hub()->TabCtrl()->m_pTabWidget->currentWidget();
            if (auto* express = qobject_cast<ZPlateShortcutPage*>(page))
                return express->DevicePicture()
                    && express->LayoutName().compare(info.sDevType, Qt::CaseInsensitive) == 0;
            if (auto* pad = qobject_cast<ZKeyPadPage*>(page))
                return pad->DevicePicture() && pad->LayoutName().compare(info.sDevType, Qt::CaseInsensitive) == 0;
            return true;
        },
        30000);
}

bool Screens::PressUntil(const QString& simKey, int index, const std::function<bool()>& done)
{
    for (int press = 0; press < 5; ++press) {
        if (!Sim({"key", simKey, QString::number(index)}).isObject())
            return false;
        if (TestHelper::WaitUntil(done, 4000))
            return true;
    }
    return false;
}

QString Screens::SimKey(const QString& uuid) const
{
    const auto it = m_simKeys.find(uuid);
    return it == m_simKeys.end() ? QString() : it->second;
}

void Screens::Choose(const QString& uuid)
{
    ZCombUI* combo = Hub()->DevComb();
    for (int i = 0; i < combo->m_List.GetItemCount(); ++i) {
        ZControlUI* item = combo->GetItemAt(i);
        if (item && item->m_strUserData == uuid) {
            // The list lays out only the rows in view: its wheel brings the row in.
            for (int step = 0; step < 50 && !(item->isVisible() && Scroll(item)); ++step) {
                const QPoint at = combo->m_List.rect().center();
                QWheelEvent wheel(at, combo->m_List.mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(&combo->m_List, &wheel);
                Settle();
            }
            ASSERT_TRUE(item->isVisible());
            Click(item);
            EXPECT_TRUE(WaitShown(uuid)) << Product(uuid).toStdString();
            return;
        }
    }
    ADD_FAILURE() << "the device combo does not offer " << Product(uuid).toStdString();
}

void Screens::Select(const QString& uuid)
{
    Click(Hub()->DevComb());
    Choose(uuid);
}

// ---- the window ----

int Screens::MainPage() const { return m_window->TabCtrl()->m_pTabWidget->currentIndex(); }

ZDevDetailPage* Screens::Hub() const
{
    return qobject_cast<ZDevDetailPage*>(m_window->TabCtrl()->m_pTabWidget->widget(2));
}

void Screens::Settle()
{
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

bool Screens::Scroll(QWidget* w)
{
    if (!w->window()->isVisible())
        return false;
    // Shown whole: inside each of its parents (boxes park what is out of
    // their view far outside).
    auto inView = [w] {
        if (!w->isVisible())
            return false;
        QRect own(QPoint(), w->size());
        for (const QWidget* c = w; c->parentWidget() && !c->isWindow(); c = c->parentWidget()) {
            own.translate(c->pos());
            if (!c->parentWidget()->rect().contains(own))
                return false;
        }
        return true;
    };
    // Each scrolling box around it turns its wheel down, then up, until the
    // widget shows or the box stops moving.
    for (QWidget* box = w->parentWidget(); box && !inView(); box = box->parentWidget()) {
        auto* boxUI = qobject_cast<ZBoxUI*>(box);
        auto* list = qobject_cast<ZListUI*>(box);
        if (!(boxUI && boxUI->GetScrollBar()) && !list)
            continue;
        auto position = [&] { return boxUI ? boxUI->VScrollPos() : w->mapTo(box, QPoint()).y(); };
        for (int delta : {-120, 120}) {
            for (int step = 0; step < 100 && !inView(); ++step) {
                const int before = position();
                const QPoint at = box->rect().center();
                QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(box, &wheel);
                Settle();
                if (position() == before)
                    break;
            }
        }
    }
    Settle();
    return inView();
}

void Screens::Click(QWidget* w)
{
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
    Settle();
    // The key and dial editors take no click while a panel slides open.
    const auto sliding = [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (const auto* e : top->findChildren<ZKeySettingPage*>())
                if (e->isVisible() && e->IsAnimating())
                    return true;
            for (const auto* e : top->findChildren<ZDialSettingPage*>())
                if (e->isVisible() && e->IsAnimating())
                    return true;
        }
        return false;
    };
    ASSERT_TRUE(TestHelper::WaitUntil([&] { return !sliding(); }));
}

void Screens::PressEscape()
{
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : m_window.get(), Qt::Key_Escape);
    Settle();
}

void Screens::ClickOutside()
{
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(600, 50));
    Settle();
}

void Screens::SetKeyFunction(int index, const char* header, const char* item)
{
    const std::vector<ZOptionUI*> keys = VisibleAll<ZOptionUI>(QStringLiteral("COptionUI_TabletKey_H"));
    ASSERT_GT(keys.size(), size_t(index));
    Click(keys[size_t(index)]);
    ZOptionUI* panel = Reveal<ZOptionUI>(QString::fromLatin1(header));
    ASSERT_TRUE(panel) << header;
    Click(panel);
    if (item) {
        ZOptionUI* choice = Reveal<ZOptionUI>(QString::fromLatin1(item));
        ASSERT_TRUE(choice) << item;
        Click(choice);
    }
    // A press outside the editor keeps what it shows.
    ClickOutside();
    ASSERT_FALSE(Visible<ZKeySettingPage>(QString()));
}

void Screens::ShowDialogWhile(QWidget* control, const QString& picture, QImage* shot, QRect* where)
{
    ASSERT_TRUE(control);
    bool seen = false;
    // The dialog runs its own loop: the picture is taken from inside it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        ZMsgDlg* dlg = Visible<ZMsgDlg>(QString());
        if (!dlg || seen)
            return;
        seen = true;
        poll.stop();
        const QImage taken = Picture(picture);
        if (shot)
            *shot = taken;
        if (where)
            *where = dlg->frameGeometry().translated(-ScreenOrigin());
        QTest::mouseClick(dlg->m_pBtnCancel ? dlg->m_pBtnCancel : dlg->m_pBtnOK, Qt::LeftButton);
    });
    poll.start(20);
    Click(control);
    EXPECT_TRUE(seen) << picture.toStdString();
}

// ---- pictures ----

double Screens::ShareOf(const QImage& picture, const QColor& colour)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb want = colour.rgb();
    qint64 same = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            same += rgb.pixel(x, y) == want;
    const qint64 all = qint64(rgb.width()) * rgb.height();
    return all ? double(same) / double(all) : 0.0;
}

QImage Screens::Picture(const QString& name)
{
    Settle();
    const std::vector<QWidget*> windows = ShownWindows(m_window.get());
    QRect screen;
    for (QWidget* w : windows)
        screen |= w->frameGeometry();
    m_origin = screen.topLeft();
    QImage canvas(screen.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(kDesktop);
    // Without a compositor a translucent window shows black where it is clear.
    const bool blends = Platform::Translucency::Supported();
    std::vector<DrawnText> texts;
    struct Drawn {
        QPoint at;
        QImage own;
        std::vector<DrawnText> runs;
    };
    std::vector<Drawn> drawn;
    for (QWidget* w : windows) {
        const QRect at = w->frameGeometry().translated(-screen.topLeft());
        // A window shows black where it paints nothing: clear parts of a
        // translucent window when nothing blends, and unpainted parts of any.
        QImage under = canvas.copy(at);
        if (w != m_window.get() && (!blends || !w->testAttribute(Qt::WA_TranslucentBackground)))
            under.fill(Qt::black);
        Drawn d;
        d.at = at.topLeft();
        const QImage shown = TextProbe::Render(*w, under, d.runs);
        QPainter p(&canvas);
        if (!w->mask().isEmpty())
            p.setClipRegion(w->mask().translated(at.topLeft()));
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(at.topLeft(), shown);
        p.end();
        // What the window shows of itself: its picture within its mask.
        d.own = canvas.copy(at);
        for (DrawnText& t : d.runs)
            t.widgetName = QString::fromLatin1(w->metaObject()->className()) + " / " + t.widgetName;
        drawn.push_back(std::move(d));
    }
    // Each run as it shows on the finished screen, windows over it included.
    for (Drawn& d : drawn) {
        TextProbe::Measure(d.runs, canvas, d.at, d.own);
        texts.insert(texts.end(), d.runs.begin(), d.runs.end());
    }
    QDir().mkpath(Folder());
    // Light compression: many pictures, each written once and looked at.
    EXPECT_TRUE(canvas.save(Folder() + "/" + name + ".png", "PNG", kPngQuality)) << name.toStdString();
    CheckTexts(name, texts);
    m_lastTexts = texts;
    return canvas;
}

bool Screens::Shows(const QString& text) const
{
    const QString shown = ZTextConvert::Text(text);
    return std::any_of(m_lastTexts.begin(), m_lastTexts.end(), [&](const DrawnText& t) {
        return !t.icon && t.text == shown && t.measured && !t.Covered() && !t.Clipped() && !t.PartlyScrolledAway();
    });
}

void Screens::CheckTexts(const QString& picture, const std::vector<DrawnText>& texts)
{
    const std::string where = GetParam().Name().toStdString() + "/" + picture.toStdString() + ": ";
    int checked = 0;
    for (const DrawnText& t : texts) {
        EXPECT_NE(t.text, QStringLiteral("<static text>")) << where << "a text the probe cannot read, in "
                                                            << t.widgetName.toStdString();
        if (t.colour.alpha() == 0 || t.after.isEmpty() || !t.measured || t.Covered() || t.PartlyScrolledAway())
            continue;
        // Controls that take no input may fade; a mark the user acts on may not.
        if (t.icon && t.widget && !t.widget->isEnabled())
            continue;
        ++checked;
        const std::string what = where + "\"" + t.text.toStdString() + "\" in " + t.widgetName.toStdString();
        const std::string colours = t.shown.name().toStdString() + " on " + t.behind.name().toStdString();
        EXPECT_GE(t.Contrast(), kMinContrast) << what << " does not stand out: " << colours;
        if (t.icon)
            continue;
        EXPECT_FALSE(t.Clipped()) << what << " is cut off: glyphs " << t.ink.toRect().x() << "," << t.ink.toRect().y()
                                  << " " << t.ink.toRect().width() << "x" << t.ink.toRect().height() << ", clip "
                                  << t.clip.x() << "," << t.clip.y() << " " << t.clip.width() << "x" << t.clip.height();
        // Eliding is for texts of any length (names the user or a device
        // gives); the program's own texts must fit.
        EXPECT_FALSE(t.Elided() && !(t.MeantToElide() && !IsProgramText(t.WholeText()))) << what << " is elided";
    }
    EXPECT_GT(checked, 0) << where << "no text";
}

bool Screens::IsProgramText(const QString& text)
{
    // The dictionary's source texts and their translations (the same
    // archive for every test).
    static QSet<QString> texts;
    if (texts.isEmpty()) {
        const Json::Value& dict = ZTextConvert::m_vParam;
        if (dict.isObject())
            for (const std::string& source : dict.getMemberNames()) {
                texts.insert(QString::fromStdString(source));
                const Json::Value& entry = dict[source];
                if (entry.isObject())
                    for (const std::string& lang : entry.getMemberNames())
                        if (entry[lang].isString())
                            texts.insert(QString::fromStdString(entry[lang].asString()));
            }
    }
    const QString trimmed = text.trimmed();
    if (texts.contains(trimmed))
        return true;
    // A key combination the program names: its modifiers, then names of its
    // key table ("Shift+Command+Z").
    static const QStringList modifiers = {"Control", "Shift", "Option", "Command"};
    const QStringList keys = trimmed.split(QLatin1Char('+'));
    return !trimmed.isEmpty() && std::all_of(keys.begin(), keys.end(), [](const QString& key) {
        return modifiers.contains(key)
            || (!key.isEmpty() && MAC::KBTable::GetKeyByCode(MAC::KBTable::GetKeyByName(key).m_Key).m_strName == key);
    });
}

void Screens::WriteContactSheet(const QString& look)
{
    QDir dir(kShots + "/" + look);
    const QStringList files = dir.entryList({"*.png"}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        return;
    const int cellW = 400, cellH = 300, caption = 22, columns = 4;
    const int rows = (files.size() + columns - 1) / columns;
    QImage sheet(columns * cellW, rows * (cellH + caption), QImage::Format_RGB32);
    sheet.fill(QColor(0x30, 0x30, 0x30));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < files.size(); ++i) {
        const QRect cell((i % columns) * cellW, (i / columns) * (cellH + caption), cellW, cellH + caption);
        const QImage shot(dir.filePath(files[i]));
        const QSize fit = shot.size().scaled(cellW - 8, cellH - 8, Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint(cell.left() + (cellW - fit.width()) / 2, cell.top() + 4), fit), shot);
        p.setPen(Qt::white);
        p.drawText(QRect(cell.left(), cell.top() + cellH, cellW, caption), Qt::AlignCenter,
                   QFileInfo(files[i]).completeBaseName());
    }
    p.end();
    // Runs of one look may end at the same time: each replaces the sheet whole.
    const QString target = kShots + "/contact_" + look + ".png";
    const QString temp = target + "." + QString::number(QCoreApplication::applicationPid()) + ".tmp.png";
    if (sheet.save(temp, "PNG", kPngQuality))
        std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData());
}
