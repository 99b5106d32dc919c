/*
 * Builds a small pop-up with one slider for the pen's maximum pressure and runs it without a
 * nested event loop. Showing it places it over the main window, puts an event filter on the whole
 * application and loads the slider from the pen configuration. The filter commits on a press
 * outside the page and feeds other mouse events to the body's scroll bar. Commit and cancel both
 * take the filter off before they hide the page and report on the bus. The flag m_bFiltering keeps
 * installing and removing the filter in pairs.
 */
#include "pages/device/ZSeniorSettingPage.h"

#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZColorCfg.h"
#include "common/text/ZUtf8Text.h"
#include "model/DevInterface.h"
#include "model/IMainWnd.h"
#include "model/ZPageParts.h"
#include "model/ZShell.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZContainerUI.h"
#include "skin/ZFontMng.h"
#include "skin/ZGDI.h"
#include "skin/ZScrollBarUI.h"
#include "skin/ZSliderUI.h"
#include "skin/ZUI.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

using namespace ZPageParts;

namespace {

// Object name given to the slider in Build; Slider() finds it again by this name, so both must use
// the same string.
const QString kSlider = QStringLiteral("ZSliderUI_ToMaxPress");
// The captions in the skin's tip colour.
QColor Caption() { return QColor::fromRgba(ZColorCfg::dwColor_TipText); }

using ZUtf8Text::U;

// The container whose content widget holds `w`, or null.
ZContainerUI* HostOf(QWidget* w)
{
    // Looks exactly two levels up: w, its parent, then the container. The final GetContent() check
    // rejects a widget that merely sits at that depth under some other child of the container.
    QWidget* content = w ? w->parentWidget() : nullptr;
    auto* host = content ? qobject_cast<ZContainerUI*>(content->parentWidget()) : nullptr;
    return host && host->GetContent() == content ? host : nullptr;
}

} // namespace

ZSeniorSettingPage* ZSeniorSettingPage::m_pInstance = nullptr;

ZSeniorSettingPage* ZSeniorSettingPage::GetInstance()
{
    // Created without a parent, so no parent widget deletes it; Release() does. A later call after
    // Release() builds a new page.
    if (!m_pInstance)
        m_pInstance = new ZSeniorSettingPage(nullptr);
    return m_pInstance;
}

void ZSeniorSettingPage::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

ZSeniorSettingPage::ZSeniorSettingPage(QWidget* parent) : ZControlUI(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_TranslucentBackground, true);
    ZUI::SetWidgetBackColor(this, Qt::transparent);
    setAutoFillBackground(true);
    setFixedSize(224, 250);
    Build();
}

ZSeniorSettingPage::~ZSeniorSettingPage()
{
    StopFilter();
    // Must run while the page still has its parent, because HostOf walks up the parent chain.
    if (ZContainerUI* host = HostOf(this))
        host->Detach(this);
    // The constructor is public, so a page made outside GetInstance() must leave the shared
    // pointer alone.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void ZSeniorSettingPage::Build()
{
    auto* frame = new ZVBoxUI;
    frame->m_clrBK = QColor::fromRgba(ZColorCfg::dwColor_SettingPageBK);
    frame->m_szRound = ZQX::SIZE{4, 4};
    frame->SetInset(ZQX::RECT{14, 0, 5, 10});
    frame->EnableScroll(false, false);
    ZUI::SetShadowEffect(frame, ZColorCfg::GetColor(QStringLiteral("Shadow")));

    auto* top = new ZHBoxUI;
    top->setFixedHeight(40);
    top->Add(LeftLabel(QString(), U("高级设置"), ZColorCfg::dwColor_Text, 35, 0, 40));
    frame->Add(top);

    m_pBody = new ZVBoxUI;
    m_pBody->EnableScroll(true, false);
    m_pBody->EnableTransmitMousePressEvent(false);
    auto* box = new ZVBoxUI;
    box->m_clrBK = Qt::transparent;
    box->EnableTransmitMousePressEvent(false);
    box->Add(LeftLabel(QString(), U("最大压感的克重"), ZColorCfg::dwColor_Text, 1, 0, 20));
    box->AddSpace(5);
    const QString tip = U("达到最大压感所使用的力度");
    ZLabelUI* text = LeftLabel(QString(), tip, Caption().rgba(), 1, 0, 0);
    text->m_TextOption.setWrapMode(QTextOption::WordWrap);
    // Wrapped at word boundaries into the room it has, in its own font.
    if (const QFont* f = ZFontMng::Font(1)) {
        const QFontMetrics metrics(*f);
        // The text height is rounded up to whole lines, at least one. With a line of 16 and a
        // measured height of 33, (33 + 15) / 16 gives 3 lines, so 48 pixels.
        const int line = std::max(metrics.lineSpacing(), metrics.height());
        const int height = metrics.boundingRect(QRect(0, 0, 210, 10000), Qt::TextWordWrap, text->m_strText).height();
        text->setFixedHeight(line * std::max(1, (height + line - 1) / line));
    }
    box->Add(text);
    box->AddSpace(20);
    auto* slider = new ZSliderUI(ZSliderUI::Horizontal, true);
    slider->setObjectName(kSlider);
    slider->m_nMin = 1;
    slider->m_nMax = 8;
    // Values 1 to 8 have seven steps between them.
    slider->m_nTicks = 7;
    slider->SetLineWidth(1);
    slider->setFixedHeight(14);
    slider->m_szThumb = ZQX::SIZE{12, 12};
    slider->SetThumbImage(new QImage(SkinImage(QStringLiteral("dot_normal.png"))));
    slider->SetThumbImage_Hot(new QImage(SkinImage(QStringLiteral("dot_hot.png"))));
    slider->m_clrBK = QColor::fromRgba(ZColorCfg::dwColor_Text);
    slider->m_clrFore = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    slider->m_clrHotFore = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    slider->m_rcInset = ZQX::RECT{6, 6, 6, 6};
    slider->m_rcBKInset = ZQX::RECT{6, 6, 6, 6};
    slider->SetValue(1, false);
    box->Add(slider);
    auto* ends = new ZHBoxUI;
    ends->setFixedHeight(20);
    ends->SetInset(ZQX::RECT{6, 0, 6, 0});
    ends->Add(LeftLabel(QString(), U("重"), Caption().rgba(), 2, 0, 20));
    ZLabelUI* light = LeftLabel(QString(), U("轻"), Caption().rgba(), 2, 0, 20);
    light->m_TextOption.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ends->Add(light);
    box->Add(ends);
    // Sums the items' heights, so it has to come after the last Add; an item added later would not
    // be counted.
    box->setFixedHeight(box->ItemsTotalHeight());
    m_pBody->Add(box);
    frame->Add(m_pBody);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    layout->addWidget(frame);
}

ZSliderUI* ZSeniorSettingPage::Slider() const { return findChild<ZSliderUI*>(kSlider); }

void ZSeniorSettingPage::StopFilter()
{
    if (m_bFiltering)
        qApp->removeEventFilter(this);
    m_bFiltering = false;
}

void ZSeniorSettingPage::ShowModal()
{
    QWidget* main = IMainWnd::Widget();
    if (!main)
        main = ZUI::GetMainWindow(QStringLiteral("MainWindow"));
    // Measured back from the main window's bottom right corner. For a main window of 1200 x 800
    // and this page of 224 x 250 that is x = 736, y = 420. Without a main window the position
    // stays as it was.
    if (main)
        SetFixedXY(ZQX::POINT{main->width() - width() - 240, main->height() - height() - 130});
    show();
    // A second call while the page is open only moves it and reloads the value.
    if (!m_bFiltering) {
        qApp->installEventFilter(this);
        m_bFiltering = true;
    }
    sUIPenConfig config;
    DevInterface::GetPenConfig(config);
    // Reloaded at each showing, so a value left over from a cancelled run is replaced by the
    // configured one.
    if (ZSliderUI* slider = Slider())
        slider->SetValue(config.MaxPressSensitivity, false);
}

void ZSeniorSettingPage::OnOK()
{
    // First, because SendCmd delivers at once: a press handled during that delivery can't enter
    // OnOK a second time through the filter.
    StopFilter();
    sUIPenConfig config;
    if (ZSliderUI* slider = Slider())
        ZShell::SetMaxPressSensitivity(slider->GetValue(), config);
    sCmdParam none;
    ZCmd::SendCmd(ZMsg::ZDialSettingPage_OK, none);
    hide();
}

void ZSeniorSettingPage::Cancel()
{
    // The slider's value is dropped here, not written.
    StopFilter();
    hide();
    ZCmd::PostCmd(ZMsg::ZDialSettingPage_Cancel);
}

void ZSeniorSettingPage::OnCmd(QString name, sCmdParam&)
{
    // A change of device closes the page without a commit, so a value chosen for one device isn't
    // applied to another.
    if (name == ZMsg::DevConnected || name == ZMsg::DevDisConnected || name == ZMsg::UpDateDevList)
        Cancel();
}

bool ZSeniorSettingPage::eventFilter(QObject* obj, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Qt also passes mouse events through the window object, which isn't a widget; the
    // isWidgetType() test skips that extra delivery. The type test makes the cast below valid.
    if (!m_bFiltering || !obj->isWidgetType() ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseMove))
        return false;
    auto* e = static_cast<QMouseEvent*>(event);
    ZScrollBarUI* bar = m_pBody ? m_pBody->m_pVScrollBar : nullptr;
    if (type == QEvent::MouseButtonPress) {
        const QPoint local = mapFromGlobal(e->globalPos());
        // Tested in global coordinates, since obj can be a widget of another window. Returning
        // false lets the press still reach what was clicked.
        if (!rect().contains(local)) {
            OnOK();
            return false;
        }
        // A press travels up the parent chain; only its first delivery counts.
        QWidget* target = childAt(local);
        // childAt gives the deepest child, or null over the bare page, in which case the page
        // itself is the expected receiver.
        if (obj != (target ? target : this))
            return false;
        ZControlUI* under = ZControlUI::FromObject(target);
        const QString kind = under ? under->GetClass() : QString();
        // The scroll bar, the slider and buttons handle their own presses; a press on another
        // control is passed to the bar as well.
        if (under && bar && kind != QLatin1String("ZScrollBarUI") && kind != QLatin1String("ZSliderUI") &&
            kind != QLatin1String("ZButton"))
            bar->DoMousePressEvent(e);
        return false;
    }
    // No position test here: a drag begun inside is followed, and ended, even when the mouse has
    // left the page.
    if (bar && type == QEvent::MouseButtonRelease)
        bar->DoMouseReleaseEvent(e);
    else if (bar)
        bar->DoMouseMoveEvent(e);
    return false;
}
