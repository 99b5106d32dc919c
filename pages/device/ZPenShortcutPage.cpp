/*
 * Puts buttons over the pen's picture from the current layout and rebuilds them whenever a device
 * or configuration message arrives through OnCmd. Selecting a button opens the shared key editor;
 * the result comes back later as a bus message, which OnSetKeyInfo answers by fetching the edit,
 * storing it and queuing a rebuild. The buttons share one group with a hidden option, and
 * selecting that option takes the selection off them. The hover bubble belongs to the page itself,
 * so it outlives each rebuild.
 */
#include "pages/device/ZPenShortcutPage.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZColorCfg.h"
#include "common/res/ZDevImgMng.h"
#include "common/text/ZUtf8Text.h"
#include "model/DevInterface.h"
#include "model/ZPageParts.h"
#include "model/ZShell.h"
#include "pages/device/ZPressurePage.h"
#include "pages/device/ZPressureTestUI.h"
#include "pages/keys/ZKeySettingPage.h"
#include "settings/catalog/IDevLayout.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZFontMng.h"
#include "skin/ZUI.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>

using namespace ZPageParts;

namespace {

const QString kPenKey = QStringLiteral("COptionUI_PenKey");
const QString kWindowsInk = QStringLiteral("COptionUI_WindowsInk");

using ZUtf8Text::U;

// The key's name and its position in the layout's key list.
QString KeyName(const ZOptionUI* option) { return option->m_strUserData; }
// CreateKeys stores the index here, counted with the tip at 0; OnPenKeySelcted compares it with
// the eraser's index.
int KeyPosition(const ZOptionUI* option) { return int(option->m_nUserData); }

} // namespace

// Goes to the editor with each key opened here and comes back with the edit, so OnSetKeyInfo can
// tell its own edits from those begun elsewhere.
const char* const ZPenShortcutPage::kCallerTag = "ZPenShortcutPage";

ZPenShortcutPage::ZPenShortcutPage(QWidget* parent) : QWidget(parent) { Build(); }

void ZPenShortcutPage::Build()
{
    auto* row = new ZHBoxUI;
    row->AddSpace(125);
    auto* column = new ZVBoxUI;
    column->setFixedSize(271, 490);
    column->m_rcMargin = ZQX::RECT{0, 31, 0, 0};
    column->m_clrBK = QColor(255, 255, 255, 26);
    m_pPenArea = new ZControlUI;
    m_pPenArea->setFixedSize(120, 452);
    m_pPenArea->m_rcMargin = ZQX::RECT{75, 0, 0, 0};
    column->Add(m_pPenArea);

    auto* inkRow = new ZHBoxUI;
    inkRow->setFixedHeight(21);
    inkRow->AddStretch();
    const QString inkText = U("启用Windows Ink");
    // The text width fixes the option's size and the place of its switch picture. For a 100-pixel
    // text the option is 190 wide and the picture spans x 151 to 190; the text, inset by 20, ends
    // near 120.
    const int tw = TextWidth(inkText, 2);
    ZOptionUI* ink = ZOptionUI::Create(kWindowsInk, inkText, QColor::fromRgba(ZColorCfg::dwColor_Text), 2, tw + 90,
                                       21, QString());
    ink->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ink->m_rcTextInset = ZQX::RECT{20, 0, 0, 0};
    ink->m_clrBK = QColor(0x38, 0x38, 0x38);
    ink->m_szRound = ZQX::SIZE{10, 10};
    const QString dest = QStringLiteral("dest='%1,1,%2,20' ").arg(tw + 51).arg(tw + 90);
    SetNormal(*ink, QStringLiteral("check_normal.png"), dest);
    SetSelected(*ink, QStringLiteral("check_selected.png"), dest);
    SetHot(*ink, QStringLiteral("check_hot.png"), dest);
    ink->SetSelectedHotImage(SkinImage(QStringLiteral("check_selectedhot.png")), dest);
    connect(ink, &ZOptionUI::SelectChanged, this, &ZPenShortcutPage::OnSelectChanged);
    inkRow->Add(ink);
    inkRow->AddStretch();
    column->Add(inkRow);
    // Nothing on this platform takes the switch.
    ink->hide();
    row->Add(column);

    m_pPressurePage = new ZPressurePage;
    m_pPressurePage->setFixedWidth(353);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(120);
    layout->addWidget(row);
    layout->addWidget(m_pPressurePage);
}

// The pen area's address makes the name differ between page objects, so two pages alive together
// do not share a selection. It stays the same over rebuilds because the area itself is kept.
QString ZPenShortcutPage::GroupName() const
{
    return QStringLiteral("GroupName:ZPenShortcutPage_%1").arg(reinterpret_cast<quintptr>(m_pPenArea));
}

// Fetches the layout anew, sizes the area to it (a negative size becomes 0) and then rebuilds the
// keys. Key positions count in the layout's pixels, so area and picture must come from the same
// layout as the buttons.
void ZPenShortcutPage::LoadDev()
{
    if (!m_pPenArea)
        return;
    sDevLayout layout;
    DevInterface::GetPenMarkInfo(layout);
    m_pPenArea->setFixedSize(std::max(layout.width, 0), std::max(layout.height, 0));
    m_pPenArea->SetNormalImage(ZDevImgMng::LoadImg(layout.DevPicPath));
    CreateKeys(layout);
}

// Starts from an empty pen area, so a call replaces the earlier buttons. The hidden option lives
// in that area too, which is why its pointer is dropped along with the cleared children and a new
// one is made below.
void ZPenShortcutPage::CreateKeys(sDevLayout& layout)
{
    const QString group = GroupName();
    ZUI::ClearSubWidgets(*m_pPenArea);
    m_pNoKey = nullptr;
    sUIPenConfig config;
    DevInterface::GetPenConfig(config);

    // The first key of a pen layout is its tip; the others are its buttons.
    for (size_t i = 1; i < layout.HKeys.size(); ++i) {
        const sDevKey& key = layout.HKeys[i];
        // A key whose function is reserved gets no button, but it still counts in i: the keys
        // after it keep their layout positions, on which the state picture and the eraser test
        // depend.
        sUIShortkeyInfo info;
        if (config.GetShortkeyInfo(key.KeyName, info) && info.EKFunc == sUIShortkeyInfo::Func_Reserved)
            continue;
        // The picture stacks three states of equal height: normal, hot and selected. A 30 x 90
        // picture gives a 30 x 30 button with frames starting at y 0, 30 and 60.
        QImage* status = ZDevImgMng::LoadImg(
            IDevLayout::FindStatuImg(layout.DevName, IDevLayout::KeyType_HKey, int(i)));
        const int w = status->width(), h = status->height();
        ZOptionUI* option = ZOptionUI::Create(kPenKey, QString(), Qt::white, 4, w, h / 3, group);
        connect(option, &ZOptionUI::SelectChanged, this, &ZPenShortcutPage::OnSelectChanged);
        option->installEventFilter(this);
        option->m_strUserData = key.KeyName;
        option->m_nUserData = qint64(i);
        option->setParent(m_pPenArea);
        // Centres the button on the key's rectangle; h / 6 is half of one frame. A key spanning x
        // 40 to 60 and y 100 to 140 with a 30 x 90 picture puts the button at (35, 105).
        const int cx = (key.Pos.left + key.Pos.right) / 2, cy = (key.Pos.top + key.Pos.bottom) / 2;
        option->setGeometry(cx - w / 2, cy - h / 6, w, h / 3);
        // Below three pixels a frame would have no height, so the button goes without pictures.
        if (h >= 3) {
            option->SetNormalImage(new QImage(status->copy(0, 0, w, h / 3)));
            option->SetHotImage(new QImage(status->copy(0, h / 3, w, h / 3)));
            option->SetSelectedImage(new QImage(status->copy(0, 2 * (h / 3), w, h / 3)));
        }
        // The frames are copies, so the loaded picture can go.
        delete status;
        // A child added to a parent that is already visible stays hidden until it is shown.
        option->show();
    }

    // Stands for "no key selected". It has no name and no connection to OnSelectChanged, so
    // selecting it does not open the editor.
    if (!m_pNoKey) {
        m_pNoKey = ZOptionUI::Create(QString(), QString(), Qt::white, 4, 10, 10, group);
        m_pNoKey->setParent(m_pPenArea);
        m_pNoKey->hide();
    }
    // Made once, as a child of the page and not of the pen area: clearing the keys spares it, and
    // it may reach past the picture's edge.
    if (!m_pBubble) {
        m_pBubble = ZLabelUI::Create(QString(), QString(), 0xFFFFFFFF, 4, 300, 28);
        SetNormal(*m_pBubble, QStringLiteral("EKeyV.png"), QStringLiteral("corner='20,4,5,4'"));
        m_pBubble->m_rcTextInset = ZQX::RECT{0, 0, 0, 3};
        m_pBubble->setParent(this);
        m_pBubble->hide();
    }
}

void ZPenShortcutPage::OnSelectChanged(ZOptionUI* option)
{
    const QString name = option->objectName();
    if (name == kPenKey) {
        OnPenKeySelcted(option);
    } else if (name == kWindowsInk) {
        sUIPenConfig config;
        ZShell::UsingWindowsInk(option->IsSelected(), config);
    }
}

// Reads the key's present function first, since the editor is both opened and loaded with it. The
// eraser key is told by its position in the layout, not by its name, and opens the editor in its
// own mode.
void ZPenShortcutPage::OnPenKeySelcted(ZOptionUI* option)
{
    const QString keyName = KeyName(option);
    sUIShortkeyInfo info;
    ZShell::GetPKeyInfo(keyName, info);
    const bool eraser = KeyPosition(option) == IDevLayout::GetEraserKeyIndex(DevInterface::GetCurPenID());
    ZKeySettingPage* editor = ZKeySettingPage::GetInstance();
    editor->ShowModal(info, eraser ? ZKeySettingPage::Setting_Eraser : ZKeySettingPage::Setting_Key,
                      ZKeySettingPage::Page_Pen, QString());
    editor->LoadShortkeyInfo(keyName, 0, info, QLatin1String(kCallerTag));
}

// The message's value is ignored; the edit is fetched from the editor. With another caller's tag
// nothing is stored, but the selection is still taken off and the keys are reloaded.
void ZPenShortcutPage::OnSetKeyInfo(Json::Value&)
{
    QString keyName, tag;
    int index = 0;
    sUIShortkeyInfo info;
    ZKeySettingPage::GetInstance()->GetShortkeyInfo(keyName, index, info, tag);
    if (tag == QLatin1String(kCallerTag))
        ZShell::SetPKeyInfo(keyName, info);
    if (m_pNoKey)
        m_pNoKey->Selected(true, true);
    // The editor commits on a press outside it, which may be a press on one
    // of the key buttons: they are rebuilt once that press has been handled.
    QMetaObject::invokeMethod(this, [this] { LoadDev(); }, Qt::QueuedConnection);
}

// Width and height travel with the points because these are pixels of the curve square, to be read
// against its size.
void ZPenShortcutPage::OnPressureControlPointChanged(Json::Value& v)
{
    const auto get = [&v](const char* key) {
        return ZJson::ExactInt(v, key);
    };
    ZShell::SetPressureControlPoint(get("Width"), get("Height"), get("PtX0"), get("PtY0"), get("PtX1"), get("PtY1"),
                                    get("PtX2"), get("PtY2"));
}

// Adds 40 pixels around the text, with 152 as the least and 500 as the greatest width. A text of
// 50 gives 152, one of 200 gives 240, one of 460 just fits in 500, and one of 470 would need 510,
// so it is cut.
int ZPenShortcutPage::BubbleWidth(int textWidth, bool& elide)
{
    int width = textWidth < 112 ? 152 : textWidth + 40;
    elide = width > 500;
    return elide ? 500 : width;
}

// Watches the key buttons for enter and leave and passes each event on to the base class, so the
// buttons still handle it themselves.
bool ZPenShortcutPage::eventFilter(QObject* obj, QEvent* event)
{
    if (obj->objectName() != kPenKey || !m_pBubble)
        return QWidget::eventFilter(obj, event);
    auto* option = qobject_cast<ZOptionUI*>(obj);
    if (event->type() == QEvent::Enter && option && m_pBubble->isHidden()) {
        // The buttons are children of the pen area and the bubble is one of the page, hence the
        // mapping; the bubble starts 20 pixels right of the button.
        m_pBubble->move(option->mapTo(this, QPoint(option->width() + 20, 0)));
        sUIShortkeyInfo info;
        ZShell::GetPKeyInfo(KeyName(option), info);
        QString text = info.GetFuncText(QString(), false);
        const QFont* font = ZFontMng::Font(m_pBubble->m_nFontID);
        const QFontMetrics metrics(font ? *font : m_pBubble->font());
        bool elide = false;
        const int width = BubbleWidth(metrics.horizontalAdvance(text), elide);
        // Cutting to 490 leaves 10 pixels of the 500-pixel bubble free.
        if (elide)
            text = metrics.elidedText(text, Qt::ElideRight, 490);
        m_pBubble->SetText(text);
        m_pBubble->setFixedWidth(width);
        m_pBubble->show();
        // Lifts it over its siblings, such as the pressure page, which it may overlap.
        m_pBubble->raise();
    } else if (event->type() == QEvent::Leave) {
        m_pBubble->hide();
    }
    return QWidget::eventFilter(obj, event);
}

void ZPenShortcutPage::OnCmd(QString name, sCmdParam& param)
{
    if (name == ZMsg::DevConnected || name == ZMsg::ConfigIndexChanged || name == ZMsg::DevConfigChanged ||
        name == ZMsg::ReLoadPen) {
        LoadDev();
    } else if (name == ZMsg::ZKeySettingPanel_OK) {
        // A hidden page does not answer the editor's OK; the tag check in OnSetKeyInfo comes on
        // top of this.
        if (isVisible())
            OnSetKeyInfo(param.vParam);
    } else if (name == ZMsg::ZKeySettingPanel_Cancel) {
        // Nothing was changed, so dropping the selection is enough and the keys are not rebuilt.
        if (m_pNoKey)
            m_pNoKey->Selected(true, true);
    } else if (name == ZMsg::PressureControlPointChanged) {
        OnPressureControlPointChanged(param.vParam);
        // The sample is drawn from the stored curve, so only after the store.
        m_pPressurePage->TestUI()->DrawSinLine();
    }
}
