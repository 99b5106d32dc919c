/*
 * Builds and runs a frameless popup page that shows the current device's settings and lets the
 * user change them, back them up, restore them or reset them. The page is a single shared object:
 * GetInstance creates and builds it hidden, and ShowModal places it, loads the current device's
 * state and starts watching the application's events. Controls carry object names with a common
 * prefix, and those names serve both to look them up when state is loaded and to choose the action
 * when their signals arrive. Loading flows from DevInterface into the controls, while user changes
 * flow through the three slots to ZShell, DevInterface or a dialog. The page hides on a press
 * outside it and on bus messages about device changes.
 */
#include "pages/device/ZDevSettingPage.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/files/ZDirObj.h"
#include "common/res/ZColorCfg.h"
#include "common/res/ZResLoader.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "common/sys/ZSys.h"
#include "common/text/ZStrCoding.h"
#include "common/text/ZTextConvert.h"
#include "model/DevInterface.h"
#include "model/IMainWnd.h"
#include "model/ZPageParts.h"
#include "model/ZFileDialogs.h"
#include "model/ZShell.h"
#include "pages/device/ZScreenCalibrateDlg.h"
#include "pages/keys/ZKeyPadTypes.h"
#include "platform/PlatformFolders.h"
#include "settings/catalog/IDevCfg.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZFontMng.h"
#include "skin/ZGDI.h"
#include "skin/ZMsgDlg.h"
#include "skin/ZScrollBarUI.h"
#include "skin/ZSliderUI.h"
#include "skin/ZUI.h"

#include <QApplication>
#include <QDate>
#include <QPointer>
#include <QRegularExpression>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

// The one page. GetInstance sets it, Release and the destructor clear it, so a later GetInstance
// builds a fresh page.
ZDevSettingPage* ZDevSettingPage::m_pInstance = nullptr;

namespace {

// Prefix of the object names on this page. Building, lookup and slot dispatch each spell the rest
// of a name as a literal, so renaming a control means changing it in all of those places; a
// mismatch still compiles, and the guarded lookups then skip the control silently.
const QString P = QStringLiteral("ZDevSettingPage_");
QString N(const char* role) { return P + QString::fromLatin1(role); }

const QColor kLine(162, 162, 162);
// Widths the wrapped texts get in their rows: descriptions beside a switch,
// and the backup text across its panel.
constexpr int kDescWidth = 150;
// The page is 293 wide; the layout margins take 10, the frame's left inset 13 and the panel's
// insets 28, which leaves 242. The scroll bar's reserved room also comes out of that, hence the
// smaller figure.
constexpr int kBackupTextWidth = 215;

// Both branches hand back the chosen path, and callers take an empty one to mean that nothing was
// chosen. Saving starts from a suggested name built from the current device and today's date,
// opening from the documents folder.
QString DefaultChooseFile(bool save)
{
    const QString filter = QStringLiteral("*.ek");
    return save ? ZFileDialogs::SaveFile(nullptr,
                                         ZDevSettingPage::SuggestedBackup(DevInterface::GetCurTabletInfo(),
                                                                          QDate::currentDate()),
                                         filter)
                : ZFileDialogs::OpenFile(nullptr, Platform::Folders::Documents(), filter);
}

// Callers on this page pass mask 2 for a plain notice and 3 for a question, and go ahead with a
// question only when the result is 1. The call returns once the dialog is closed.
int DefaultMessage(QWidget* parent, const QString& text, int mask)
{
    ZMsgDlg dlg(parent, mask);
    dlg.m_pTitle->setVisible(false);
    dlg.m_pText->SetText(text);
    if (dlg.m_pBtnOK)
        dlg.m_pBtnOK->SetText(QStringLiteral("确定"));
    // Sizing comes after the texts are set, because the dialog has to fit them.
    dlg.UpdateSize();
    return dlg.DoModal();
}

ZLabelUI* Label(const QString& name, const QString& text, unsigned colour, int font, int height)
{
    ZLabelUI* l = ZLabelUI::Create(name, text, colour, font, 0, height);
    l->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// Height of the translated text wrapped at word boundaries into `width`.
int WrappedHeight(const QString& text, int font, int width)
{
    // The 10000 is only a bound tall enough not to limit the wrapping; the width is what breaks
    // the lines.
    const QFontMetrics metrics(*ZFontMng::Font(font));
    const int line = std::max(metrics.lineSpacing(), metrics.height());
    // Measures the translated text, so the result depends on the current language as well as on
    // the font.
    const int height = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, ZTextConvert::Text(text)).height();
    // Whole lines: a label shorter than two of them shows one, cut.
    return line * std::max(1, (height + line - 1) / line);
}
int TextW(const QString& text, int font)
{
    // Width of the translated text on one line, so a layout chosen from it can differ between
    // languages.
    return ZGDI::GetTextSize(ZTextConvert::Text(text), *ZFontMng::Font(font)).width();
}

ZVBoxUI* InnerBox()
{
    auto* box = new ZVBoxUI;
    box->SetBkColor(ZPageParts::SkinColor("ZDevSettingPage_Panel_BK"));
    box->m_szRound = ZQX::SIZE(5, 5);
    return box;
}

// A panel: its title, 4 pixels, then the inner box.
ZVBoxUI* TitledPanel(const QString& name, const QString& title, ZVBoxUI* inner)
{
    auto* panel = new ZVBoxUI;
    panel->setObjectName(name);
    panel->Add(Label(QString(), title, ZColorCfg::dwColor_Text, 5, 16));
    panel->AddSpace(4);
    panel->Add(inner);
    return panel;
}

// Fixes the box at the height of its present items plus `extra`. It does not follow later changes:
// call it again after adding items or changing their visibility, and fit inner boxes before the
// boxes that hold them.
void FitHeight(ZVBoxUI* box, int extra = 0) { box->setFixedHeight(box->ItemsTotalHeight() + extra); }

// Title, optional description and a switch on the right.
ZHBoxUI* SettingRow(const QString& switchName, const QString& title, const QString& desc, QObject* receiver)
{
    // Builds the row from a stretching text column and a fixed-size switch. The switch's name is
    // what OnSelectChanged tests, so it has to be one of the names handled there.
    auto* row = new ZHBoxUI;
    auto* text = new ZVBoxUI;
    text->AddStretch();
    text->Add(Label(QString(), title, ZColorCfg::dwColor_Text, 5, 20));
    int descH = 0;
    if (!desc.isEmpty()) {
        descH = WrappedHeight(desc, 2, kDescWidth);
        text->AddSpace(4);
        ZLabelUI* d = Label(QString(), desc, ZColorCfg::dwColor_TipText, 2, descH);
        d->m_TextOption.setWrapMode(QTextOption::WordWrap);
        text->Add(d);
    }
    text->AddStretch();
    // A bare title takes 20; with a description it is 20 for the title, 4 for the gap and the
    // wrapped height, so a 30 pixel description gives 54.
    const int h = desc.isEmpty() ? 20 : 24 + descH;
    row->setFixedHeight(h);
    row->Add(text);
    row->AddSpace(10);
    ZOptionUI* sw = ZOptionUI::Create(switchName, QString(), QColor(), 2, 38, 19, QString());
    sw->SetNormalImage(ZResLoader::GetImg(QStringLiteral("check_normal.png")), QString());
    sw->SetSelectedImage(ZResLoader::GetImg(QStringLiteral("check_selected.png")), QString());
    sw->SetHotImage(ZResLoader::GetImg(QStringLiteral("check_hot.png")), QString());
    sw->SetSelectedHotImage(ZResLoader::GetImg(QStringLiteral("check_selectedhot.png")), QString());
    // Centres the switch by hand: in a row 54 high the top margin is (54 - 20) / 2 = 17.
    sw->m_rcMargin.top = (h - 20) / 2;
    // A string-based connection is checked only at run time, so the receiver must declare a slot
    // with exactly this signature. The same holds for the connections made in PopupButton and
    // Slider.
    QObject::connect(sw, SIGNAL(SelectChanged(ZOptionUI*)), receiver, SLOT(OnSelectChanged(ZOptionUI*)));
    row->Add(sw);
    return row;
}

ZButton* PopupButton(const QString& name, const QString& text, int width, QObject* receiver)
{
    ZButton* b = ZButton::Create(name, text, ZColorCfg::dwColor_Text, 2, width, 26);
    b->SetBkColor(ZPageParts::SkinColor("ZDevSettingPage_Btn_BK"));
    b->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    b->m_clrBorder = ZPageParts::SkinColor("ZDevSettingPage_Btn_BD");
    b->m_szRound = ZQX::SIZE(13, 13);
    b->m_clrHotText = b->m_clrHotBorder = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    QObject::connect(b, SIGNAL(Clicked(ZButton*)), receiver, SLOT(OnClicked(ZButton*)));
    return b;
}

// Makes a slider that reports to the receiver's OnValueChanged under its object name. The tick
// count passed for the stepped sliders equals max - min, one tick for each step.
ZSliderUI* Slider(const QString& name, bool round, int min, int max, int ticks, QObject* receiver)
{
    auto* s = new ZSliderUI(ZSliderUI::Horizontal, round);
    s->setObjectName(name);
    s->m_nMin = min;
    s->m_nMax = max;
    s->m_nTicks = ticks;
    s->setFixedHeight(14);
    s->m_szThumb = ZQX::SIZE(12, 12);
    // A thin track in the skin's slider colour, under the thumb.
    s->SetBkColor(QColor::fromRgba(ZColorCfg::dwColor_SliderBK));
    // Insets of 6 above and below leave a track 2 pixels high in the slider's 14.
    s->m_rcBKInset = ZQX::RECT(10, 6, 10, 6);
    s->SetThumbImage(ZResLoader::GetImgP(QStringLiteral("dot_normal.png")));
    s->SetThumbImage_Hot(ZResLoader::GetImgP(QStringLiteral("dot_hot.png")));
    s->m_rcInset = ZQX::RECT(8, 6, 8, 6);
    s->m_clrFore = s->m_clrHotFore = QColor::fromRgba(ZColorCfg::dwColor_Pellan);
    QObject::connect(s, SIGNAL(ValueChanged(ZSliderUI*, int)), receiver, SLOT(OnValueChanged(ZSliderUI*, int)));
    return s;
}

} // namespace

// The page's file prompts and message boxes go through these two pointers, which start out at the
// default dialogs above. A replacement must keep the same meaning: an empty path for no choice,
// and 1 for a confirmed question.
ZDevSettingPage::ChooseFileFunc ZDevSettingPage::s_ChooseFile = &DefaultChooseFile;
ZDevSettingPage::MessageFunc ZDevSettingPage::s_Message = &DefaultMessage;

// Creates the page on first use. Build runs after the pointer is set, so the shared instance
// already exists while the controls are being made.
ZDevSettingPage* ZDevSettingPage::GetInstance()
{
    if (!m_pInstance) {
        m_pInstance = new ZDevSettingPage;
        m_pInstance->Build();
    }
    return m_pInstance;
}

void ZDevSettingPage::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

ZDevSettingPage::ZDevSettingPage() : ZControlUI(nullptr) {}

// The application must still exist when the page is deleted, since the filter is taken off qApp
// here; removing one that is not installed does no harm. Clearing the pointer also covers a
// deletion that did not go through Release.
ZDevSettingPage::~ZDevSettingPage()
{
    qApp->removeEventFilter(this);
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

// ---- building ----

void ZDevSettingPage::Build()
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, Qt::transparent);
    setPalette(pal);
    setAutoFillBackground(true);
    // ShowModal works out the position from this size, and kDescWidth and kBackupTextWidth are
    // chosen to suit its width.
    setFixedSize(293, 565);

    auto* layout = new QVBoxLayout(this);
    // The margin leaves room around the frame for its shadow to be painted inside the window.
    layout->setContentsMargins(5, 5, 5, 5);
    auto* frame = new ZVBoxUI;
    frame->SetNormalImage(ZResLoader::GetImg(QStringLiteral("dev_setting_bg.png")), QString());
    frame->m_szRound = ZQX::SIZE(5, 5);
    frame->SetInset(ZQX::RECT(13, 0, 0, 18));
    ZUI::SetShadowEffect(frame, ZColorCfg::GetColor(QStringLiteral("Shadow")));
    layout->addWidget(frame);

    ZLabelUI* title = Label(QString(), QStringLiteral("设备设置"), ZColorCfg::dwColor_Text, 5, 52);
    title->m_rcTextInset = ZQX::RECT(8, 21, 17, 0);
    frame->Add(title);

    // The panels go into a scrolling body below the fixed title, since their total height varies
    // with the device and the language and may exceed the page.
    m_pBody = new ZVBoxUI;
    m_pBody->EnableScroll(true, false);
    frame->Add(m_pBody);
    if (ZScrollBarUI* bar = m_pBody->GetScrollBar()) {
        bar->m_clrThumb = ZScrollBarUI::AccentThumb();
        bar->m_szThumbRound = ZQX::SIZE(5, 5);
        // The bar's room stays when the list shows whole: the cards keep
        // off the frame's right border either way.
        bar->m_bKeepSpace = true;
    }
    m_pBody->Add(BuildVersionPanel());
    m_pBody->AddSpace(20);
    m_pBody->Add(BuildPressurePanel());
    m_pBody->AddSpace(20);
    m_pBody->Add(BuildBackupPanel());
    m_pBody->AddSpace(20);
    m_pBody->Add(BuildPreferencePanel());
    m_pBody->AddSpace(13);
    // Stays hidden until ShowModal has loaded a device; up to then the product and version labels
    // are empty.
    hide();
}

// Creates the device panel with empty labels, which LoadCurDevInfo fills on each opening. The box
// and its button group are kept as members because both are refitted there.
ZVBoxUI* ZDevSettingPage::BuildVersionPanel()
{
    m_pVersion = InnerBox();
    m_pVersion->SetInset(ZQX::RECT(0, 5, 0, 5));
    ZLabelUI* product = Label(N("ZLableUI_ProductName"), QString(), ZColorCfg::dwColor_Text, 5, 37);
    product->m_rcTextInset.left = 14;
    m_pVersion->Add(product);
    m_pVersion->AddHLine(kLine.rgb(), 5, 5, 1);
    ZLabelUI* ver = Label(N("ZLableUI_DevVer"), QString(), ZColorCfg::dwColor_TipText, 4, 30);
    ver->m_rcTextInset.left = 14;
    m_pVersion->Add(ver);
    // The two display buttons share a box of their own, so that both disappear together for a
    // device without a screen.
    m_pDisplayBtns = new ZVBoxUI;
    m_pDisplayBtns->SetInset(ZQX::RECT(14, 0, 14, 0));
    m_pDisplayBtns->Add(PopupButton(N("ZButtonUI_Calibration"), QStringLiteral("光标校准"), 0, this));
    m_pDisplayBtns->AddSpace(10);
    m_pDisplayBtns->Add(PopupButton(N("ZButtonUI_OSD"), QStringLiteral("显示设置"), 0, this));
    m_pDisplayBtns->AddSpace(10);
    FitHeight(m_pDisplayBtns);
    m_pVersion->Add(m_pDisplayBtns);
    FitHeight(m_pVersion);
    return m_pVersion;
}

ZVBoxUI* ZDevSettingPage::BuildPressurePanel()
{
    ZVBoxUI* inner = InnerBox();
    inner->SetInset(ZQX::RECT(0, 14, 0, 14));
    ZHBoxUI* tilt = SettingRow(N("ZOptionUI_EnableDipAngle"), QStringLiteral("倾角"),
                               QStringLiteral("启用或关闭倾角功能"), this);
    tilt->SetInset(ZQX::RECT(14, 0, 14, 0));
    inner->Add(tilt);
    inner->AddSpace(14);
    inner->AddHLine(kLine.rgb(), 5, 5, 1);
    inner->AddSpace(14);
    ZHBoxUI* pressure = SettingRow(N("ZOptionUI_EnablePressure"), QStringLiteral("压力"),
                                   QStringLiteral("启用或关闭压力感应"), this);
    pressure->SetInset(ZQX::RECT(14, 0, 14, 0));
    inner->Add(pressure);
    // The inner box is fitted before the titled panel, whose own height is taken from it.
    FitHeight(inner, 16);
    ZVBoxUI* panel = TitledPanel(N("ZBoxUI_Pressure"), QStringLiteral("压力设置"), inner);
    FitHeight(panel);
    return panel;
}

// Wraps the description to the panel width first, then picks the button arrangement from the
// measured translated texts, so that longer languages do not cut the captions.
ZVBoxUI* ZDevSettingPage::BuildBackupPanel()
{
    ZVBoxUI* inner = InnerBox();
    inner->SetInset(ZQX::RECT(14, 14, 14, 14));
    inner->Add(Label(QString(), QStringLiteral("本地备份"), ZColorCfg::dwColor_Text, 5, 20));
    inner->AddSpace(5);
    const QString text = QStringLiteral("将当前设备的设置备份至本地 ， 备份内容包含快捷键、应用、笔压设置");
    const int textH = WrappedHeight(text, 2, kBackupTextWidth);
    ZLabelUI* desc = Label(QString(), text, ZColorCfg::dwColor_TipText, 2, textH);
    desc->m_TextOption.setWrapMode(QTextOption::WordWrap);
    inner->Add(desc);
    inner->AddSpace(12);
    // Side by side when the three texts fit the panel, else one under the other.
    const QString names[] = {N("ZButtonUI_LoadBackups"), N("ZButtonUI_ExportBackups"), N("ZButtonUI_RestoreDefault")};
    const QString texts[] = {QStringLiteral("导入备份"), QStringLiteral("导出备份"), QStringLiteral("默认配置")};
    // Starts with the two gaps of 4, then adds 20 of padding per caption. Three captions of 48
    // need 8 + 3 * 68 = 212 and fit 215; three of 50 need 218 and are stacked.
    int needed = 8;
    for (const QString& t : texts)
        needed += TextW(t, 2) + 20;
    if (needed <= kBackupTextWidth) {
        auto* buttons = new ZHBoxUI;
        buttons->setFixedHeight(26);
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                buttons->AddSpace(4);
            buttons->Add(PopupButton(names[i], texts[i], 0, this));
        }
        inner->Add(buttons);
    } else {
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                inner->AddSpace(6);
            inner->Add(PopupButton(names[i], texts[i], 0, this));
        }
    }
    FitHeight(inner);
    ZVBoxUI* panel = TitledPanel(QString(), QStringLiteral("备份"), inner);
    FitHeight(panel);
    return panel;
}

// Wraps a slider with its title and a right-aligned value label. `initial` only stands until the
// label is next set, and `boxName` lets UpdataUIStatus hide the whole item for devices that lack
// the feature.
ZControlUI* ZDevSettingPage::SliderItem(const QString& boxName, const QString& title, const QString& valueName,
                                        const QString& initial, ZSliderUI* slider)
{
    auto* box = new ZVBoxUI;
    box->setObjectName(boxName);
    // Spacing, title row, gap and slider take 14 + 20 + 10 + 14 = 58, and the stretch pushes the
    // closing line to the bottom of the remaining 10.
    box->setFixedHeight(68);
    box->AddSpace(14);
    auto* row = new ZHBoxUI;
    row->setFixedHeight(20);
    row->SetInset(ZQX::RECT(14, 0, 14, 0));
    row->Add(Label(QString(), title, ZColorCfg::dwColor_Text, 5, 20));
    ZLabelUI* value = ZLabelUI::Create(valueName, initial, ZColorCfg::dwColor_Text, 5, 60, 20);
    value->m_TextOption.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->Add(value);
    box->Add(row);
    box->AddSpace(10);
    slider->m_rcMargin = ZQX::RECT(14, 0, 14, 0);
    box->Add(slider);
    box->AddStretch();
    box->AddHLine(ZColorCfg::dwColor_HLine, 0, 0, 1);
    return box;
}

// Puts each preference in a named box of its own, because UpdataUIStatus shows or hides them one
// by one by what the device supports. The body is named as well, since it is refitted after that.
ZVBoxUI* ZDevSettingPage::BuildPreferencePanel()
{
    auto* body = InnerBox();
    body->setObjectName(N("ZBoxUI_PreferenceBody"));
    body->SetInset(ZQX::RECT(0, 0, 0, 14));

    auto* keyView = new ZVBoxUI;
    keyView->setObjectName(N("ZBoxUI_Preference_EnablePressKeyView"));
    keyView->AddSpace(14);
    ZHBoxUI* kvRow = SettingRow(N("ZOptionUI_EnablePressKeyView"), QStringLiteral("启用Press Key View"),
                                QStringLiteral("启用或关闭按键实时显示浮窗，该设置不区分应用"), this);
    kvRow->SetInset(ZQX::RECT(14, 0, 14, 0));
    keyView->Add(kvRow);
    keyView->AddSpace(14);
    keyView->AddHLine(ZColorCfg::dwColor_HLine, 14, 0, 1);
    // Keeps at least 52 even when the description wraps to few lines in the current language.
    keyView->setFixedHeight(std::max(52, keyView->ItemsTotalHeight()));
    body->Add(keyView);

    ZSliderUI* lcd = Slider(N("ZSliderUI_LCDBrightness"), true, 1, 5, 4, this);
    lcd->m_clrHotFore = QColor(0, 118, 132);
    body->Add(SliderItem(N("ZBoxUI_Preference_LCD"), QStringLiteral("LED亮度"), N("ZLableUI_LCDBrightness"),
                         QStringLiteral("1"), lcd));

    // The slider holds a step from 0 to 5, not a duration; ZPageParts::DormantText turns the step
    // into the label's text.
    ZSliderUI* dormant = Slider(N("ZSliderUI_DormantTime"), true, 0, 5, 5, this);
    dormant->m_clrDisabledBK = QColor(192, 192, 192);
    body->Add(SliderItem(N("ZBoxUI_Preference_Dormant"), QStringLiteral("休眠时间"), N("ZLableUI_DormantTime"),
                         QStringLiteral("1hr"), dormant));

    auto* mouse = new ZVBoxUI;
    mouse->setObjectName(N("ZBoxUI_Preference_MouseModal"));
    mouse->SetInset(ZQX::RECT(14, 0, 14, 0));
    mouse->AddSpace(14);
    mouse->Add(SettingRow(N("ZOptionUI_MouseModal"), QStringLiteral("鼠标模式"),
                          QStringLiteral("启用或关闭鼠标模式，该设置将应用于所有应用"), this));
    mouse->AddSpace(6);
    // The value above the slider, at the right as the other sliders show
    // theirs; the scale's two ends under its ends, nothing between them.
    auto* valueRow = new ZHBoxUI;
    valueRow->setFixedHeight(20);
    valueRow->AddStretch();
    ZLabelUI* value = ZLabelUI::Create(N("ZLableUI_MouseSensibility"), QString(), ZColorCfg::dwColor_Text, 5, 60, 20);
    value->m_TextOption.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    valueRow->Add(value);
    mouse->Add(valueRow);
    mouse->AddSpace(4);
    // A scale from 0 to 100 for a stored speed that is a fraction: UpdataUIStatus multiplies when
    // loading and OnValueChanged divides when saving, so both follow the range set here.
    ZSliderUI* speed = Slider(N("ZSliderUI_MouseSensibility"), false, 0, 100, 1, this);
    speed->m_clrDisabledBK = QColor(192, 192, 192);
    mouse->Add(speed);
    auto* scale = new ZHBoxUI;
    scale->setFixedHeight(16);
    scale->SetInset(ZQX::RECT(8, 0, 10, 0));
    ZLabelUI* low = Label(N("ZLableUI_MouseSensibilityLow"), QStringLiteral("低灵敏度"), ZColorCfg::dwColor_Text, 2, 16);
    // Sized to the translated caption plus 2, so the stretch between the two captions keeps them
    // at the ends of the scale.
    low->setFixedWidth(TextW(QStringLiteral("低灵敏度"), 2) + 2);
    scale->Add(low);
    scale->AddStretch();
    ZLabelUI* high = Label(N("ZLableUI_MouseSensibilityHigh"), QStringLiteral("高灵敏度"), ZColorCfg::dwColor_Text, 2, 16);
    high->setFixedWidth(TextW(QStringLiteral("高灵敏度"), 2) + 2);
    high->m_TextOption.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    scale->Add(high);
    mouse->Add(scale);
    FitHeight(mouse);
    body->Add(mouse);
    FitHeight(body);

    ZVBoxUI* panel = TitledPanel(N("ZBoxUI_Preference"), QStringLiteral("偏好"), body);
    FitHeight(panel);
    return panel;
}

// ---- opening ----

void ZDevSettingPage::ShowModal()
{
    // Despite its name this returns as soon as the page is shown; closing is left to the event
    // filter, OnCmd or the calibration button. Without a main window the parent serves as host,
    // and with neither the position stays as it was.
    QWidget* host = IMainWnd::Widget() ? IMainWnd::Widget() : parentWidget();
    if (host)
        SetFixedXY(ZQX::POINT(host->width() - width() - 12, (host->height() - height()) / 2 - 42));
    // Loaded before show, so that the previous device's values do not appear first.
    LoadCurDevInfo();
    show();
    raise();
    // The result is not used here; a DormantTime message reaching OnCmd is what updates the slider
    // while the page is open.
    DevInterface::GetDormantTime();
    // Set on the application because the page must also notice presses that land on other widgets.
    // Qt does not add the same filter twice, so opening an already open page is harmless.
    qApp->installEventFilter(this);
}

// Returns what follows the first underscore: "AB_C1" gives "C1" and "A_B_C" gives "B_C". A code
// without an underscore comes back whole.
QString ZDevSettingPage::DevCode(const QString& rdCode)
{
    const int i = rdCode.indexOf(QLatin1Char('_'));
    return i < 0 ? rdCode : rdCode.mid(i + 1);
}

// Refreshes the version panel for the current device, then leaves the remaining panels to
// UpdataUIStatus.
void ZDevSettingPage::LoadCurDevInfo()
{
    const sTabletInfo info = DevInterface::GetCurTabletInfo();
    SetLabel(N("ZLableUI_ProductName"), info.GetProductName());
    const QString ver = ZTextConvert::Labelled(QStringLiteral("固件版本："), DevCode(info.sRDCodeOrg) + "_" + info.sDevVer);
    SetLabel(N("ZLableUI_DevVer"), ver);
    // The tooltip repeats the full text, which may be too long for the label.
    if (auto* l = Find<ZLabelUI>(N("ZLableUI_DevVer")))
        l->setToolTip(ver);
    // Calibration goes with a built-in screen, while the display settings button needs the OSD
    // feature as well. The button box is refitted before the panel around it, because the panel's
    // height includes it.
    if (info.Has(sTabletInfo::bMonitor)) {
        m_pDisplayBtns->setVisible(true);
        if (auto* osd = Find<ZButton>(N("ZButtonUI_OSD")))
            osd->setVisible(info.Has(sTabletInfo::bOSD));
        FitHeight(m_pDisplayBtns);
    } else {
        m_pDisplayBtns->setVisible(false);
    }
    FitHeight(m_pVersion);
    UpdataUIStatus();
}

// Copies the stored pen and tablet settings into the controls, then shows only what the device
// supports and refits the boxes. It can also write: features the device lacks are switched off in
// the stored settings at the end.
void ZDevSettingPage::UpdataUIStatus()
{
    sUIPenConfig pen;
    DevInterface::GetPenConfig(pen);
    sUITabletConfig tablet;
    DevInterface::GetTabletConfig(tablet);
    ZOptionUI::SafeSelected(this, N("ZOptionUI_EnableDipAngle"), pen.IsEnable(sUIPenConfig::PenOpt_Tilt), false);
    ZOptionUI::SafeSelected(this, N("ZOptionUI_EnablePressure"), pen.IsEnable(sUIPenConfig::PenOpt_Pressure), false);
    ZOptionUI::SafeSelected(this, N("ZOptionUI_EnablePressKeyView"), tablet.IsEnable(sUITabletConfig::TabOpt_KeyView),
                            false);
    const bool mouseMode = pen.IsEnable(sUIPenConfig::PenOpt_MouseMode);
    ZOptionUI::SafeSelected(this, N("ZOptionUI_MouseModal"), mouseMode, false);

    if (auto* speed = Find<ZSliderUI>(N("ZSliderUI_MouseSensibility"))) {
        // Turns the stored fraction into a slider position: 0.5 on the 0 to 100 scale gives 50.
        // The cast drops decimals, and the label below reads the slider back so that the two
        // agree.
        const int v = static_cast<int>((speed->m_nMax - speed->m_nMin) * pen.MouseSpeed + speed->m_nMin);
        speed->SetValue(v, false);
        // The speed matters only in mouse mode, so the slider follows that switch here and again
        // in OnSelectChanged.
        speed->setEnabled(mouseMode);
        SetLabel(N("ZLableUI_MouseSensibility"), ZStrCoding::LongToStr(speed->GetValue()));
    }

    const sTabletInfo info = DevInterface::GetCurTabletInfo();
    sDevCfg_ForClient caps;
    IDevCfg::GetDevCfgInfo(info.sDevType, caps);
    const std::pair<const char*, bool> items[] = {{"ZBoxUI_Preference_EnablePressKeyView", caps.EnablePressKeyView},
                                                  {"ZBoxUI_Preference_LCD", caps.LCD},
                                                  {"ZBoxUI_Preference_Dormant", caps.Dormant},
                                                  {"ZBoxUI_Preference_MouseModal", caps.mouseModel}};
    for (const auto& it : items)
        if (auto* w = Find<QWidget>(N(it.first)))
            w->setVisible(it.second);
    // Its label is not set here as the dormant one is; the brightness text changes only in
    // OnValueChanged.
    if (caps.LCD)
        ZSliderUI::SafeSetValue(this, N("ZSliderUI_LCDBrightness"), tablet.GetBrightness(), true);
    if (caps.Dormant) {
        // The label follows the stored value too, not the last device's.
        ZSliderUI::SafeSetValue(this, N("ZSliderUI_DormantTime"), tablet.GetDormantTime(), false);
        SetLabel(N("ZLableUI_DormantTime"), ZPageParts::DormantText(tablet.GetDormantTime()));
    }

    // Key pads have no pen, so tilt and pressure are not offered for them.
    if (auto* pressure = Find<QWidget>(N("ZBoxUI_Pressure")))
        pressure->setVisible(!ZKeyPadTypes::IsKeyPad(info.sDevType));

    auto* body = Find<ZVBoxUI>(N("ZBoxUI_PreferenceBody"));
    auto* panel = Find<ZVBoxUI>(N("ZBoxUI_Preference"));
    if (body && panel) {
        // Fitted after the items were shown or hidden and before the panel, which takes its height
        // from this body.
        FitHeight(body);
        // With nearly nothing left in the body, the panel is hidden along with its title instead
        // of standing over an empty box.
        panel->setVisible(body->ItemsTotalHeight() >= 30);
        if (panel->IsInnerVisible())
            FitHeight(panel);
    }

    // With the switch hidden the user could not turn these modes off, so a value left in the
    // settings is cleared here. The controls above were filled from the values before this.
    if (!caps.mouseModel) {
        pen.Enable(sUIPenConfig::PenOpt_MouseMode, false);
        pen.Enable(sUIPenConfig::PenOpt_GameMode, false);
        DevInterface::ModifyPenCfg(pen);
    }
    if (!caps.EnablePressKeyView) {
        tablet.Enable(sUITabletConfig::TabOpt_KeyView, false);
        DevInterface::UsingConfig(tablet, true);
    }
    // Laid out again once the visibility and heights are final, then returned to the top, so each
    // opening starts at the version panel.
    m_pBody->Relayout();
    m_pBody->VScrollTo(0);
}

// ---- controls ----

void ZDevSettingPage::SetLabel(const QString& name, const QString& text)
{
    if (auto* l = Find<ZLabelUI>(name))
        l->SetText(text);
}


// Picks the action by the switch's object name; an unknown name does nothing. The
// default-constructed config objects are arguments the ZShell calls need, and are not read
// afterwards.
void ZDevSettingPage::OnSelectChanged(ZOptionUI* option)
{
    const QString name = option->objectName();
    const bool on = option->IsSelected();
    sUIPenConfig pen;
    if (name == N("ZOptionUI_EnableDipAngle")) {
        ZShell::EnableDipAngle(on, pen);
    } else if (name == N("ZOptionUI_EnablePressure")) {
        ZShell::EnablePressure(on, pen);
    } else if (name == N("ZOptionUI_EnablePressKeyView")) {
        sUITabletConfig tablet;
        ZShell::EnablePressKeyView(on, tablet);
    } else if (name == N("ZOptionUI_MouseModal")) {
        ZShell::UsingMouseModel(on, pen);
        if (auto* speed = Find<ZSliderUI>(N("ZSliderUI_MouseSensibility")))
            speed->setEnabled(on);
    }
}

void ZDevSettingPage::OnValueChanged(ZSliderUI* slider, int v)
{
    const QString name = slider->objectName();
    // While the thumb is dragged only the label follows; the setting is passed on for a change
    // reported with dragging off. This keeps every intermediate step of a drag from being sent.
    const bool committed = !slider->m_bDragging;
    if (name == N("ZSliderUI_MouseSensibility")) {
        if (committed) {
            const int span = slider->m_nMax - slider->m_nMin;
            sUIPenConfig pen;
            // The inverse of the scaling in UpdataUIStatus: 50 on the 0 to 100 scale gives 0.5.
            // The span is replaced by 1 when below 2, so an empty range cannot divide by zero.
            ZShell::SetMouseSpeed(float(v - slider->m_nMin) / float(span < 2 ? 1 : span), pen);
        }
        SetLabel(N("ZLableUI_MouseSensibility"), ZStrCoding::LongToStr(v));
    } else if (name == N("ZSliderUI_LCDBrightness")) {
        SetLabel(N("ZLableUI_LCDBrightness"), ZStrCoding::LongToStr(v));
        if (committed)
            ZShell::SetBrightness(v);
    } else if (name == N("ZSliderUI_DormantTime")) {
        SetLabel(N("ZLableUI_DormantTime"), ZPageParts::DormantText(v));
        if (committed)
            ZShell::SetDormantTime(v);
    }
}

// Picks the action by the button's object name. The backup actions are separate methods because
// each asks the user and checks the device again.
void ZDevSettingPage::OnClicked(ZButton* button)
{
    const QString name = button->objectName();
    if (name == N("ZButtonUI_Calibration")) {
        // The page leaves the screen first, so it does not cover the calibration targets.
        hide();
        const ZQX::RECT r = ZShell::GetScreenCalibrateRect();
        // The source rectangle's right and bottom lie just outside it, while a QRect built from
        // two points includes its last one. A right edge of 1920 from a left of 0 thus becomes
        // 1919, which keeps the width at 1920.
        ZScreenCalibrateDlg::GetInstance()->ShowModal(nullptr, QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)),
                                                      DevInterface::GetCurTabletInfo().UUID);
    } else if (name == N("ZButtonUI_OSD")) {
        // The display settings are a separate program, so the brand and language travel to it as
        // JSON on the command line, converted to UTF-8 for the JSON library and back.
        Json::Value v(Json::objectValue);
        v["BrandName"] = ZStrCoding::QStringToUTF8(AppConfig::GetBrandName());
        v["LangName"] = ZStrCoding::QStringToUTF8(ZTextConvert::GetCurLangName());
        const QString text = ZStrCoding::Utf8ToQString(Json::StyledWriter().write(v));
        ZSys::OpenApp(ZGlobal::GetResPath() + "/Lumivex.exe", ZStrCoding::JsonToCmdLineJson(text));
    } else if (name == N("ZButtonUI_ExportBackups")) {
        ExportBackup();
    } else if (name == N("ZButtonUI_LoadBackups")) {
        ImportBackup();
    } else if (name == N("ZButtonUI_RestoreDefault")) {
        RestoreDefault();
    }
}

// ---- backup ----

int ZDevSettingPage::Message(const QString& text, int mask) { return s_Message(this, text, mask); }

// Makes sure the path ends in the backup extension: "a" becomes "a.ek", "a.EK" stays as it is, and
// "a.zip" loses its last three characters and becomes "a.ek", the dot being kept.
QString ZDevSettingPage::BackupPath(QString chosen)
{
    const QString ext = ZDirObj::GetFileType(chosen);
    if (ext.isEmpty())
        return chosen + ".ek";
    if (ext.compare(QLatin1String("ek"), Qt::CaseInsensitive) == 0)
        return chosen;
    return chosen.left(chosen.length() - ext.length()) + "ek";
}

// Meant to be called after the user has answered a dialog, since the device may have been
// unplugged meanwhile. It tells the user itself, so callers just return on false.
bool ZDevSettingPage::StillConnected(const sTabletInfo& device)
{
    if (DevInterface::IsConnected(device.UUID))
        return true;
    Message(QStringLiteral("设备已断开，未做任何更改"), 2);
    return false;
}

QString ZDevSettingPage::SuggestedBackup(const sTabletInfo& device, const QDate& day)
{
    QString name = device.GetProductName().trimmed();
    // No folder separators nor characters other systems refuse in a name.
    static const QRegularExpression refused(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    // A product name "A/B" becomes "A-B", so the slash does not turn into a folder level.
    name.replace(refused, QStringLiteral("-"));
    // Only a name that is empty after trimming gets here, because refused characters are replaced
    // and not removed.
    if (name.isEmpty())
        name = QStringLiteral("Pellan");
    return Platform::Folders::Documents() + "/" + name + " " + day.toString(Qt::ISODate) + ".ek";
}

// Each action works on the device it was started for: another device may
// have become current while the user answered.
void ZDevSettingPage::ExportBackup()
{
    const sTabletInfo device = DevInterface::GetCurTabletInfo();
    const QString chosen = s_ChooseFile(true).trimmed();
    // A cancelled dialog ends quietly, before the connection check could show its message.
    if (chosen.isEmpty() || !StillConnected(device))
        return;
    // Written off this thread, as the import is read; told once it landed.
    QPointer<ZDevSettingPage> self(this);
    // The settings are addressed by device type, while the connection check uses the UUID of the
    // individual device. The callback holds a QPointer because the page may be deleted before the
    // write ends.
    DevInterface::ConfigSaveAs(device.sDevType, BackupPath(chosen), [self](bool saved) {
        if (self)
            self->Message(saved ? QStringLiteral("导出成功") : QStringLiteral("导出失败"), 2);
    });
}

void ZDevSettingPage::ImportBackup()
{
    const sTabletInfo device = DevInterface::GetCurTabletInfo();
    const QString chosen = s_ChooseFile(false).trimmed();
    if (chosen.isEmpty())
        return;
    // The order matters: the question comes first, and the connection is checked only after a yes,
    // right before the settings are overwritten. The chosen path is used as it is, without the
    // extension handling of the export.
    if (Message(QStringLiteral("确定要导入配置文件？此设备的所有当前设置将被覆盖"), 3) != 1 || !StillConnected(device))
        return;
    // The files are read and written off this thread; told once they landed.
    QPointer<ZDevSettingPage> self(this);
    DevInterface::LoadConfig(device.sDevType, chosen, [self](bool loaded) {
        if (!self)
            return;
        // Posted ahead of the message, which returns only once the user closes it, so the
        // announcement does not wait for that.
        if (loaded)
            ZCmd::PostCmd(ZMsg::DevConfigChanged, sCmdParam(), false);
        self->Message(loaded ? QStringLiteral("导入成功") : QStringLiteral("导入失败"), 2);
    });
}

// Asks first, checks the connection, then resets within this call, so the outcome is known at once
// and no callback is needed. Nothing is posted on the bus when the reset fails.
void ZDevSettingPage::RestoreDefault()
{
    const sTabletInfo device = DevInterface::GetCurTabletInfo();
    if (Message(QStringLiteral("是否恢复默认配置？（注：此项操作会更改您当前的配置信息）"), 3) != 1 || !StillConnected(device))
        return;
    if (DevInterface::ResetDevEKeyCfg(device.sDevType)) {
        ZCmd::PostCmd(ZMsg::DevConfigChanged, sCmdParam(), false);
        DevInterface::QueryKeyGroupIndex();
        Json::Value v(Json::objectValue);
        // The reset message carries the type of the device the action was started for, which need
        // not be the current one by now.
        v["RDCode"] = ZStrCoding::QStringToUTF8(device.sDevType);
        ZCmd::PostCmd(ZMsg::ResetToDefaultConfig, sCmdParam(0, 0, v), false);
        Message(QStringLiteral("恢复默认设置成功"), 2);
    } else {
        Message(QStringLiteral("恢复默认设置失败"), 2);
    }
}

// ---- bus and events ----

void ZDevSettingPage::OnCmd(QString name, sCmdParam& param)
{
    // What is shown belongs to the device that was current at opening, so the page closes instead
    // of refreshing; the next ShowModal loads anew.
    if (name == ZMsg::DevConnected || name == ZMsg::DevDisConnected || name == ZMsg::UpDateDevList) {
        hide();
    } else if (name == ZMsg::DormantTime) {
        // Slider and label are set together, so the text matches the reported value without
        // relying on the slider's signal.
        const int v = ZJson::Int(param.vParam, "DormantTime");
        ZSliderUI::SafeSetValue(this, N("ZSliderUI_DormantTime"), v, false);
        SetLabel(N("ZLableUI_DormantTime"), ZPageParts::DormantText(v));
    }
}

// Runs for the whole application's events while installed. It closes the page on a press outside
// and lets the list be dragged by its surface; in either case the event is passed on to the base
// class instead of being swallowed here.
bool ZDevSettingPage::eventFilter(QObject* obj, QEvent* e)
{
    ZScrollBarUI* bar = m_pBody ? m_pBody->GetScrollBar() : nullptr;
    if (e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        // The event may belong to any widget, so its own coordinates mean nothing here; the global
        // position is mapped into the page instead.
        const QPoint local = mapFromGlobal(me->globalPos());
        if (!rect().contains(local)) {
            qApp->removeEventFilter(this);
            hide();
        } else if (bar) {
            ZControlUI* under = ZControlUI::FromObject(childAt(local));
            const QString cls = under ? under->GetClass() : QString();
            // A press on the cards is handed to the scroll bar as if made on it. The bar, sliders
            // and buttons are left out, because they answer presses themselves and would otherwise
            // scroll the list too.
            if (under && cls != QLatin1String("ZScrollBarUI") && cls != QLatin1String("ZSliderUI")
                && cls != QLatin1String("ZButton"))
                bar->DoMousePressEvent(me);
        }
    } else if (bar && e->type() == QEvent::MouseButtonRelease) {
        // Moves and releases are forwarded without a position test, so a drag that leaves the page
        // still goes on and comes to an end.
        bar->DoMouseReleaseEvent(static_cast<QMouseEvent*>(e));
    } else if (bar && e->type() == QEvent::MouseMove) {
        bar->DoMouseMoveEvent(static_cast<QMouseEvent*>(e));
    }
    return ZControlUI::eventFilter(obj, e);
}
