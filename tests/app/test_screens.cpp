// Pictures of every page, pop-up and floating window of the configuration
// application, in both skins and both languages, with devices that the real
// driver reports for simulated tablets of our catalogues. Each picture
// checks what its name says is on it, and every text drawn on it is checked
// for being cut off and for standing out from what is behind it.
#include "tests/app/ScreensFixture.h"

#include "app/ZFileNoticeDlg.h"
#include "pages/device/ZAppListDlg.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZColorCfg.h"
#include "common/res/ZTestCfg.h"
#include "common/sys/AppConfig.h"
#include "common/text/ZTextConvert.h"
#include "pages/device/ZDevSettingPage.h"
#include "pages/device/ZPreciseModeWnd.h"
#include "pages/device/ZPressurePage.h"
#include "pages/device/ZScreenCalibrateDlg.h"
#include "pages/device/ZSeniorSettingPage.h"
#include "pages/device/ZShowTouchStatusDlg.h"
#include "platform/sim/ZPlatClock.h"
#include "pages/device/ZWorkAreaPage.h"
#include "pages/keys/ZDialSettingPage.h"
#include "pages/keys/ZKeyPadPage.h"
#include "pages/keys/ZKeyViewWnd.h"
#include "pages/keys/ZMuxFuncIndexWnd.h"
#include "pages/keys/ZPlateShortcutPage.h"
#include "pages/keys/ZShowEKeyValueDlg.h"
#include "platform/PlatformTranslucency.h"
#include "pages/services/AppSettingPage.h"
#include "pages/services/ProFeedBackPage.h"
#include "pages/services/ZGuidPage.h"
#include "pages/services/ZSysSettingPage.h"
#include "skin/ZEditUI.h"
#include "skin/ZProgressBar.h"
#include "skin/ZScrollBarUI.h"
#include "skin/ZUI.h"
#include "skin/ZSliderUI.h"
#include "tests/support/DriverStandIn.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaitUntil.h"
#include "pages/vkeyboard/ZVKeyBoardMngPage.h"
#include "pages/vkeyboard/ZVKeyBoardWnd.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <functional>
#include <QTimer>
#include <QWheelEvent>

namespace {

// What is wrong with where a tip's arrow points, from what the tip draws
// (`tip` and `key` in page coordinates); empty when it points at the key.
// The arrow is the side of the drawn shape that comes to a point: the
// outermost line of the shape on that side is short.
std::string ArrowMisses(QWidget* tipBox, const QRect& tip, const QRect& key)
{
    QImage drawn(tipBox->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    tipBox->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    QRect shape;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (qAlpha(drawn.pixel(x, y)) > 0)
                shape |= QRect(x, y, 1, 1);
    if (shape.isEmpty())
        return "the tip draws nothing";
    // The drawn pixels of a line of the shape's bounds: first and last.
    const auto run = [&](QPoint from, QPoint step, int length) {
        int first = -1, last = -1;
        for (int i = 0; i < length; ++i)
            if (qAlpha(drawn.pixel(from + step * i)) > 0) {
                first = first < 0 ? i : first;
                last = i;
            }
        return std::make_pair(first, last);
    };
    struct Edge { const char* name; QPoint from, step; int length; };
    const Edge edges[] = {
        {"left", shape.topLeft(), {0, 1}, shape.height()},
        {"right", shape.topRight(), {0, 1}, shape.height()},
        {"top", shape.topLeft(), {1, 0}, shape.width()},
        {"bottom", shape.bottomLeft(), {1, 0}, shape.width()},
    };
    const Edge* pointed = nullptr;
    double shortest = 0.25;   // of its side: a point, not a rounded corner's edge
    QPoint point;
    for (const Edge& e : edges) {
        const auto r = run(e.from, e.step, e.length);
        const double share = double(r.second - r.first + 1) / e.length;
        if (r.first >= 0 && share < shortest) {
            shortest = share;
            pointed = &e;
            point = tip.topLeft() + e.from + e.step * ((r.first + r.second) / 2);
        }
    }
    if (!pointed)
        return "the tip has no arrow";
    const QString side = QString::fromLatin1(pointed->name);
    const bool faces = side == "left" ? key.right() < tip.left() : side == "right" ? key.left() > tip.right()
                     : side == "top"  ? key.bottom() < tip.top() : key.top() > tip.bottom();
    const bool across = side == "left" || side == "right" ? point.y() >= key.top() && point.y() <= key.bottom()
                                                         : point.x() >= key.left() && point.x() <= key.right();
    if (faces && across)
        return std::string();
    return QStringLiteral("its arrow on the %1 points from %2,%3 past the key at %4,%5 %6x%7")
        .arg(side).arg(point.x()).arg(point.y()).arg(key.x()).arg(key.y()).arg(key.width()).arg(key.height())
        .toStdString();
}

// Each key's tip on a page, as the pointer over the key shows it: it lies
// within the page, over no other key nor another control that shows
// something (a text, a picture, a switch, a button, a slider), the page's
// own or one over it (an editor left open), and its arrow points at the
// key. The first key's tip is pictured.
void CheckKeyTips(QWidget* page, const std::vector<ZOptionUI*>& keys, QWidget* tipBox, ZLabelUI* tipLabel,
                  const QString& picture, const std::function<void(const QString&)>& take)
{
    ASSERT_TRUE(page && tipBox && tipLabel);
    ASSERT_FALSE(keys.empty());
    QWidget* window = page->window();
    const auto inPage = [&](QWidget* w) { return QRect(page->mapFrom(window, w->mapTo(window, QPoint())), w->size()); };
    std::vector<std::pair<QRect, std::string>> controls;
    for (ZControlUI* c : page->window()->findChildren<ZControlUI*>()) {
        if (!c->isVisible() || c == tipBox || tipBox->isAncestorOf(c) || c->isAncestorOf(page)
            || !(page->isAncestorOf(c) || ZUI::IsPaintedOver(c, page))
            || std::any_of(keys.begin(), keys.end(), [&](ZOptionUI* k) { return c == k || c->isAncestorOf(k); }))
            continue;
        const bool shows = !c->m_strText.isEmpty() || c->m_NormalImg.m_pImg || qobject_cast<ZOptionUI*>(c)
            || qobject_cast<ZButton*>(c) || qobject_cast<ZSliderUI*>(c);
        if (!shows)
            continue;
        const QRect at = inPage(c);
        controls.emplace_back(at, c->metaObject()->className() + std::string(" ") + c->objectName().toStdString()
                                      + " \"" + c->m_strText.toStdString() + "\" at "
                                      + QStringLiteral("%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height()).toStdString());
    }
    bool pictured = false;
    int shown = 0;
    for (ZOptionUI* key : keys) {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(key, &enter);
        if (!tipBox->isVisible())
            continue;
        ++shown;
        const QRect tip = inPage(tipBox);
        const std::string what = tipLabel->m_strText.toStdString() + " at key " + key->m_strUserData.toStdString();
        EXPECT_TRUE(page->rect().contains(tip)) << what << " leaves the page";
        EXPECT_EQ(ArrowMisses(tipBox, tip, inPage(key)), std::string()) << what;
        for (ZOptionUI* other : keys)
            EXPECT_TRUE(other == key || !tip.intersects(inPage(other))) << what << " covers key " << other->m_strUserData.toStdString();
        for (const auto& control : controls)
            EXPECT_FALSE(tip.intersects(control.first) && !control.first.contains(inPage(key)))
                << what << " covers " << control.second;
        if (!pictured) {
            pictured = true;
            take(picture);
        }
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(key, &leave);
    }
    EXPECT_GT(shown, 0) << "no key showed a tip";
}

// The dial editor's list and its scroll bar: the thumb shows where the list
// is, at the top of the bar while the list's first item is at the top of
// its view, at the bottom once the list is scrolled to its last item. The
// editor as it opens is pictured.
void CheckDialScrollBar(const QString& picture, const std::function<void(const QString&)>& take)
{
    auto* body = ShownWidgets::Visible<ZVBoxUI>(QStringLiteral("ZDialSettingPage_ZVBox_Body"));
    ASSERT_TRUE(body);
    ZScrollBarUI* bar = body->GetScrollBar();
    ASSERT_TRUE(bar && bar->isVisible()) << "the list is longer than its view";
    ZControlUI* first = body->GetItemAt(0);
    ZControlUI* last = body->GetItemAt(body->GetItemCount() - 1);
    ASSERT_TRUE(first && last);
    const auto report = [&] {
        const QRect thumb = bar->GetThumbRect();
        return QStringLiteral("thumb %1..%2 of a bar %3 high; first item at %4, last item ends at %5 of %6")
            .arg(thumb.top()).arg(thumb.bottom()).arg(bar->height()).arg(first->y())
            .arg(last->geometry().bottom()).arg(body->GetContent()->height()).toStdString();
    };
    // As it opens (on the current function's panel): at the top only when
    // nothing lies above.
    take(picture);
    EXPECT_EQ(bar->GetThumbRect().top() <= 1, first->y() == 0) << "as it opens: " << report();
    ASSERT_TRUE(ShownWidgets::Scroll(last));
    ASSERT_TRUE(ShownWidgets::Scroll(first));
    EXPECT_EQ(first->y(), 0) << "scrolled back to the top: " << report();
    EXPECT_LE(bar->GetThumbRect().top(), 1) << "the list at its top: " << report();
    // Down to its end with the wheel.
    const auto atEnd = [&] { return last->y() >= 0 && last->geometry().bottom() < body->GetContent()->height(); };
    for (int i = 0; i < 100 && !atEnd(); ++i) {
        QWheelEvent wheel(QPointF(body->width() / 2, body->height() / 2), body->mapToGlobal(body->rect().center()),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(body, &wheel);
    }
    EXPECT_EQ(last->geometry().bottom(), body->GetContent()->height() - 1) << "at its end: " << report();
    EXPECT_GE(bar->GetThumbRect().bottom(), bar->height() - 2) << "the list at its end: " << report();
    ASSERT_TRUE(ShownWidgets::Scroll(first));
}

// The keys of a page whose objects have one of these names.
std::vector<ZOptionUI*> KeysOf(QWidget* page, const QStringList& names)
{
    std::vector<ZOptionUI*> keys;
    for (ZOptionUI* o : page->findChildren<ZOptionUI*>())
        if (o->isVisible() && std::any_of(names.begin(), names.end(), [&](const QString& n) { return o->objectName().endsWith(n); }))
            keys.push_back(o);
    return keys;
}

// The key pad page shown now: its keys' tips.
void CheckKeyPadTips(QWidget* shown, const QString& picture, const std::function<void(const QString&)>& take)
{
    auto* page = qobject_cast<ZKeyPadPage*>(shown);
    ASSERT_TRUE(page);
    CheckKeyTips(page, KeysOf(page, {"COptionUI_TabletKey_H", "COptionUI_TabletKey_M"}), page->KeyTip(),
                 page->TipLabel(), picture, take);
}

// The tablet page shown now: the tips of its express keys, touch keys and
// dial, and the second touch key's pictured with its text whole.
void CheckTabletTips(QWidget* shown, const QString& picture, const std::function<void(const QString&)>& take,
                     const std::function<bool(const QString&)>& showsWhole)
{
    auto* page = qobject_cast<ZPlateShortcutPage*>(shown);
    ASSERT_TRUE(page);
    const std::vector<ZOptionUI*> keys =
        KeysOf(page, {"COptionUI_TabletKey_H", "COptionUI_TabletKey_S", "COptionUI_TabletKey_M"});
    CheckKeyTips(page, keys, page->KeyTip().tab, page->KeyTip().label, picture, take);
    const std::vector<ZOptionUI*> touch = KeysOf(page, {"COptionUI_TabletKey_S"});
    ASSERT_GE(touch.size(), 2u);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(touch[1], &enter);
    ASSERT_TRUE(page->KeyTip().tab->isVisible());
    take(picture + "_touch_key");
    EXPECT_TRUE(showsWhole(page->KeyTip().label->m_strText)) << page->KeyTip().label->m_strText.toStdString();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(touch[1], &leave);
}

TEST_P(Screens, HomeAndTabletExpressKeys)
{
    {
        SCOPED_TRACE("no device");
        EXPECT_EQ(MainPage(), 0);
        EXPECT_TRUE(Visible<ZButton>("ZButtonUI_Contact"));
        EXPECT_FALSE(m_window->AppBar()->isVisible());
        Picture("home_no_device");
        // The state under the button, centred as the button is.
        const DrawnText* contact = Drawn(QString::fromUtf8("联系我们"));
        const DrawnText* state = Drawn(QString::fromUtf8("设备未连接"));
        ASSERT_TRUE(contact && state);
        EXPECT_NEAR(state->ink.center().x(), contact->ink.center().x(), 3.0);
        EXPECT_GT(state->ink.top(), contact->ink.bottom());
    }
    const QString tablet = Plug("CUS31_V633");
    ASSERT_FALSE(tablet.isEmpty());
    {
        SCOPED_TRACE("express keys");
        EXPECT_EQ(MainPage(), 2);
        EXPECT_EQ(Hub()->CurrentPage(), ZDevDetailPage::Page_Dev);
        EXPECT_EQ(Hub()->DevComb()->m_strText, Product(tablet));
        EXPECT_EQ(VisibleAll<ZOptionUI>("COptionUI_TabletKey_H").size(), 8u);
        EXPECT_EQ(VisibleAll<ZOptionUI>("COptionUI_TabletKey_M").size(), 1u);
        for (const char* name : {"COptionUI_HardShortcutKey", "COptionUI_UsingComplexKey", "COptionUI_SoftShortcutKey",
                                 "COptionUI_Multimedia"})
            EXPECT_TRUE(Visible<ZOptionUI>(name)) << name;
        EXPECT_FALSE(Visible<ZOptionUI>("COptionUI_UsingTouchMonitor"));
        EXPECT_FALSE(Visible<ZHBoxUI>("SpaceName_Dormant"));
        EXPECT_TRUE(m_window->AppBar()->isVisible());
        const QImage shown = Picture("tablet_express_keys");
        // The option bar's line is a faint shade of its bar, not opaque white.
        auto* line = m_window->findChild<ZControlUI*>("ZDevDetailPage_ZControlUI_HLine_Pen");
        ASSERT_TRUE(line);
        const QPoint mid = line->mapTo(m_window.get(), line->rect().center()) - ScreenOrigin();
        EXPECT_NE(shown.pixelColor(mid), QColor(Qt::white));
        CheckTabletTips(Hub()->TabCtrl()->m_pTabWidget->currentWidget(), "tablet_key_tip",
                        [&](const QString& name) { Picture(name); }, [&](const QString& text) { return Shows(text); });
    }
    {
        SCOPED_TRACE("key editor");
        Click(VisibleAll<ZOptionUI>("COptionUI_TabletKey_H").at(0));
        ASSERT_TRUE(Visible<ZKeySettingPage>(QString()));
        struct Panel { const char* name; const char* option; };
        const Panel panels[] = {{"keyboard", "KeyBordPage"}, {"mouse", "MouseKeyPage"}, {"tool", "SwitchPage"},
                                {"multimedia", "MultimediaPage"}, {"show_window", "ShowUIWndPage"},
                                {"precise", "PreciseMode"}, {"scroll", "Scroll"}, {"vkeyboard", "VKeyboard"}};
        for (const Panel& p : panels) {
            SCOPED_TRACE(p.name);
            ZOptionUI* option = Reveal<ZOptionUI>(QStringLiteral("ZKeySettingPage_COptionUI_") + p.option);
            ASSERT_TRUE(option);
            Click(option);
            EXPECT_TRUE(option->IsSelected());
            Picture(QStringLiteral("tablet_key_editor_%1").arg(p.name));
            // The header's tip over the panel under it.
            if (QLatin1String(p.name) == QLatin1String("keyboard"))
                ShowToolTipOf(option, QStringLiteral("tablet_key_editor_header_tip"));
        }
        // With the editor open, the keys' tips leave it in view.
        CheckTabletTips(Hub()->TabCtrl()->m_pTabWidget->currentWidget(), "tablet_key_editor_key_tip",
                        [&](const QString& name) { Picture(name); }, [&](const QString& text) { return Shows(text); });
        ClickOutside();
        EXPECT_FALSE(Visible<ZKeySettingPage>(QString()));
    }
    {
        SCOPED_TRACE("dial editor");
        Click(VisibleAll<ZOptionUI>("COptionUI_TabletKey_M").at(0));
        ASSERT_TRUE(Visible<ZDialSettingPage>(QString()));
        CheckDialScrollBar("tablet_dial_editor", [&](const QString& name) { Picture(name); });
        struct Panel { const char* name; const char* option; };
        const Panel panels[] = {{"default", "DefaultPage"}, {"keys", "KeyBordPage"}, {"mouse", "MouseKeyPage"},
                                {"multimedia", "MultimediaPage"}, {"photoshop", "PhotoshopPage"}};
        for (const Panel& p : panels) {
            SCOPED_TRACE(p.name);
            ZOptionUI* option = Reveal<ZOptionUI>(QStringLiteral("ZDialSettingPage_COptionUI_") + p.option);
            ASSERT_TRUE(option);
            Click(option);
            EXPECT_TRUE(option->IsSelected());
            Picture(QStringLiteral("tablet_dial_editor_%1").arg(p.name));
        }
        auto* groups = Reveal<ZCombUI>("ZDialSettingPage_ZCombUI_Group");
        ASSERT_TRUE(groups);
        Click(groups);
        EXPECT_TRUE(groups->IsExpand());
        Picture("tablet_dial_editor_groups");
        Click(groups);
        ClickOutside();
        EXPECT_FALSE(Visible<ZDialSettingPage>(QString()));
    }
}

TEST_P(Screens, TabletPages)
{
    const QString tablet = Plug("CUS31_V633");
    ASSERT_FALSE(tablet.isEmpty());
    {
        SCOPED_TRACE("work area");
        Click(Visible<ZOptionUI>("Opt_Area"));
        EXPECT_EQ(Hub()->CurrentPage(), ZDevDetailPage::Page_Area);
        Picture("tablet_work_area");
        auto* page = qobject_cast<ZWorkAreaPage*>(Hub()->TabCtrl()->m_pTabWidget->currentWidget());
        ASSERT_TRUE(page);
        ZCombUI* area = page->findChild<ZCombUI*>();
        ASSERT_TRUE(area);
        Click(area);
        ASSERT_TRUE(area->IsExpand());
        Picture("tablet_work_area_choices");
        Click(Visible<ZButton>("CButtonUI_ScreenRatio"));
        EXPECT_EQ(area->m_strText, ZTextConvert::Text(QStringLiteral("与屏幕等比例")));
        Picture("tablet_work_area_screen_ratio");
    }
    {
        SCOPED_TRACE("pen");
        ZOptionUI* pen = nullptr;
        for (ZOptionUI* o : VisibleAll<ZOptionUI>(QString()))
            if (o->objectName().startsWith("Opt_PenItem"))
                pen = o;
        Click(pen);
        EXPECT_EQ(Hub()->CurrentPage(), ZDevDetailPage::Page_Pen);
        EXPECT_TRUE(Visible<ZPressurePage>(QString()));
        Picture("tablet_pen");
        // The page keeps the button hidden: no road leads to the pop-up yet.
        auto* senior = m_window->findChild<ZButton*>("CButtonUI_SeniorSetting");
        ASSERT_TRUE(senior);
        emit senior->Clicked(senior);
        Settle();
        ASSERT_TRUE(Visible<ZSeniorSettingPage>(QString()));
        Picture("tablet_pen_advanced_pressure");
        ClickOutside();
    }
    {
        SCOPED_TRACE("virtual keyboards");
        Click(Visible<ZOptionUI>("Opt_VKeyBoard"));
        EXPECT_EQ(Hub()->CurrentPage(), ZDevDetailPage::Page_VKeyBoard);
        EXPECT_FALSE(Visible<ZOptionUI>("ZVKeyBoardMngPage_ZOptionUI_EnableVKeyBoard"));
        Picture("tablet_vkeyboards_empty");
        Click(Reveal<ZButton>("ZVKeyBoardMngPage_ZButtonUI_AddVK"));
        EXPECT_EQ(VisibleAll<ZButton>("ZVKeyBoardMngPage_ZOptionUI_VKeyBoardType").size(), 4u) << "the four layouts";
        Picture("tablet_vkeyboards_layouts");
        Click(VisibleAll<ZButton>("ZVKeyBoardMngPage_ZOptionUI_VKeyBoardType").at(0));
        EXPECT_TRUE(Reveal<ZOptionUI>("ZVKeyBoardMngPage_ZOptionUI_EnableVKeyBoard")) << "the new keyboard's settings";
        Picture("tablet_vkeyboards_one");
    }
    {
        SCOPED_TRACE("settings");
        Click(Visible<ZOptionUI>("Opt_Setting"));
        EXPECT_EQ(Hub()->CurrentPage(), ZDevDetailPage::Page_Setting);
        Picture("tablet_settings");
    }
    {
        SCOPED_TRACE("device settings");
        Click(Visible<ZButton>("ZButtonUI_DevSetting"));
        ASSERT_TRUE(Visible<ZDevSettingPage>(QString()));
        Picture("tablet_device_settings");
        // Down to the mouse mode's slider and the scale under it.
        ASSERT_TRUE(Reveal<ZLabelUI>("ZDevSettingPage_ZLableUI_MouseSensibility"));
        ZSliderUI* speed = Visible<ZSliderUI>("ZDevSettingPage_ZSliderUI_MouseSensibility");
        ASSERT_TRUE(speed && Scroll(speed));
        ASSERT_TRUE(Reveal<ZLabelUI>("ZDevSettingPage_ZLableUI_MouseSensibilityLow")) << "the scale under it";
        const QImage lower = Picture("tablet_device_settings_lower");
        for (const char* end : {"低灵敏度", "高灵敏度"})
            EXPECT_TRUE(Shows(QString::fromUtf8(end))) << end;
        // The value is not read as part of the scale: it stands on a line of
        // its own above the slider, the two ends alone below it.
        const DrawnText* low = Drawn(QString::fromUtf8("低灵敏度"));
        const DrawnText* value = Drawn(QString::number(speed->GetValue()));
        ASSERT_TRUE(low && value);
        const QRect track(speed->mapTo(m_window.get(), QPoint()), speed->size());
        EXPECT_LE(value->ink.bottom(), track.top()) << "the value above the slider";
        EXPECT_GE(low->ink.top(), track.bottom()) << "the ends below it";
        // The slider is a thin track with its thumb on the panel, not a block:
        // its top row shows the panel, as the row just above it does.
        const QPoint top = speed->mapTo(m_window.get(), QPoint(speed->width() - 4, 0)) - ScreenOrigin();
        EXPECT_EQ(lower.pixelColor(top), lower.pixelColor(top - QPoint(0, 1)));
    }
}

TEST_P(Screens, WirelessTabletAndPenDisplay)
{
    const QString tablet = Plug("CUS31_V633");
    ASSERT_FALSE(tablet.isEmpty());
    // The tip shows for a few seconds after the connection: its picture is
    // taken as soon as it shows, while the plug is still waited for.
    bool tipShot = false;
    QString tipText;
    QTimer tipWatch;
    QObject::connect(&tipWatch, &QTimer::timeout, [&] {
        // The tip for the second tablet (the first one's may still show).
        if (tipShot || !Hub()->ConnectTip()->IsInnerVisible()
            || Hub()->ConnectTipText()->m_strText.endsWith(Product(tablet)))
            return;
        tipShot = true;
        tipWatch.stop();
        tipText = Hub()->ConnectTipText()->m_strText;
        const QRect tip(Hub()->ConnectTip()->mapTo(Hub(), QPoint()), Hub()->ConnectTip()->size());
        const QRect combo(Hub()->DevComb()->mapTo(Hub(), QPoint()), Hub()->DevComb()->size());
        EXPECT_FALSE(tip.intersects(combo)) << "the tip leaves the device combo free";
        Picture("devices_connect_tip");
        if (ZButton* close = Visible<ZButton>("ZButtonUI_CloseDevConnectedTip"))
            Click(close);
    });
    tipWatch.start(20);
    const QString wireless = Plug("PELLAN_B100", true);
    {
        SCOPED_TRACE("connect tip");
        ASSERT_FALSE(wireless.isEmpty());
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return tipShot; }));
        EXPECT_TRUE(tipText.endsWith(Product(wireless))) << tipText.toStdString();
        // Closed (or gone by itself a few seconds after the connection).
        EXPECT_FALSE(Hub()->ConnectTip()->IsInnerVisible());
    }
    // Its charge, which the page asks for when the tablet is picked.
    ASSERT_TRUE(Sim({"set", SimKey(wireless), "battery=60"}).isObject());
    {
        SCOPED_TRACE("device combo");
        Click(Hub()->DevComb());
        ASSERT_TRUE(Hub()->DevComb()->IsExpand());
        EXPECT_EQ(VisibleAll<ZHBoxUI>("ZDevDetailPage_DevItem").size(), 2u);
        Picture("devices_combo_open");
        Choose(wireless);
    }
    {
        SCOPED_TRACE("wireless tablet");
        EXPECT_EQ(Hub()->CurrentPage(), ZDevDetailPage::Page_Dev);
        auto* express = qobject_cast<ZPlateShortcutPage*>(Hub()->TabCtrl()->m_pTabWidget->currentWidget());
        ASSERT_TRUE(express);
        EXPECT_TRUE(express->Battery()->isVisible());
        EXPECT_TRUE(express->BluetoothIcon()->isVisible());
        EXPECT_EQ(VisibleAll<ZOptionUI>("COptionUI_TabletKey_H").size(), 4u);
        EXPECT_FALSE(Visible<ZOptionUI>("COptionUI_UsingComplexKey"));
        // The battery shows its charge (the picture checks that it stands out).
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return express->Battery()->GetValue() == 60; }));
        Picture("wireless_tablet");
        Click(Visible<ZButton>("ZButtonUI_DevSetting"));
        ASSERT_TRUE(Visible<ZDevSettingPage>(QString()));
        EXPECT_TRUE(Reveal<ZSliderUI>("ZDevSettingPage_ZSliderUI_DormantTime"));
        Picture("wireless_tablet_device_settings");
        PressEscape();
    }
    {
        SCOPED_TRACE("pen display");
        const QString display = Plug("PELLAN_M160");
        ASSERT_FALSE(display.isEmpty());
        Select(display);
        EXPECT_EQ(Hub()->CurrentPage(), ZDevDetailPage::Page_Dev);
        EXPECT_TRUE(Visible<ZOptionUI>("COptionUI_UsingTouchMonitor"));
        Picture("pen_display");
        Click(Visible<ZButton>("ZButtonUI_DevSetting"));
        ZButton* calibrate = Visible<ZButton>("ZDevSettingPage_ZButtonUI_Calibration");
        ASSERT_TRUE(calibrate);
        Picture("pen_display_device_settings");
        Click(calibrate);
        ASSERT_TRUE(Visible<ZScreenCalibrateDlg>(QString()));
        Picture("pen_display_calibration");
        Click(Visible<ZButton>("ZScreenCalibrateDlg_ButtonUI_Close"));
        EXPECT_FALSE(Visible<ZScreenCalibrateDlg>(QString()));
        // Nothing of ours posts it: the pop-up answers the bus command alone.
        // It keeps the program's clock, held still here and moved on by hand.
        ZPlatClock::SetFixed(QDateTime::currentMSecsSinceEpoch());
        TestHelper::Finally realTime([] { ZPlatClock::UseRealTime(); });
        ZCmd::PostCmd(ZMsg::TouchON);
        Settle();
        auto* toast = Visible<ZShowTouchStatusDlg>(QString());
        ASSERT_TRUE(toast);
        const int top = QGuiApplication::primaryScreen()->geometry().bottom() - ZShowTouchStatusDlg::kRisePx;
        ZPlatClock::Advance(ZShowTouchStatusDlg::kRiseMs);
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return toast->y() == top; })) << "the pop-up rises";
        Picture("pen_display_touch_on");
        ZPlatClock::Advance(ZShowTouchStatusDlg::kHoldMs);
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return !Visible<ZShowTouchStatusDlg>(QString()); }))
            << "the pop-up closes by itself";
    }
}

TEST_P(Screens, KeyPadsAndDeviceList)
{
    const QString tablet = Plug("CUS31_V633");
    ASSERT_FALSE(tablet.isEmpty());
    const std::vector<QString> pads = PlugAll({{"PELLAN_V612", true}, {"PELLAN_V618", true}});
    ASSERT_EQ(pads.size(), 2u);
    {
        SCOPED_TRACE("key pad R73");
        Select(pads[0]);
        EXPECT_EQ(Hub()->CurrentPage(), ZDevDetailPage::Page_R73);
        EXPECT_FALSE(Hub()->LeftBar()->isVisible());
        Picture("key_pad_r73");
        CheckKeyPadTips(Hub()->TabCtrl()->m_pTabWidget->currentWidget(), "key_pad_r73_tip",
                     [&](const QString& name) { Picture(name); });
    }
    {
        SCOPED_TRACE("key pad R79");
        Select(pads[1]);
        EXPECT_EQ(Hub()->CurrentPage(), ZDevDetailPage::Page_R79);
        EXPECT_FALSE(Hub()->LeftBar()->isVisible());
        const QImage pad = Picture("key_pad_r79");
        CheckKeyPadTips(Hub()->TabCtrl()->m_pTabWidget->currentWidget(), "key_pad_r79_tip",
                     [&](const QString& name) { Picture(name); });
        // The empty group-name field has a frame and says what it takes.
        auto* name = Visible<ZEditUI>("ZEditUI_GroupName");
        ASSERT_TRUE(name);
        EXPECT_TRUE(name->GetText().isEmpty());
        EXPECT_TRUE(Shows(QString::fromUtf8("输入组名称")));
        const QPoint edge = name->mapTo(m_window.get(), QPoint(0, name->height() / 2)) - ScreenOrigin();
        const QColor panel = pad.pixelColor(edge - QPoint(3, 0));
        EXPECT_GE(std::max(TextProbe::Contrast(pad.pixelColor(edge), panel),
                           TextProbe::Contrast(pad.pixelColor(edge + QPoint(1, 0)), panel)),
                  kMinContrast)
            << "the field's frame against the panel";
        // Its round controls are dials: their editor offers a dial's turns.
        const std::vector<ZOptionUI*> dials = VisibleAll<ZOptionUI>("ZPlateShortcutPage_R79_COptionUI_TabletKey_M");
        ASSERT_EQ(dials.size(), 2u);
        Click(dials[0]);
        ASSERT_TRUE(Visible<ZDialSettingPage>(QString()));
        CheckDialScrollBar("key_pad_r79_dial_editor_opened", [&](const QString& name) { Picture(name); });
        // Its own keys for either turn.
        ZOptionUI* custom = Reveal<ZOptionUI>("ZDialSettingPage_COptionUI_KeyBordPage");
        ASSERT_TRUE(custom);
        Click(custom);
        ASSERT_TRUE(Reveal<ZLabelUI>("ZDialSettingPage_ZLableUI_Anticlockwise"));
        ASSERT_TRUE(Reveal<ZLabelUI>("ZDialSettingPage_ZLableUI_Clockwise"));
        Picture("key_pad_r79_dial_editor");
        for (const char* text : {"Dial设置", "顺时针", "逆时针"})
            EXPECT_TRUE(Shows(QString::fromUtf8(text))) << text;
        ClickOutside();
        EXPECT_FALSE(Visible<ZDialSettingPage>(QString()));
        // Its device settings, a list that fits without a scroll bar in
        // Chinese: the cards keep as far from the pop-up's right border as
        // from its left one, whether the list scrolls or not.
        Click(Visible<ZButton>("ZButtonUI_DevSetting"));
        auto* settings = Visible<ZDevSettingPage>(QString());
        ASSERT_TRUE(settings && settings->layout() && settings->layout()->itemAt(0));
        Picture("key_pad_r79_device_settings");
        QWidget* frame = settings->layout()->itemAt(0)->widget();
        ASSERT_TRUE(frame);
        const QColor card = QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("ZDevSettingPage_Panel_BK")));
        int cards = 0;
        for (ZVBoxUI* box : frame->findChildren<ZVBoxUI*>()) {
            if (!box->isVisible() || box->m_clrBK != card)
                continue;
            ++cards;
            const QRect at(box->mapTo(frame, QPoint()), box->size());
            EXPECT_GE(frame->width() - 1 - at.right(), at.left())
                << "a card from " << at.left() << " to " << at.right() << " in a pop-up " << frame->width() << " wide";
        }
        EXPECT_GT(cards, 0);
        ClickOutside();
        EXPECT_FALSE(Visible<ZDevSettingPage>(QString()));
    }
    {
        SCOPED_TRACE("device list");
        // No control leads here: the list shows when the window is told to.
        m_window->TabCtrl()->ShowPage(1);
        Settle();
        EXPECT_EQ(VisibleAll<ZButton>("ZDevListPage_ZButtonUI_DevCell").size(), 3u);
        Picture("devices_list");
        // One header: the page's own, with the program's settings; none of
        // the device page's bar over it.
        EXPECT_FALSE(m_window->AppBar()->isVisible());
        EXPECT_EQ(VisibleAll<ZButton>("ZButtonUI_DevSetting").size(), 0u);
        EXPECT_EQ(VisibleAll<ZButton>("ZButtonUI_Setting").size(), 1u);
        Click(Visible<ZButton>("ZButtonUI_Setting"));
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return !m_window->IsAnimating(); }));
        EXPECT_TRUE(m_window->SettingPage()->isVisible());
        Picture("devices_settings_page");
        // What "Check for Updates" found, beside the version: here that
        // nothing answers.
        quint16 nobody = 0;
        {
            LocalHttpServer gone;
            nobody = gone.Port();
        }
        const Json::Value switches = ZTestCfg::m_vCfg;
        TestHelper::Finally restore([switches] { ZTestCfg::m_vCfg = switches; });
        ZTestCfg::m_vCfg["UpdateDescUrl"] = QStringLiteral("http://127.0.0.1:%1/update.json").arg(nobody).toStdString();
        auto* status = m_window->SettingPage()->findChild<ZLabelUI*>("ZSysSettingPage_ZLableUI_VersionStatu");
        ASSERT_TRUE(status);
        Click(Reveal<ZButton>("ZSysSettingPage_ZButtonUI_CheckUpdate"));
        const QString answer = QString::fromUtf8("无法连接到更新服务器");
        ASSERT_TRUE(TestHelper::WaitUntil([&] { return status->m_strText == ZTextConvert::Text(answer); }));
        Picture("devices_settings_update_check");
        EXPECT_TRUE(Shows(answer));
    }
}

TEST_P(Screens, KeyFunctionWindows)
{
    const QString tablet = Plug("CUS31_V633");
    ASSERT_FALSE(tablet.isEmpty());
    const QString key = SimKey(tablet);
    {
        SCOPED_TRACE("key view");
        Click(Visible<ZButton>("ZButtonUI_DevSetting"));
        ZOptionUI* keyView = Reveal<ZOptionUI>("ZDevSettingPage_ZOptionUI_EnablePressKeyView");
        ASSERT_TRUE(keyView);
        Click(keyView);
        ClickOutside();
        // The view hides itself two seconds after the press: held for the picture.
        ASSERT_TRUE(PressOnce(key, 0, [&] {
            ZKeyViewWnd* view = Visible<ZKeyViewWnd>(QString());
            if (view)
                view->HideTimer().stop();
            return view != nullptr;
        }));
        QStringList names;
        for (ZLabelUI* label : Visible<ZKeyViewWnd>(QString())->findChildren<ZLabelUI*>())
            if (label->isVisible() && !label->m_strText.isEmpty())
                names << label->m_strText;
        Picture("window_key_view");
        // Every key's function named whole, beside it.
        EXPECT_FALSE(names.isEmpty());
        for (const QString& name : names)
            EXPECT_TRUE(Shows(name)) << name.toStdString();
        Click(Visible<ZButton>("ZButtonUI_DevSetting"));
        Click(Reveal<ZOptionUI>("ZDevSettingPage_ZOptionUI_EnablePressKeyView"));
        ClickOutside();
        delete ZKeyViewWnd::GetInstance();
    }
    {
        SCOPED_TRACE("precise mode");
        SetKeyFunction(1, "ZKeySettingPage_COptionUI_PreciseMode", nullptr);
        ASSERT_TRUE(PressOnce(key, 1, [&] { return Visible<ZPreciseModeWnd>(QString()) != nullptr; }));
        Picture("window_precise_mode");
        ASSERT_TRUE(PressOnce(key, 1, [&] { return Visible<ZPreciseModeWnd>(QString()) == nullptr; }));
    }
    {
        SCOPED_TRACE("key values");
        SetKeyFunction(2, "ZKeySettingPage_COptionUI_ShowUIWndPage", "ZKeySettingPage_COptionUI_ShowEKView");
        ASSERT_TRUE(PressOnce(key, 2, [&] { return Visible<ZShowEKeyValueDlg>(QString()) != nullptr; }));
        // The overlay takes the whole screen, laid out for the screens the
        // programs run on: on the test's small one it runs past the edge.
        // As the page opens it on a full HD screen:
        ZShowEKeyValueDlg* values = ZShowEKeyValueDlg::GetInstance(nullptr);
        values->hide();
        values->ShowModal(nullptr, QRect(0, 0, 1920, 1080), values->RDCode(), values->AppPath());
        Settle();
        ASSERT_TRUE(values->isVisible() && values->HasPicture());
        Picture("window_key_values");
        values->hide();
    }
    {
        SCOPED_TRACE("dial indicator");
        // What the proxy posts for the driver's mail 263 when the dial's key is pressed.
        Json::Value p;
        p["UUID"] = tablet.toStdString();
        p["appPath"] = "";
        p["mkeyNum"] = 0;
        p["show"] = 1;
        ZCmd::PostCmd(ZMsg::MuxKeyDown, sCmdParam(0, 0, p));
        Settle();
        ASSERT_TRUE(Visible<ZMuxFuncIndexWnd>(QString()));
        Picture("window_dial_indicator");
        p["show"] = 0;
        ZCmd::PostCmd(ZMsg::MuxKeyDown, sCmdParam(0, 0, p));
        Settle();
    }
}

TEST_P(Screens, KeyboardsAndDialogs)
{
    const QString tablet = Plug("CUS31_V633");
    ASSERT_FALSE(tablet.isEmpty());
    {
        SCOPED_TRACE("floating keyboards");
        Click(Visible<ZOptionUI>("Opt_VKeyBoard"));
        for (int layout : {0, 1}) {
            Click(Reveal<ZButton>("ZVKeyBoardMngPage_ZButtonUI_AddVK"));
            Click(VisibleAll<ZButton>("ZVKeyBoardMngPage_ZOptionUI_VKeyBoardType").at(size_t(layout)));
            // The pointer on the switch, as the user's is when clicking it.
            ZOptionUI* enable = Reveal<ZOptionUI>("ZVKeyBoardMngPage_ZOptionUI_EnableVKeyBoard");
            ASSERT_TRUE(enable);
            const QRect switchOnScreen(enable->mapToGlobal(QPoint()), enable->size());
            QCursor::setPos(switchOnScreen.center());
            Click(enable);
            ZVKeyBoardWnd* keyboard = Visible<ZVKeyBoardWnd>(QString());
            ASSERT_TRUE(keyboard);
            Picture(layout ? "window_keyboard_grid" : "window_keyboard_ring");
            EXPECT_FALSE(keyboard->frameGeometry().intersects(switchOnScreen)) << "the keyboard leaves its switch in view";
            Click(Reveal<ZOptionUI>("ZVKeyBoardMngPage_ZOptionUI_EnableVKeyBoard"));
        }
    }
    {
        SCOPED_TRACE("message dialog");
        Click(Visible<ZButton>("ZButtonUI_DevSetting"));
        ShowDialogWhile(Reveal<ZButton>("ZDevSettingPage_ZButtonUI_RestoreDefault"), "window_message");
    }
    {
        SCOPED_TRACE("file dialogs");
        // Qt's own dialogs speak the program's language. A backup in the
        // user's documents, which the dialogs list.
        const QString documents = QDir::homePath() + "/Documents";
        ASSERT_TRUE(QDir().mkpath(documents));
        ASSERT_TRUE(TestHelper::WriteFile(documents + "/Backup.ek", "{}"));
        for (const char* button : {"ExportBackups", "LoadBackups"}) {
            if (!Visible<ZDevSettingPage>(QString()))
                Click(Visible<ZButton>("ZButtonUI_DevSetting"));
            ShowFileDialogWhile(Reveal<ZButton>(QStringLiteral("ZDevSettingPage_ZButtonUI_") + button),
                                QStringLiteral("window_%1_file").arg(button[0] == 'E' ? "export" : "import"));
        }
        ClickOutside();
    }
    {
        SCOPED_TRACE("notice of the user's files");
        const QString data = AppConfig::GetDataPath();
        ZFileNotice::Tell({sFileNotice::Damaged, data + "/EKeySetting.dt", data + "/EKeySetting.dt.bad.2",
                           QStringLiteral("a picture"), sFileNotice::DefaultsUsed, QString()});
        ZFileNotice::Tell({sFileNotice::NotWritten, data + "/vk.js", QString(), QStringLiteral("a picture"),
                           sFileNotice::Nothing, QString()});
        ASSERT_TRUE(TestHelper::WaitUntil(
            [] { return ZFileNoticeDlg::Shown() && ZFileNoticeDlg::Shown()->Lines().size() == 2; }));
        Picture("window_file_notice");
        Click(ZFileNoticeDlg::Shown()->m_pBtnOK);
        EXPECT_FALSE(ZFileNoticeDlg::Shown());
    }
    {
        SCOPED_TRACE("application picker");
        Click(Visible<ZButton>("ZButtonUI_AddApp"));
        ASSERT_TRUE(Visible<ZAppListDlg>(QString()));
        Picture("window_app_picker");
        // "Other Applications": a folder dialog over the applications folder.
        ASSERT_TRUE(QDir().mkpath(QDir::homePath() + "/Applications/Painter.app"));
        ShowFileDialogWhile(Visible<ZButton>("ButtonUI_Browse"), "window_app_picker_other");
        EXPECT_FALSE(Visible<ZAppListDlg>(QString()));
    }
}

TEST_P(Screens, WithoutACompositor)
{
    const QString tablet = Plug("CUS31_V633");
    ASSERT_FALSE(tablet.isEmpty());
    const QString key = SimKey(tablet);
    {
        // Plain X11 without a compositing manager (Xvfb, say): the windows
        // made from now on draw without translucency and stay usable.
        SCOPED_TRACE("without a compositor");
        Platform::Translucency::Simulate(false);
        SetKeyFunction(1, "ZKeySettingPage_COptionUI_PreciseMode", nullptr);
        ASSERT_TRUE(PressOnce(key, 1, [&] { return Visible<ZPreciseModeWnd>(QString()) != nullptr; }));
        const QImage overlay = Picture("no_compositor_precise_mode");
        EXPECT_LT(ShareOf(overlay, Qt::black), 0.05) << "the screen stays visible around the clear window";
        ASSERT_TRUE(PressOnce(key, 1, [&] { return Visible<ZPreciseModeWnd>(QString()) == nullptr; }));

        Click(Visible<ZOptionUI>("Opt_VKeyBoard"));
        for (int layout : {0, 1}) {
            Click(Reveal<ZButton>("ZVKeyBoardMngPage_ZButtonUI_AddVK"));
            Click(VisibleAll<ZButton>("ZVKeyBoardMngPage_ZOptionUI_VKeyBoardType").at(size_t(layout)));
            Click(Reveal<ZOptionUI>("ZVKeyBoardMngPage_ZOptionUI_EnableVKeyBoard"));
            ZVKeyBoardWnd* wnd = Visible<ZVKeyBoardWnd>(QString());
            ASSERT_TRUE(wnd);
            const QImage shot = Picture(layout ? "no_compositor_keyboard_grid" : "no_compositor_keyboard_ring");
            const QRect at = wnd->frameGeometry().translated(-ScreenOrigin());
            EXPECT_LT(ShareOf(shot.copy(at), Qt::black), 0.05) << "the keyboard is not a black box";
            Click(Reveal<ZOptionUI>("ZVKeyBoardMngPage_ZOptionUI_EnableVKeyBoard"));
        }

        Click(Visible<ZButton>("ZButtonUI_DevSetting"));
        QImage dialog;
        QRect dialogAt;
        ShowDialogWhile(Reveal<ZButton>("ZDevSettingPage_ZButtonUI_RestoreDefault"), "no_compositor_message", &dialog,
                        &dialogAt);
        // Its edge: a band of 3 pixels inside its frame.
        const QRegion edge = QRegion(dialogAt) - QRegion(dialogAt.adjusted(3, 3, -3, -3));
        int black = 0;
        for (const QRect& r : edge)
            black += int(ShareOf(dialog.copy(r), Qt::black) * r.width() * r.height() + 0.5);
        EXPECT_EQ(black, 0) << "no black frame around the dialog";
        Platform::Translucency::Reset();
    }
}

// Pages the program has but no control of it opens yet: the feature guide,
// its overlay form and the feedback dialog.
TEST_P(Screens, PagesNoControlLeadsTo)
{
    const QString tablet = Plug("CUS31_V633");
    ASSERT_FALSE(tablet.isEmpty());
    {
        SCOPED_TRACE("guide");
        Hub()->TabCtrl()->ShowPage(ZDevDetailPage::Page_Guid);
        Settle();
        ZGuidPage* guide = Visible<ZGuidPage>(QString());
        ASSERT_TRUE(guide);
        Picture("unreached_guide");
        Click(Visible<ZButton>("GuidPage_Next"));
        Picture("unreached_guide_next");
        AppSettingPage::ShowModal();
        Settle();
        AppSettingPage* form = Visible<AppSettingPage>(QString());
        ASSERT_TRUE(form);
        Picture("unreached_guide_overlay");
        // Its panel hides the guide page under it, whose texts it repeats.
        auto* panel = Visible<ZVBoxUI>("AppSettingPage_Panel");
        ASSERT_TRUE(panel);
        const QImage alone = form->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QRect at(panel->mapTo(form, QPoint()), panel->size());
        int seeThrough = 0;
        for (int y = at.top(); y <= at.bottom(); ++y)
            for (int x = at.left(); x <= at.right(); ++x)
                seeThrough += qAlpha(alone.pixel(x, y)) < 255;
        EXPECT_EQ(seeThrough, 0) << "pixels of the panel that show what lies under it";
        AppSettingPage::Release();
    }
    {
        SCOPED_TRACE("feedback");
        bool seen = false;
        QTimer::singleShot(0, [&] {
            ProFeedBackPage* dlg = Visible<ProFeedBackPage>(QString());
            seen = dlg != nullptr;
            if (dlg) {
                Picture("unreached_feedback");
                // The fields' hints in the look's language.
                EXPECT_TRUE(Shows(QString::fromUtf8("选填，以便我们及时反馈结果告知。")));
                auto* content = Visible<ZRichEditUI>("ZProFeedBackPage_ZEditUI_Content");
                EXPECT_TRUE(content);
                if (content) {
                    EXPECT_EQ(content->GetEdit()->toPlainText().toStdString(),
                              ZTextConvert::Text(QString::fromUtf8(
                                  "您的意见是我们不断改进的动力，请留下您在使用过程中遇到的问题或提出宝贵建议。"))
                                  .toStdString());
                }
                dlg->reject();
            }
        });
        ProFeedBackPage::ShowModal(m_window.get());
        EXPECT_TRUE(seen);
        ProFeedBackPage::Release();
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, Screens, ::testing::ValuesIn(Screens::kLooks), Screens::LookName);

} // namespace
