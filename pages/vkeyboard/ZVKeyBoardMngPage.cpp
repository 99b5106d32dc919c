/*
 * Builds the page in its constructor and afterwards keeps it in step with the keyboard store.
 * UpdateUIStatus rebuilds the list from the store; the entry selected there reports through
 * OnSelectChanged, which makes its GUID current in m_strCurGUID and has UpdateVKeyBoardUI load the
 * settings and a new preview. Messages arriving in OnCmd either repeat that refresh or only
 * correct the enable box. An event filter on the whole application scrolls the columns by
 * dragging, closes the type panel and stores the name when its edit loses the focus. Handlers tell
 * widgets apart by object name.
 */
#include "pages/vkeyboard/ZVKeyBoardMngPage.h"

#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZColorCfg.h"
#include "common/text/ZTextConvert.h"
#include "common/text/ZUtf8Text.h"
#include "model/DevInterface.h"
#include "model/ZPageParts.h"
#include "pages/keys/PageColours.h"
#include "pages/vkeyboard/VKeyboardTablet.h"
#include "settings/records/sTabletInfo.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"
#include "skin/ZFontMng.h"
#include "skin/ZGDI.h"
#include "skin/ZMenuBar.h"
#include "skin/ZScrollBarUI.h"
#include "skin/ZSliderUI.h"
#include "skin/ZUI.h"
#include "pages/vkeyboard/ZVKeyBoardUI.h"
#include "pages/vkeyboard/ZVKeyBoardWnd.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace ZPageParts;

namespace {

using ZUtf8Text::U;
using PageColours::Argb;
using VKeyboardTablet::RDCode;

// OnClicked and OnTextChanged compare against some of these names spelled out as literals. A name
// changed here must be changed there too, or the button or the edit stops having an effect.
const QString kDeleteBtn = QStringLiteral("ZVKeyBoardMngPage_ZButtonUI_DeleteVK");
const QString kAddBtn = QStringLiteral("ZVKeyBoardMngPage_ZButtonUI_AddVK");
const QString kTypeBtn = QStringLiteral("ZVKeyBoardMngPage_ZOptionUI_VKeyBoardType");
const QString kListItem = QStringLiteral("ZVKeyBoardMngPage_ZOptionUI_VKeyBoardItem");
const QString kEnableBox = QStringLiteral("ZVKeyBoardMngPage_ZOptionUI_EnableVKeyBoard");
const QString kNameEdit = QStringLiteral("ZVKeyBoardMngPage_ZEditUI_VKeyBoardName");
const QString kSizeSlider = QStringLiteral("ZVKeyBoardMngPage_ZSliderUI_Size");
const QString kTransparencySlider = QStringLiteral("ZVKeyBoardMngPage_ZSliderUI_Transparency");

// The layout's picture in the list and on the type panel.
QString LayoutPicture(int layout)
{
    // A layout not listed gives an empty string, which both callers take to mean that there is no
    // picture.
    switch (layout) {
    case ZVKeyboard::Layout_Ring:
        return QStringLiteral("ring");
    case ZVKeyboard::Layout_Rect:
        return QStringLiteral("rect");
    case ZVKeyboard::Layout_VList:
        return QStringLiteral("list_v");
    case ZVKeyboard::Layout_HList:
        return QStringLiteral("list_h");
    default:
        return QString();
    }
}

// Height of a text that wraps every 369 pixels, measured in `font`.
// Height of the translated text wrapped at word boundaries into `width`.
int WrappedHeight(const QString& text, int font, int width)
{
    const QFontMetrics metrics(*ZFontMng::Font(font));
    const int line = std::max(metrics.lineSpacing(), metrics.height());
    // The height of 10000 is only room to measure in. The result is rounded up to whole lines:
    // with lines of 20 pixels, a measured height of 45 gives (45 + 19) / 20 = 3 lines, so 60
    // pixels.
    const int height = metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, ZTextConvert::Text(text)).height();
    // Whole lines: a label shorter than two of them shows one, cut.
    return line * std::max(1, (height + line - 1) / line);
}

ZLabelUI* Label(const QString& text, QColor colour, int font, Qt::Alignment align, int height)
{
    ZLabelUI* label = ZLabelUI::Create(QString(), text, colour.rgba(), font, 0, height);
    label->m_TextOption.setAlignment(align);
    return label;
}

ZLabelUI* TextLabel(const QString& text, int height, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    return Label(text, Argb(ZColorCfg::dwColor_Text), 5, align, height);
}

} // namespace

ZVKeyBoardMngPage* ZVKeyBoardMngPage::m_pInstance = nullptr;

ZVKeyBoardMngPage::ZVKeyBoardMngPage(QWidget* parent) : ZControlUI(parent)
{
    m_pInstance = this;
    // A click on the page, or on a child that takes no focus itself, moves the focus here. The
    // name edit then loses it, which is what makes eventFilter store the name.
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_TranslucentBackground, true);
    QPalette pal = palette();
    pal.setBrush(backgroundRole(), QBrush(Qt::transparent));
    setPalette(pal);
    setAutoFillBackground(true);
    // Installed on the application and not just on this page, so that presses outside the page
    // reach DragScroll as well and close the type panel.
    qApp->installEventFilter(this);

    auto* root = new ZHBoxUI;
    root->m_clrBK = QColor::fromRgbF(0.5, 0.5, 0.5, 0.2);
    root->m_szRound = ZQX::SIZE{5, 5};
    BuildListColumn();
    root->Add(m_pListColumn);
    // Parts the list from the chosen keyboard's settings: it stands out.
    root->AddVLine(ZColorCfg::GetColor(QStringLiteral("ZVKeyBoardMngPage_Divider")), 52, 52, 1);
    m_pMainTabs = new ZTabCtrl;
    BuildEditColumn();
    // Index 0 is blank and index 1 holds the settings. UpdateUIStatus picks the page by number, so
    // the order of these two calls counts.
    m_pMainTabs->m_pTabWidget->addTab(new ZControlUI, QString());
    m_pMainTabs->m_pTabWidget->addTab(m_pEditColumn, QString());
    root->Add(m_pMainTabs);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 30, 38);
    layout->setSpacing(0);
    layout->addWidget(root);
}

ZVKeyBoardMngPage::~ZVKeyBoardMngPage()
{
    // If a second page was built meanwhile, the pointer already belongs to that one and must
    // survive the end of this page.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

// Searches all descendants of the page and gives null when none has both this type and this name.
// Entries of the keyboard list share one name, so they are looked up by GUID in FindOpt_VKeyBoard
// instead.
template <typename T>
T* ZVKeyBoardMngPage::Find(const QString& name) const
{
    return findChild<T*>(name);
}

ZEditUI* ZVKeyBoardMngPage::NameEdit() const { return Find<ZEditUI>(kNameEdit); }
ZOptionUI* ZVKeyBoardMngPage::EnableBox() const { return Find<ZOptionUI>(kEnableBox); }

void ZVKeyBoardMngPage::BuildListColumn()
{
    m_pListColumn = new ZVBoxUI;
    m_pListColumn->setFixedWidth(360);
    m_pListColumn->SetInset(ZQX::RECT{50, 0, 31, 10});

    auto* header = new ZHBoxUI;
    header->setFixedHeight(58);
    header->Add(TextLabel(U("虚拟键盘"), 58));
    auto button = [this](const QString& name, const QString& normal, const QString& hot, const char* tip) {
        ZButton* b = ZButton::Create(name, QString(), 0xFF000000, 4, 24, 24);
        SetNormal(*b, normal);
        SetHot(*b, hot);
        b->setToolTip(ZTextConvert::Text(U(tip)));
        // Centres the button of 24 pixels in the header of 58: (58 - 24) / 2 = 17.
        b->m_rcMargin = ZQX::RECT{0, 17, 0, 0};
        connect(b, &ZButton::Clicked, this, &ZVKeyBoardMngPage::OnClicked);
        return b;
    };
    header->Add(button(kDeleteBtn, QStringLiteral("delete_vk.png"), QStringLiteral("deletevk_hot.png"), "删除"));
    header->AddSpace(10);
    header->Add(button(kAddBtn, QStringLiteral("add_vk.png"), QStringLiteral("addvk_hot.png"), "新建"));
    m_pListColumn->Add(header);

    m_pListTabs = new ZTabCtrl;
    m_pVKList = new ZVBoxUI;
    m_pVKList->EnableScroll(true, false);
    // The same order as in the main tabs: index 0 for an empty store, index 1 for the list.
    // UpdateUIStatus passes one number to both.
    m_pListTabs->m_pTabWidget->addTab(BuildEmptyPanel(), QString());
    m_pListTabs->m_pTabWidget->addTab(m_pVKList, QString());
    m_pListColumn->Add(m_pListTabs);

    BuildTypePanel();
    // The panel belongs to the column but floats at a fixed place, so it needs no room between the
    // other items. It stays hidden until OnAddVK shows and raises it.
    m_pListColumn->Add(m_pTypePanel);
    m_pTypePanel->setVisible(false);
}

ZVBoxUI* ZVKeyBoardMngPage::BuildEmptyPanel()
{
    auto* panel = new ZVBoxUI;
    // This stretch and the one at the end centre the block vertically; the pair inside the row
    // centres the picture horizontally.
    panel->AddStretch();
    auto* row = new ZHBoxUI;
    row->setFixedHeight(100);
    row->AddStretch();
    auto* picture = new ZControlUI;
    picture->setFixedWidth(100);
    SetNormal(*picture, QStringLiteral("nodev.png"));
    row->Add(picture);
    row->AddStretch();
    panel->Add(row);
    const QColor grey = Argb(ZColorCfg::dwColor_TipText);
    const QString title = U("您没有添加任何键盘");
    const QString hint = U("需要添加键盘后才能执行相关操作");
    // The list column less its insets.
    const int width = 360 - 50 - 31;
    // At 279 pixels a translation may need several lines. The height is therefore measured in the
    // font the label draws with, and the two font numbers in each call have to stay equal.
    ZLabelUI* titleLabel = Label(title, grey, 36, Qt::AlignCenter, WrappedHeight(title, 36, width));
    titleLabel->m_TextOption.setWrapMode(QTextOption::WordWrap);
    panel->Add(titleLabel);
    panel->AddSpace(8);
    ZLabelUI* hintLabel = Label(hint, grey, 2, Qt::AlignCenter, WrappedHeight(hint, 2, width));
    hintLabel->m_TextOption.setWrapMode(QTextOption::WordWrap);
    panel->Add(hintLabel);
    panel->AddStretch();
    return panel;
}

void ZVKeyBoardMngPage::BuildTypePanel()
{
    m_pTypePanel = new ZVBoxUI;
    // Wide enough for the longest layout name beside its picture.
    int widest = 0;
    // These are the names of the table below, measured as translated and in font 4, which the
    // buttons use. A layout added to the table must be added here too, or its name does not count
    // for the width.
    for (const char* name : {"径向键盘", "矩形键盘", "横向列表", "纵向列表"})
        widest = std::max(widest, ZGDI::GetTextSize(ZTextConvert::Text(U(name)), *ZFontMng::Font(4)).width());
    // The sum is the left inset, the buttons' text inset of 50 that leaves room for the picture,
    // the text, 12 spare pixels and the right inset. A widest name of 90 gives 172; one of 60
    // gives 142, so the minimum of 148 applies.
    m_pTypePanel->setFixedWidth(std::max(148, 10 + 50 + widest + 12 + 10));
    // The skin's panel colour: the layouts' pictures and names are drawn for it.
    m_pTypePanel->m_clrBK = Argb(ZColorCfg::GetColor(QStringLiteral("ZVKeyBoardMngPage_VKeyTypePanel_BK")));
    m_pTypePanel->m_szRound = ZQX::SIZE{4, 4};
    m_pTypePanel->SetInset(ZQX::RECT{10, 20, 10, 20});
    const struct {
        const char* text;
        int layout;
    } types[] = {{"径向键盘", ZVKeyboard::Layout_Ring},
                 {"矩形键盘", ZVKeyboard::Layout_Rect},
                 {"横向列表", ZVKeyboard::Layout_HList},
                 {"纵向列表", ZVKeyboard::Layout_VList}};
    bool first = true;
    for (const auto& t : types) {
        if (!first)
            m_pTypePanel->AddSpace(8);
        first = false;
        m_pTypePanel->Add(CreateVKeyTypeBtn(kTypeBtn, U(t.text), t.layout));
    }
    // Has to follow the loop, because the height is taken from the items already added.
    m_pTypePanel->setFixedHeight(m_pTypePanel->ItemsTotalHeight());
    ZUI::SetShadowEffect(m_pTypePanel, ZColorCfg::GetColor(QStringLiteral("Shadow")));
    m_pTypePanel->SetFloat(true);
    // 58 is the fixed height of the header, so the panel opens right below the buttons.
    m_pTypePanel->SetFixedXY(ZQX::POINT{-1, 58});
}

ZButton* ZVKeyBoardMngPage::CreateVKeyTypeBtn(const QString& name, const QString& text, int layout)
{
    ZButton* b = ZButton::Create(name, text, ZColorCfg::dwColor_Text, 4, 0, 40);
    // OnClicked casts this number back to the layout type when the button is pressed, so it must
    // hold a valid layout.
    b->m_nUserData = layout;
    b->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    b->m_TextOption.setWrapMode(QTextOption::NoWrap);
    b->m_rcTextInset = ZQX::RECT{50, 0, 0, 0};
    // A translated name that does not fit is cut, and the tooltip set next still gives it in full.
    b->m_bElideText = true;
    b->setToolTip(b->m_strText);
    b->m_clrHotBK = Argb(ZColorCfg::dwColor_Text);
    b->m_clrHotText = Argb(ZColorCfg::dwColor_Pellan);
    const QString picture = LayoutPicture(layout);
    // Without this check an unknown layout would ask the skin for files named just \".png\" and
    // \"_hot.png\".
    if (!picture.isEmpty()) {
        const QString dest = QStringLiteral(" dest='0,0,40,40' ");
        SetNormal(*b, picture + ".png", dest);
        SetHot(*b, picture + "_hot.png", dest);
    }
    connect(b, &ZButton::Clicked, this, &ZVKeyBoardMngPage::OnClicked);
    return b;
}

ZSliderUI* ZVKeyBoardMngPage::CreateSlider(const QString& name, int max, int ticks, int thumb, bool silentDrag)
{
    auto* slider = new ZSliderUI(ZSliderUI::Horizontal, true);
    slider->setObjectName(name);
    // The range is chosen by the maximum: the size slider passes 5 and runs from 1 to 5, the
    // transparency slider passes 50 and runs from 0 to 50. Any further slider with a maximum of 5
    // would start at 1 as well.
    slider->m_nMin = max == 5 ? 1 : 0;
    slider->m_nMax = max;
    slider->m_nTicks = ticks;
    slider->m_bSilentDrag = silentDrag;
    slider->setFixedHeight(14);
    slider->m_szThumb = ZQX::SIZE{thumb, thumb};
    slider->SetThumbImage(new QImage(SkinImage(QStringLiteral("dot_normal.png"))));
    slider->SetThumbImage_Hot(new QImage(SkinImage(QStringLiteral("dot_hot.png"))));
    slider->m_clrBK = Argb(ZColorCfg::dwColor_Text);
    slider->m_clrFore = Argb(ZColorCfg::dwColor_Pellan);
    slider->m_clrHotFore = Argb(ZColorCfg::dwColor_Pellan);
    slider->m_clrDisabledBK = QColor(192, 192, 192);
    slider->m_rcInset = ZQX::RECT{10, 6, 10, 6};
    slider->m_rcBKInset = ZQX::RECT{10, 6, 10, 6};
    slider->m_rcMargin = ZQX::RECT{50, 0, 38, 0};
    // The callers connect ValueChanged only after this method has returned, so the starting value
    // cannot reach a handler and be saved into a keyboard.
    slider->SetValue(slider->m_nMin, false);
    return slider;
}

void ZVKeyBoardMngPage::BuildEditColumn()
{
    m_pEditColumn = new ZVBoxUI;
    ZVBoxUI* col = m_pEditColumn;
    col->setFixedWidth(469);
    col->SetInset(ZQX::RECT{24, 10, 10, 10});
    col->EnableScroll(true, false);
    col->installEventFilter(this);
    if (ZScrollBarUI* bar = col->GetScrollBar()) {
        bar->setFixedWidth(12);
        bar->m_clrThumb = QColor(154, 72, 41);
        bar->m_szThumbRound = ZQX::SIZE{5, 5};
    }

    auto* enableRow = new ZHBoxUI;
    enableRow->setFixedHeight(32);
    enableRow->Add(TextLabel(U("启用键盘"), 32));
    ZOptionUI* enable = ZOptionUI::Create(kEnableBox, QString(), Qt::black, 4, 38, 19, QString());
    // Puts the box of 19 pixels in the middle of the row of 32: (32 - 19) / 2 = 6, rounded down.
    enable->m_rcMargin = ZQX::RECT{0, 6, 0, 0};
    SetNormal(*enable, QStringLiteral("check_normal.png"));
    SetSelected(*enable, QStringLiteral("check_selected.png"));
    SetHot(*enable, QStringLiteral("check_hot.png"));
    enable->SetSelectedHotImage(SkinImage(QStringLiteral("check_selectedhot.png")), QString());
    enable->m_TextOption.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(enable, &ZOptionUI::SelectChanged, this, &ZVKeyBoardMngPage::OnSelectChanged);
    enableRow->Add(enable);
    col->Add(enableRow);
    col->AddSpace(10);
    const QString hint = U("开启后虚拟键盘在电脑桌面显示");
    // 469 - 24 - 10 = 435 is the column's width less its side insets. A change to either of those
    // at the top of this method must be repeated here.
    ZLabelUI* hintLabel = Label(hint, Argb(ZColorCfg::dwColor_TipText), 2, Qt::AlignLeft | Qt::AlignVCenter,
                                WrappedHeight(hint, 2, 469 - 24 - 10));
    hintLabel->m_TextOption.setWrapMode(QTextOption::WordWrap);
    col->Add(hintLabel);
    col->AddSpace(26);

    col->Add(TextLabel(U("名称"), 25));
    col->AddSpace(3);
    ZEditUI* edit = ZEditUI::Create(kNameEdit, ZColorCfg::dwColor_Text, 5, 0, 33);
    edit->SetMargins(QMargins(10, 5, 5, 5));
    edit->m_rcBorder = ZQX::RECT{1, 1, 1, 1};
    edit->m_szRound = ZQX::SIZE{4, 4};
    // The skin's field frame; the brand colour while the pointer is on it.
    edit->m_clrBorder = Argb(ZColorCfg::GetColor(QStringLiteral("Field_BD")));
    edit->m_clrHotBorder = Argb(ZColorCfg::dwColor_Pellan);
    edit->SetBkColor(Argb(ZColorCfg::dwColor_Edit_BD));
    edit->m_clrHotBK = Argb(ZColorCfg::dwColor_Edit_BD);
    // A fixed limit on the number of characters; OnTextChanged usually cuts a name much earlier,
    // by its width in pixels.
    edit->SetMaxChar(100);
    edit->installEventFilter(this);
    connect(edit, &ZEditUI::TextChanged, this, &ZVKeyBoardMngPage::OnTextChanged);
    col->Add(edit);
    col->AddSpace(20);

    // Makes the row of words under a slider. The spaces of 58 and 50 bring them close to the ends
    // of the track, which the slider's margins and insets place 50 + 10 = 60 pixels from the left
    // and 38 + 10 = 48 from the right.
    auto ends = [](const char* low, const char* high) {
        auto* row = new ZHBoxUI;
        row->setFixedHeight(30);
        row->AddSpace(58);
        row->Add(TextLabel(U(low), 30));
        row->Add(TextLabel(U(high), 30, Qt::AlignRight | Qt::AlignVCenter));
        row->AddSpace(50);
        return row;
    };
    col->Add(TextLabel(U("尺寸"), 20));
    col->AddSpace(8);
    ZSliderUI* size = CreateSlider(kSizeSlider, 5, 4, 13, false);
    connect(size, &ZSliderUI::ValueChanged, this, &ZVKeyBoardMngPage::OnSizeChanged);
    col->Add(size);
    col->AddSpace(5);
    col->Add(ends("小", "大"));
    col->AddSpace(20);
    col->Add(TextLabel(U("透明度"), 20));
    col->AddSpace(8);
    ZSliderUI* transparency = CreateSlider(kTransparencySlider, 50, 1, 12, true);
    connect(transparency, &ZSliderUI::ValueChanged, this, &ZVKeyBoardMngPage::OnTransparencyChanged);
    col->Add(transparency);
    col->AddSpace(5);
    col->Add(ends("不透明", "透明"));
    col->AddSpace(20);
    col->Add(TextLabel(U("按键设置"), 20));
    col->AddSpace(12);
    // Stays empty here; UpdateVKeyBoardUI fills it once a keyboard is selected.
    m_pPreviewRow = new ZHBoxUI;
    col->Add(m_pPreviewRow);
    col->AddStretch();
}

ZOptionUI* ZVKeyBoardMngPage::CreateOpt_VKeyBoard(const QString& name, const QString& text, const QString& group,
                                                  int layout)
{
    ZOptionUI* opt = ZOptionUI::Create(name, text, Argb(ZColorCfg::dwColor_Text), 4, 0, 49, group);
    connect(opt, &ZOptionUI::SelectChanged, this, &ZVKeyBoardMngPage::OnSelectChanged);
    opt->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    opt->m_TextOption.setWrapMode(QTextOption::NoWrap);
    // The left 60 clears the layout picture, which is drawn from x 10 to 50, and the right 40
    // keeps the name off the radio mark. A longer name is cut.
    opt->m_rcTextInset = ZQX::RECT{60, 0, 40, 0};
    opt->m_bElideText = true;
    // The skin's colour for a keyboard of the list, which its marks and picture are drawn for.
    const QColor back = Argb(ZColorCfg::GetColor(QStringLiteral("ZVKeyBoardMngPage_VKOpt_BK")));
    opt->m_clrBK = back;
    opt->m_clrHotBK = back;
    opt->m_clrSelectedHotBK = back;
    opt->m_clrSelectedBK = Qt::transparent;
    opt->m_rcBorder = ZQX::RECT{1, 1, 1, 1};
    opt->m_szRound = ZQX::SIZE{4, 4};
    opt->m_clrBorder = Qt::transparent;
    opt->m_clrSelectedBorder = Qt::transparent;
    opt->m_clrHotBorder = Argb(ZColorCfg::dwColor_Pellan);
    const QString dest = QStringLiteral("dest='-34,13,-10,37' ");
    SetNormal(*opt, QStringLiteral("radio_normal.png"), dest);
    SetHot(*opt, QStringLiteral("radio_normalhot.png"), dest);
    SetSelected(*opt, QStringLiteral("radio_selected.png"), dest);
    const QString picture = LayoutPicture(layout);
    // A layout without a picture still gets a decoration, an empty one, so no image is loaded for
    // it.
    auto* decoration = picture.isEmpty() ? new ZUIImg
                                         : new ZUIImg(new QImage(SkinImage(picture + ".png")), QRect(10, 5, 40, 40),
                                                      ZQX::RECT());
    opt->m_ImgSet.AddItem(decoration, QString());
    return opt;
}

ZOptionUI* ZVKeyBoardMngPage::FindOpt_VKeyBoard(QString guid)
{
    if (!m_pVKList)
        return nullptr;
    for (int i = 0; i < m_pVKList->GetItemCount(); ++i) {
        // The cast gives null for a null item and for one that is no option, and both are passed
        // over.
        auto* opt = qobject_cast<ZOptionUI*>(m_pVKList->GetItemAt(i));
        if (opt && opt->m_strUserData == guid)
            return opt;
    }
    return nullptr;
}

void ZVKeyBoardMngPage::UpdateUIStatus(QString guid)
{
    const QString dev = RDCode();
    std::vector<QString> ids;
    ZVKeyboardMng::GetVKeyboardIDList(dev, ids);
    // With 19 keyboards the button still shows, so a twentieth can be made; from 20 on it is
    // hidden. Since each refresh sets it again, it comes back after a delete.
    if (ZButton* add = Find<ZButton>(kAddBtn))
        add->setVisible(ids.size() < 20);
    if (guid.isEmpty())
        guid = m_strCurGUID;
    UpdateVKeyBoardList(guid);
    ids.clear();
    ZVKeyboardMng::GetVKeyboardIDList(dev, ids);
    // Decided by the store as it stands after the list was rebuilt. Both tab controls switch
    // together, so the settings are never shown beside the empty notice.
    const int page = ids.empty() ? 0 : 1;
    m_pListTabs->ShowPage(page);
    m_pMainTabs->ShowPage(page);
}

void ZVKeyBoardMngPage::UpdateVKeyBoardList(QString guid)
{
    if (!m_pVKList)
        return;
    // Options obtained from FindOpt_VKeyBoard before this call are no longer in the list and must
    // not be kept across a refresh.
    m_pVKList->RemoveAll();
    m_pVKList->SetInset(ZQX::RECT{0, 0, 2, 0});
    const QString dev = RDCode();
    std::vector<QString> ids;
    ZVKeyboardMng::GetVKeyboardIDList(dev, ids);
    // The page's address makes the group name differ between two pages alive at the same time, so
    // their options do not end up in one group.
    const QString group = QStringLiteral("Group_VKeyBoard:%1").arg(reinterpret_cast<quintptr>(this));
    ZOptionUI* first = nullptr;
    ZOptionUI* chosen = nullptr;
    for (size_t i = 0; i < ids.size(); ++i) {
        const ZVKeyboard* kb = ZVKeyboardMng::FindVKeyboard(dev, ids[i]);
        if (!kb)
            continue;
        ZOptionUI* opt = CreateOpt_VKeyBoard(kListItem, kb->CustomName, group, kb->GetLayout());
        // Must be set before the option is selected below, because OnSelectChanged reads the GUID
        // from here to make the keyboard current.
        opt->m_strUserData = ids[i];
        m_pVKList->Add(opt);
        if (i + 1 < ids.size())
            m_pVKList->AddSpace(10);
        if (!first)
            first = opt;
        if (!chosen && ids[i] == guid)
            chosen = opt;
    }
    // With keyboards A, B and C in the store, asking for B selects B, while asking for one that
    // was deleted, or for an empty GUID, selects A. With no keyboards there is nothing to select,
    // and m_strCurGUID is left as it was.
    if (!chosen)
        chosen = first;
    if (chosen)
        chosen->Selected(true, true);
    // The entries were only just added, so they are laid out first; the position asked for next
    // depends on it.
    m_pVKList->Relayout();
    int pos = 0;
    // Set to 0 again on failure, so that a value the failed call may have left behind is not
    // scrolled to.
    if (!chosen || !m_pVKList->GetItemPos(chosen, pos))
        pos = 0;
    m_pVKList->VScrollTo(pos);
}

void ZVKeyBoardMngPage::UpdateVKeyBoardUI(QString guid)
{
    const QString dev = RDCode();
    if (const ZVKeyboard* kb = ZVKeyboardMng::FindVKeyboard(dev, guid)) {
        if (ZEditUI* edit = NameEdit())
            edit->SetText(ZTextConvert::Text(kb->CustomName), false);
        // Loading must not count as an edit: a change reported from here would run OnSizeChanged
        // or OnTransparencyChanged, which save the store and bring up the keyboard's window. That
        // is why these calls pass false.
        ZSliderUI::SafeSetValue(this, kSizeSlider, kb->Size, false);
        ZSliderUI::SafeSetValue(this, kTransparencySlider, kb->Transparency, false);
        ZOptionUI::SafeSelected(this, kEnableBox, ZVKeyBoardWnd::IsVisible(dev, guid), false);
    }
    // The preview is replaced on each call, also when the GUID names no keyboard; in that case the
    // fields above keep their values.
    m_pPreviewRow->RemoveAll();
    m_pPreviewRow->AddStretch();
    auto* preview = new ZVKeyBoardUI(guid);
    m_pPreviewRow->Add(preview);
    m_pPreviewRow->AddStretch();
    // Taken from the new preview, so the row has at least the height this keyboard needs within
    // the scrolling column.
    m_pPreviewRow->setFixedHeight(preview->minimumHeight());
}

void ZVKeyBoardMngPage::OnSelectChanged(ZOptionUI* option)
{
    if (!option)
        return;
    const QString name = option->objectName();
    if (name == kListItem) {
        // From here on the name, the sliders and the enable box act on this keyboard, since their
        // handlers look it up by this GUID.
        m_strCurGUID = option->m_strUserData;
        UpdateVKeyBoardUI(m_strCurGUID);
    } else if (name == kEnableBox) {
        ShowCurrentVKeyBoard(option->IsSelected(), 0);
    }
}

void ZVKeyBoardMngPage::OnCmd(QString name, sCmdParam&)
{
    if (name == ZMsg::VKeyBoardWndVisibleStatuChanged) {
        // The window's visibility has changed already, so only the box is brought in line, without
        // acting on the window again.
        ZOptionUI::SafeSelected(this, kEnableBox, ZVKeyBoardWnd::IsVisible(RDCode(), m_strCurGUID), false);
    } else if (name == ZMsg::VKeyboardChanged) {
        // The empty GUID keeps the current keyboard selected if it still exists; otherwise the
        // list falls back to its first entry.
        UpdateUIStatus(QString());
    }
}

bool ZVKeyBoardMngPage::eventFilter(QObject* obj, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        DragScroll(obj, static_cast<QMouseEvent*>(e));
        break;
    case QEvent::FocusOut:
        if (obj && obj->objectName() == kNameEdit)
            StoreName();
        break;
    default:
        break;
    }
    // Nothing is swallowed: the filter sees the events of the whole application, and each widget
    // must still get its own.
    return false;
}

void ZVKeyBoardMngPage::DragScroll(QObject* obj, QMouseEvent* e)
{
    ZScrollBarUI* editBar = m_pEditColumn ? m_pEditColumn->GetScrollBar() : nullptr;
    ZScrollBarUI* listBar = m_pVKList ? m_pVKList->GetScrollBar() : nullptr;
    // Both bars get moves and releases wherever the pointer is, so a drag begun in a column goes
    // on after the pointer has left it.
    if (e->type() == QEvent::MouseMove || e->type() == QEvent::MouseButtonRelease) {
        const bool move = e->type() == QEvent::MouseMove;
        for (ZScrollBarUI* bar : {editBar, listBar}) {
            if (bar)
                move ? bar->DoMouseMoveEvent(e) : bar->DoMouseReleaseEvent(e);
        }
        return;
    }
    const QPoint global = e->globalPos();
    // Comes before the check for the page's own widgets, so a press anywhere in the application
    // closes the panel. A press on the add button hides it as well, and the click that follows
    // shows it again through OnAddVK.
    if (m_pTypePanel && !m_pTypePanel->rect().contains(m_pTypePanel->mapFromGlobal(global)))
        m_pTypePanel->setVisible(false);
    if (!m_pEditColumn || !ZUI::AIsChildOfB(obj, this, false))
        return;
    // A press on a label, a space or empty room drags the column under it;
    // controls that take presses themselves keep them.
    auto pressOn = [&](QWidget* column, ZScrollBarUI* bar) {
        // The result tells whether the press fell into this column, not whether a drag began. True
        // also stands for a press that a control keeps, and it stops the caller from trying the
        // other column.
        const QPoint local = column->mapFromGlobal(global);
        if (!column->rect().contains(local))
            return false;
        QWidget* child = column->childAt(local);
        if (!child) {
            bar->DoMousePressEvent(e);
            return true;
        }
        ZControlUI* control = ZControlUI::FromObject(child);
        if (!control)
            return true;
        // Compared by the exact name that GetClass returns. A control reporting another name, such
        // as ZRingUI, lets the press start a drag even if it handles presses itself.
        static const QStringList own = {QStringLiteral("ZScrollBarUI"), QStringLiteral("ZButton"),
                                        QStringLiteral("ZOptionUI"), QStringLiteral("ZEditUI"),
                                        QStringLiteral("ZSliderUI")};
        if (!own.contains(control->GetClass()))
            bar->DoMousePressEvent(e);
        return true;
    };
    if (editBar && pressOn(m_pEditColumn, editBar))
        return;
    // The whole column counts, its header and insets included, although the bar belongs to the
    // list inside it.
    if (m_pListColumn && listBar)
        pressOn(m_pListColumn, listBar);
}
