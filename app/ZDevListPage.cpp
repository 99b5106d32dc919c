/*
 * Builds the device overview once and refills it whenever the UpDateDevList command arrives. The
 * constructor creates the fixed frame and keeps pointers to the two list boxes, which the update
 * methods then empty and fill. Each device card carries its UUID in a button laid over the whole
 * card; a click posts SwitchDev with that UUID, and the page itself leaves the current device
 * alone. The counter and the scroll switch are found again by object name, so the names given
 * while building must stay equal to those in the lookups and slots.
 */
#include "app/ZDevListPage.h"

#include "common/bus/ZCmd.h"
#include "common/res/ZColorCfg.h"
#include "common/res/ZDevImgMng.h"
#include "common/res/ZResLoader.h"
#include "common/text/ZTextConvert.h"
#include "model/DevInterface.h"
#include "model/ZPageParts.h"
#include "model/ZSystemSetting.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/records/sTabletInfo.h"
#include "skin/ZButton.h"
#include "skin/ZImgView.h"
#include "skin/ZUI.h"

#include <QVBoxLayout>
#include <algorithm>

using namespace ZPageParts;

namespace {

// A card and its gap take 278 + 35 = 313 pixels. UpdateDevList spaces the cards by this and
// OnSelectChanged scrolls by multiples of it, so both must use the same constants.
const int kCellW = 278, kCellH = 211, kDevCellGap = 35;

// A null image leaves the view empty, and a height of 0 leaves the height for the caller to fix.
ZImgView* Picture(QImage* image, int height, int mode)
{
    auto* view = new ZImgView;
    if (image)
        view->SetImg(image);
    if (height > 0)
        view->setFixedHeight(height);
    view->m_nShowMode = mode;
    view->SetBackColor(Qt::transparent);
    return view;
}

// The picture and the label cover parts of the card's button. Letting the mouse through them keeps
// the whole card clickable.
void PassMouse(QWidget* w) { w->setAttribute(Qt::WA_TransparentForMouseEvents, true); }

ZVBoxUI* CellBox()
{
    auto* cell = new ZVBoxUI;
    cell->setFixedSize(kCellW, kCellH);
    cell->m_clrBK = QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("ZDevListPage_DevCellBK")));
    cell->m_clrBorder = Qt::transparent;
    cell->m_szRound = ZQX::SIZE{10, 10};
    return cell;
}

} // namespace

// BuildBody sets both list pointers, so the update methods depend on it having run. The lists stay
// empty until the first UpDateDevList.
ZDevListPage::ZDevListPage(QWidget* parent) : QWidget(parent)
{
    auto* root = new ZVBoxUI;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    root->Add(BuildTopBar());
    root->Add(BuildBody());
}

ZControlUI* ZDevListPage::BuildTopBar()
{
    auto* bar = new ZHBoxUI;
    bar->setFixedHeight(44);
    bar->AddSpace(36);

    QImage logo = SkinImage(QStringLiteral("logo.png"));
    auto* logoView = Picture(new QImage(logo), 0, 2);
    logoView->setFixedSize(logo.size());
    // Centres the logo in the 44 pixel bar: a logo 24 pixels high gets a top margin of 10.
    logoView->m_rcMargin.top = (44 - logo.height()) / 2;
    bar->Add(logoView);

    const QString product = QStringLiteral("Pellan Tablet");
    // The label is as wide as the measured text plus 16 pixels, but never narrower than 150.
    ZLabelUI* name = ZLabelUI::Create(QString(), product, ZColorCfg::dwColor_Text, 40,
                                      std::max(150, TextWidth(product, 40) + 16), 0);
    bar->Add(name);
    bar->AddStretch();

    // These two buttons are handled by the main window, not by this page. It is looked up by name
    // and connected by slot signature, which needs no MainWindow header; a changed slot signature
    // would show up only at run time. If the window is not found, the buttons appear but stay
    // unconnected.
    QWidget* mainWindow = ZUI::GetMainWindow(QStringLiteral("MainWindow"));
    struct Tool { const char* name; const char* image; const char* tip; int after; };
    for (const Tool& t : {Tool{"ZButtonUI_Guide", "guide0.png", "新功能引导", 10},
                          Tool{"ZButtonUI_Setting", "setting.png", "设置", 20}}) {
        ZButton* b = ZButton::Create(QString::fromLatin1(t.name), QString(), 0, 4, 32, 32);
        SetNormal(*b, QString::fromLatin1(t.image), QStringLiteral("dest='4,4,28,28'"));
        SetHotBK(*b, QStringLiteral("Rect2.png"));
        b->m_rcMargin.top = (44 - 32) / 2;
        b->setToolTip(ZTextConvert::Text(QString::fromUtf8(t.tip)));
        if (mainWindow)
            connect(b, SIGNAL(Clicked(ZButton*)), mainWindow, SLOT(OnBtnClicked(ZButton*)));
        bar->Add(b);
        bar->AddSpace(t.after);
    }
    return bar;
}

// The title gets its measured width plus 7 pixels, so an extra control follows right behind the
// text. Pass null for a title alone.
ZHBoxUI* ZDevListPage::TitleRow(const QString& title, ZControlUI* extra)
{
    auto* row = new ZHBoxUI;
    row->setFixedHeight(30);
    row->Add(LeftLabel(QString(), title, ZColorCfg::dwColor_Text, 36, TextWidth(title, 36) + 7, 30));
    if (extra)
        row->Add(extra);
    return row;
}

ZControlUI* ZDevListPage::BuildBody()
{
    auto* body = new ZVBoxUI;
    body->SetInset(ZQX::RECT{38, 0, 38, 0});
    body->AddSpace(30);
    ZLabelUI* count = LeftLabel(QStringLiteral("ZDevListPage_ZLableUI_DevCnt"), QString(), ZColorCfg::dwColor_TipText,
                                4, 200, 30);
    body->Add(TitleRow(QStringLiteral("我的设备"), count));
    // Has to come after the row is built, because adding a control shows it. UpdateDevList fills
    // the text and shows the counter from four devices on.
    count->setVisible(false);
    body->AddSpace(10);

    m_pDevList = new ZHBoxUI;
    m_pDevList->setObjectName(QStringLiteral("HBoxDevList"));
    m_pDevList->setFixedHeight(kCellH);
    m_pDevList->EnableScroll(false, false);
    body->Add(m_pDevList);
    body->AddSpace(20);

    auto* pager = new ZHBoxUI;
    pager->setFixedHeight(16);
    pager->AddStretch();
    // A two-state option serves as the pager: unselected stands for the start of the row, selected
    // for the scrolled position. The stretches on both sides centre it.
    ZOptionUI* toggle = ZOptionUI::Create(QStringLiteral("ZDevListPage_ZOptionUI_DevScroll"), QString(), QColor(), 2,
                                          80, 16, QString());
    SetNormal(*toggle, QStringLiteral("dev_group0.png"));
    SetSelected(*toggle, QStringLiteral("dev_group1.png"));
    connect(toggle, &ZOptionUI::SelectChanged, this, &ZDevListPage::OnSelectChanged);
    pager->Add(toggle);
    toggle->setVisible(false);
    pager->AddStretch();
    body->Add(pager);
    body->AddStretch();

    ZHBoxUI* recommendTitle = TitleRow(QStringLiteral("相关推荐"), nullptr);
    body->Add(recommendTitle);
    body->AddSpace(10);
    m_pRecommendList = new ZHBoxUI;
    m_pRecommendList->setFixedHeight(128);
    m_pRecommendList->EnableScroll(false, false);
    body->Add(m_pRecommendList);
    body->AddSpace(83);
    // Adding shows a control; these stay hidden.
    recommendTitle->setVisible(false);
    m_pRecommendList->setVisible(false);
    return body;
}

ZButton* ZDevListPage::CellButton(const QString& uuid)
{
    ZButton* b = ZButton::Create(QStringLiteral("ZDevListPage_ZButtonUI_DevCell"), QString(), 0, 4, kCellW, kCellH);
    // A floating button takes no room in the column, so it can fill the card while the picture and
    // the name are laid out as if it were not there.
    b->SetFloat(true);
    b->m_szRound = ZQX::SIZE{10, 10};
    b->m_strUserData = uuid;
    // The hover colour is a thin veil over the card, black for skin 0 and white for the others.
    b->m_clrHotBK = ZSystemSetting::GetSkin() == 0 ? QColor(0, 0, 0, 20) : QColor(255, 255, 255, 50);
    b->setToolTip(QString());
    connect(b, &ZButton::Clicked, this, &ZDevListPage::OnBtnClicked);
    return b;
}

// The parts add up to the card height: 22 + 136 + 21 + 32 = 211, which is kCellH. A change to one
// of them has to be balanced by another.
ZControlUI* ZDevListPage::BuildCell_Dev(sTabletInfo& info)
{
    ZVBoxUI* cell = CellBox();
    cell->Add(CellButton(info.UUID));
    cell->AddSpace(22);
    ZImgView* picture = Picture(ZDevImgMng::LoadImg(IDevLayout::DevPic(info.sDevType)), 136, 0);
    PassMouse(picture);
    cell->Add(picture);
    // A device without a product name is labelled with its type, so the card does not lose its
    // caption.
    QString name = info.GetProductName();
    if (name.isEmpty())
        name = info.sDevType;
    ZLabelUI* label = ZLabelUI::Create(QStringLiteral("ZDevListPage_DevName"), name, ZColorCfg::dwColor_Text, 6, 0, 21);
    PassMouse(label);
    cell->Add(label);
    cell->AddSpace(32);
    return cell;
}

ZControlUI* ZDevListPage::BuildCell_NoDev()
{
    ZVBoxUI* cell = CellBox();
    cell->Add(CellButton(QString()));
    ZImgView* picture = Picture(ZResLoader::GetImgP(QStringLiteral("nodev.png")), 106, 0);
    PassMouse(picture);
    cell->Add(picture);
    ZLabelUI* label = ZLabelUI::Create(QString(), QStringLiteral("无设备"), ZColorCfg::dwColor_Text, 4, 0, 30);
    PassMouse(label);
    cell->Add(label);
    cell->AddSpace(20);
    return cell;
}

ZControlUI* ZDevListPage::BuildCell_Recommend(QImage* picture, QString title, QString subtitle)
{
    auto* cell = new ZHBoxUI;
    cell->setFixedSize(kCellW, 128);
    cell->m_clrBK = QColor::fromRgba(0xFF4C4D4E);
    cell->m_clrBorder = Qt::transparent;
    cell->m_szRound = ZQX::SIZE{10, 10};
    cell->SetInset(ZQX::RECT{20, 0, 20, 0});
    ZImgView* view = Picture(picture, 0, 0);
    view->setFixedWidth(100);
    cell->Add(view);
    auto* texts = new ZVBoxUI;
    // One stretch above and one below keep the two text lines in the vertical middle beside the
    // picture.
    texts->AddStretch();
    texts->Add(LeftLabel(QString(), title, ZColorCfg::dwColor_Text, 36, 0, 30));
    texts->Add(LeftLabel(QString(), subtitle, ZColorCfg::dwColor_TipText, 4, 0, 30));
    texts->AddStretch();
    cell->Add(texts);
    return cell;
}

void ZDevListPage::OnCmd(QString name, sCmdParam&)
{
    if (name == QLatin1String("UpDateDevList")) {
        UpdateDevList();
        UpdateRecommendList();
    }
}

// Rebuilds the row from scratch instead of comparing old and new devices, then returns it to its
// start, since an earlier scroll position may no longer suit the new cards.
void ZDevListPage::UpdateDevList()
{
    std::vector<QString> ids;
    DevInterface::GetDevList(ids);
    const int n = static_cast<int>(ids.size());
    m_pDevList->RemoveAll();
    for (const QString& id : ids) {
        sTabletInfo info;
        if (!DevInterface::GetDevInfo(id, info))
            continue;
        m_pDevList->Add(BuildCell_Dev(info));
        // The gap follows every card, the last one included, so the cards start at 0, 313, 626 and
        // so on.
        m_pDevList->AddSpace(kDevCellGap);
    }
    m_pDevList->Relayout();

    if (auto* toggle = findChild<ZOptionUI*>(QStringLiteral("ZDevListPage_ZOptionUI_DevScroll"))) {
        toggle->Selected(false, true);
        // Three cards need 3 * 278 + 2 * 35 = 904 pixels and get no switch; from the fourth on, at
        // 1217 pixels, the switch appears.
        toggle->setVisible(n >= 4);
    }
    // Scrolls directly, so the row returns to its start whether or not resetting the switch above
    // emitted SelectChanged.
    m_pDevList->HScrollTo(0);
    if (auto* count = findChild<ZLabelUI*>(QStringLiteral("ZDevListPage_ZLableUI_DevCnt"))) {
        QString text = ZTextConvert::Text(QStringLiteral("共%s台"));
        // Both spellings of the placeholder, %s and s%, are replaced by the number. With five
        // devices the untranslated text ends up as (共5台).
        text.replace(QLatin1String("%s"), QString::number(n)).replace(QLatin1String("s%"), QString::number(n));
        count->m_strText = "(" + text + ")";
        count->setVisible(n >= 4);
        count->update();
    }
}

void ZDevListPage::UpdateRecommendList()
{
    m_pRecommendList->RemoveAll();
    struct Card { const char* image; const char* title; const char* subtitle; };
    const Card cards[] = {{"0636.png", "活动中心", "聚集精彩活动"},
                          {"0637.png", "官方社区", "建议，问题，帮助"},
                          {"0638.png", "选购配件", "手套，笔芯，支架"}};
    for (const Card& c : cards) {
        // The loop variable is a reference into the array, so its address tells the first card
        // from the rest. Three cards thus get two stretches between them and none at the outer
        // edges.
        if (&c != cards)
            m_pRecommendList->AddStretch();
        m_pRecommendList->Add(BuildCell_Recommend(ZResLoader::GetImgP(QString::fromLatin1(c.image)),
                                                  QString::fromUtf8(c.title), QString::fromUtf8(c.subtitle)));
    }
    m_pRecommendList->Relayout();
}

// The object name is the same for all device cards; only m_strUserData tells them apart. Switching
// is left to whoever handles the posted command.
void ZDevListPage::OnBtnClicked(ZButton* button)
{
    if (button && button->objectName() == QLatin1String("ZDevListPage_ZButtonUI_DevCell")) {
        Json::Value param;
        param["UUID"] = button->m_strUserData.toStdString();
        ZCmd::PostCmd(QStringLiteral("SwitchDev"), sCmdParam(0, 0, param));
    }
}

void ZDevListPage::OnSelectChanged(ZOptionUI* option)
{
    // Selected scrolls to 2 * (278 + 35) = 626, the left edge of the third card; unselected goes
    // back to the first.
    if (option && option->objectName() == QLatin1String("ZDevListPage_ZOptionUI_DevScroll"))
        m_pDevList->HScrollTo(option->IsSelected() ? 2 * (kCellW + kDevCellGap) : 0);
}
