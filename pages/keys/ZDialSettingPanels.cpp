// The function-class panels of the dial editor: building, showing a function
// group, writing it back, and the capture of custom keys.
#include "pages/keys/ZDialSettingPage.h"

#include "common/res/ZColorCfg.h"
#include "common/text/KBTable.h"
#include "common/text/ZStrCoding.h"
#include "model/ZPageParts.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZEditUI.h"

#include <QKeyEvent>
#include <iterator>

using namespace ZPageParts;

namespace {

// The order is part of the data: the position found by FirstSelected is stored as
// Default.CurFuncIndex, and BuildSetingPanel_Default pairs each name with the caption at the same
// position. Moving an entry changes what an already stored index selects.
const QString kDefaultItems[] = {
    QStringLiteral("ZDialSettingPage_COptionUI_Default_CanvasZoom"),
    QStringLiteral("ZDialSettingPage_COptionUI_Default_CanvasRotate"),
    QStringLiteral("ZDialSettingPage_COptionUI_Default_PenZoom"),
    QStringLiteral("ZDialSettingPage_COptionUI_Default_TBScrool"),
};
// Ordered by Multimedia.CurFuncIndex, with the captions in BuildSetingPanel_Multimedia following
// the same order.
const QString kMultimediaItems[] = {
    QStringLiteral("ZDialSettingPage_COptionUI_PreviousOrNext"),
    QStringLiteral("ZDialSettingPage_COptionUI_Volume"),
    QStringLiteral("ZDialSettingPage_COptionUI_Progress"),
};
// Modifier check items of the mouse panel and their bits.
struct MouseBit {
    const char* name;
    uint16_t bit;
};
// Shared by building, showing and writing back, so the three agree on names and bits. Ctrl and Alt
// checked together give 1 | 4 = 5.
const MouseBit kMouseBits[] = {
    {"ZDialSettingPage_COptionUI_Ctrl", 1},
    {"ZDialSettingPage_COptionUI_Shift", 2},
    {"ZDialSettingPage_COptionUI_Alt", 4},
};
// Passed to AddKeyCode when a press brings modifiers but no key to record; a real key with this
// code could therefore not be stored.
const unsigned char kNoKey = 255;
// Limit for one turning direction; KeyR and KeyL are counted separately.
const size_t kMaxKeys = 16;

// Panels in the skin's paragraph colour.
QColor PanelColour() { return QColor::fromRgba(ZColorCfg::dwColor_ParagraphBK); }

void AddLine(ZVBoxUI* box) { box->AddHLine(ZColorCfg::dwColor_HLine, 14, 14, 1); }

// Index of the first selected of `names`, or -1.
template <size_t N>
int FirstSelected(const ZDialSettingPage* page, const QString (&names)[N])
{
    for (size_t i = 0; i < N; ++i) {
        // An item that was not built is skipped like an unselected one, so -1 can also mean that
        // the panel does not exist yet.
        auto* option = page->findChild<ZOptionUI*>(names[i]);
        if (option && option->IsSelected())
            return static_cast<int>(i);
    }
    // The UpdateData functions take -1 as "leave the stored index alone".
    return -1;
}

} // namespace

// Building, showing and writing back find an application's items through this name, so it has to
// come out the same for the same app and func. The three texts are filled in by one arg call,
// which keeps a percent sign inside a function name from being taken as a place marker.
QString ZDialSettingPage::AppQuickFuncItemName(const QString& app, const QString& func)
{
    return QStringLiteral("%1:%2_%3").arg(QStringLiteral("ZDialSettingPage_COptionUI_AppQuickFuncItem"), app, func);
}

// --- Building ---------------------------------------------------------------

ZVBoxUI* ZDialSettingPage::BuildPanel(const QString& panelName, const QString& headerName, const QString& text,
                                      int radius)
{
    // Leaves the body empty: the caller fills it and then calls FinishPanel, which sets the
    // heights and hides the body.
    auto* panel = new ZVBoxUI;
    panel->setObjectName(panelName);
    panel->m_clrBK = PanelColour();
    panel->m_szRound = ZQX::SIZE{radius, radius};
    panel->SetInset(ZQX::RECT{0, 0, 0, 0});

    // The header carries the object names of its panel and body, so code that holds just the
    // header can look both up. The "_Body" suffix must match the one PanelBody searches for.
    Json::Value parts(Json::objectValue);
    parts["Pannel"] = panelName.toStdString();
    parts["Body"] = (panelName + QStringLiteral("_Body")).toStdString();
    ZOptionUI* header = CreateOpt_Header(headerName, text, m_strHeaderGroup);
    header->m_vUserData = parts;

    auto* body = new ZVBoxUI;
    body->setObjectName(panelName + QStringLiteral("_Body"));
    // For this one header the body goes above it, so the header stays at the bottom edge of the
    // panel.
    if (headerName.endsWith(QLatin1String("NoFunctionPage"))) {
        panel->Add(body);
        panel->Add(header);
    } else {
        panel->Add(header);
        panel->Add(body);
    }
    return panel;
}

// Works by the naming rule of BuildPanel: renaming a panel after it was built makes its body
// impossible to find. A null panel gives null.
ZVBoxUI* ZDialSettingPage::PanelBody(ZVBoxUI* panel) const
{
    return panel ? panel->findChild<ZVBoxUI*>(panel->objectName() + QStringLiteral("_Body")) : nullptr;
}

// Call it after the last item is added, since the heights are fixed here and do not follow later
// additions. The body gets its full height before it is hidden; the panel is then measured in its
// closed state.
void ZDialSettingPage::FinishPanel(ZVBoxUI* panel, ZVBoxUI* body)
{
    body->setFixedHeight(body->ItemsTotalHeight());
    body->setVisible(false);
    panel->setFixedHeight(panel->ItemsTotalHeight());
}

ZVBoxUI* ZDialSettingPage::BuildSetingPanel_Default()
{
    ZVBoxUI* panel = BuildPanel(QStringLiteral("ZDialSettingPage_ZVBox_Default"),
                                QStringLiteral("ZDialSettingPage_COptionUI_DefaultPage"), QStringLiteral("默认配置"), 4);
    // Same order as kDefaultItems, because AddRadioItems pairs names and captions by index.
    const QString texts[] = {QStringLiteral("画布缩放"), QStringLiteral("画布旋转"), QStringLiteral("画笔缩放"),
                             QStringLiteral("上下滚动")};
    AddRadioItems(panel, QStringLiteral("DefaultFunc:"), {std::begin(kDefaultItems), std::end(kDefaultItems)},
                  {std::begin(texts), std::end(texts)});
    return panel;
}

// Radio items of a panel, each followed by 10 px, in a group of this editor
// alone; the item's number is its index.
void ZDialSettingPage::AddRadioItems(ZVBoxUI* panel, const QString& groupPrefix, const QStringList& names,
                                     const QStringList& texts)
{
    ZVBoxUI* body = LinedBody(panel);
    // The page's address keeps two editors apart, and the prefix keeps this panel's choice
    // independent of the choices in the other panels.
    const QString group = groupPrefix + ZStrCoding::LongToStr(reinterpret_cast<qintptr>(this));
    // The names set the count, so texts needs at least as many entries. With no names the body
    // holds just its line and the first gap.
    for (int i = 0; i < names.size(); ++i) {
        ZOptionUI* item = CreateOpt(names[i], texts[i], group);
        item->m_nUserData = i;
        body->Add(item);
        body->AddSpace(10);
    }
    FinishPanel(panel, body);
}

// The body of a panel, started with a line and 10 px.
ZVBoxUI* ZDialSettingPage::LinedBody(ZVBoxUI* panel)
{
    // The panel must come from BuildPanel, as the body is used right away.
    ZVBoxUI* body = PanelBody(panel);
    AddLine(body);
    body->AddSpace(10);
    return body;
}

// Builds its body by hand instead of through LinedBody, because the two key edits sit in an inset
// box of their own. The edits are kept in members: R is clockwise and L anticlockwise, and
// CaptureKey tells the direction by comparing against the R edit.
ZVBoxUI* ZDialSettingPage::BuildSetingPanel_Keyboard()
{
    ZVBoxUI* panel = BuildPanel(QStringLiteral("ZDialSettingPage_ZVBox_Keyboard"),
                                QStringLiteral("ZDialSettingPage_COptionUI_KeyBordPage"), QStringLiteral("自定义"), 10);
    panel->EnableTransmitMousePressEvent(false);
    ZVBoxUI* body = PanelBody(panel);
    AddLine(body);
    auto* inner = new ZVBoxUI;
    inner->SetInset(ZQX::RECT{25, 0, 14, 0});
    auto label = [](const QString& name, const QString& text) {
        return LeftLabel(name, text, ZColorCfg::dwColor_TipText, 4, 0, 18);
    };
    inner->AddSpace(20);
    inner->Add(label(QStringLiteral("ZDialSettingPage_ZLableUI_Clockwise"), QStringLiteral("顺时针")));
    inner->AddSpace(12);
    m_pEditKeysR = CreateEdit_EKey(QStringLiteral("ZDialSettingPage_ZEditUI_Keys_R"),
                                   QStringLiteral("ZDialSettingPage_ZButtonUI_ClearKeysR"));
    inner->Add(m_pEditKeysR);
    inner->AddSpace(28);
    inner->Add(label(QStringLiteral("ZDialSettingPage_ZLableUI_Anticlockwise"), QStringLiteral("逆时针")));
    inner->AddSpace(12);
    m_pEditKeysL = CreateEdit_EKey(QStringLiteral("ZDialSettingPage_ZEditUI_Keys_L"),
                                   QStringLiteral("ZDialSettingPage_ZButtonUI_ClearKeysL"));
    inner->Add(m_pEditKeysL);
    // The 12 px extra leave room below the last edit. This height has to be set before FinishPanel
    // adds up the body's items.
    inner->setFixedHeight(inner->ItemsTotalHeight() + 12);
    body->Add(inner);
    FinishPanel(panel, body);
    return panel;
}

ZVBoxUI* ZDialSettingPage::BuildSetingPanel_Mouse()
{
    ZVBoxUI* panel = BuildPanel(QStringLiteral("ZDialSettingPage_ZVBox_Mouse"),
                                QStringLiteral("ZDialSettingPage_COptionUI_MouseKeyPage"), QStringLiteral("鼠标按键"), 10);
    ZVBoxUI* body = LinedBody(panel);
    ZOptionUI* wheel = CreateCheckBox(QStringLiteral("ZDialSettingPage_COptionUI_MouseWheel "), QStringLiteral("鼠标滚动"));
    SetSelected(*wheel, QStringLiteral("check2_disable.png"), QStringLiteral("dest='-35,6,-11,30' "));
    // The wheel item is shown checked and cannot be switched off; the modifiers below it are the
    // part the user chooses, and UpdateData_Mouse stores nothing for the wheel.
    wheel->Selected(true, false);
    wheel->setEnabled(false);
    body->Add(wheel);
    body->AddSpace(10);
    AddLine(body);
    body->AddSpace(10);
    const QString texts[] = {QStringLiteral("Control"), QStringLiteral("Shift"), QStringLiteral("Option")};
    // Captions follow kMouseBits by index, so "Option" labels the Alt bit, 4.
    for (int i = 0; i < 3; ++i) {
        body->Add(CreateCheckBox(QString::fromLatin1(kMouseBits[i].name), texts[i]));
        body->AddSpace(10);
    }
    FinishPanel(panel, body);
    return panel;
}

ZVBoxUI* ZDialSettingPage::BuildSetingPanel_Multimedia()
{
    ZVBoxUI* panel = BuildPanel(QStringLiteral("ZDialSettingPage_ZVBox_Multimedia"),
                                QStringLiteral("ZDialSettingPage_COptionUI_MultimediaPage"), QStringLiteral("多媒体"), 10);
    const QString texts[] = {QStringLiteral("上一曲/下一曲"), QStringLiteral("音量调节"), QStringLiteral("上一帧/下一帧")};
    AddRadioItems(panel, QStringLiteral("MultimediaFunc:"), {std::begin(kMultimediaItems), std::end(kMultimediaItems)},
                  {std::begin(texts), std::end(texts)});
    return panel;
}

// `key` is the spelling of the panel's object names, `app` the application.
ZVBoxUI* ZDialSettingPage::BuildAppPanel(const QString& key, const QString& app)
{
    const QString headerName = key == QLatin1String("Ligtroom") ? QStringLiteral("ZDialSettingPage_COptionUI_LigtroomPage")
                                                                 : QStringLiteral("ZDialSettingPage_COptionUI_%1Page").arg(key);
    ZVBoxUI* panel = BuildPanel(QStringLiteral("ZDialSettingPage_ZVBox_") + key, headerName, app, 10);
    QStringList names, funcs;
    // A newly made function group supplies the list of functions, so the panel does not depend on
    // the key being edited. If the application is not found in it, the panel gets no items.
    sMuxFunc_Pellan fresh;
    if (sMuxFuncClass_AppQuickFuncs* set = fresh.FindAppQuickFuncs(app))
        funcs = set->GetQuickFuncs();
    for (const QString& f : funcs)
        names << AppQuickFuncItemName(app, f);
    // Items are numbered in GetQuickFuncs order, the same order in which UpdateData_App counts
    // when it sets the current function.
    AddRadioItems(panel, key + QStringLiteral("Func:"), names, funcs);
    return panel;
}

ZVBoxUI* ZDialSettingPage::BuildSetingPanel_Photoshop()
{
    return BuildAppPanel(QStringLiteral("Photoshop"), QStringLiteral("Photoshop"));
}

// The two spellings serve different lookups: the first goes into object names, the second finds
// the function set and is part of the item names. SetUIStatus_App and UpdateData_App need the
// second.
ZVBoxUI* ZDialSettingPage::BuildSetingPanel_Ligtroom()
{
    return BuildAppPanel(QStringLiteral("Ligtroom"), QStringLiteral("Lightroom"));
}

ZVBoxUI* ZDialSettingPage::BuildSetingPanel_Premiere()
{
    return BuildAppPanel(QStringLiteral("Premiere"), QStringLiteral("Premiere Pro"));
}

ZVBoxUI* ZDialSettingPage::BuildSetingPanel_ClipStudioPaint()
{
    return BuildAppPanel(QStringLiteral("ClipStudioPaint"), QStringLiteral("Clip Studio Paint"));
}

ZVBoxUI* ZDialSettingPage::BuildSetingPanel_TVPaintAnimation()
{
    return BuildAppPanel(QStringLiteral("TVPaintAnimation"), QStringLiteral("TVPaint Animation"));
}

// The body stays empty, but it is still built and finished so that the panel has the same
// structure as the others.
ZVBoxUI* ZDialSettingPage::BuildSetingPanel_NoFunctionPage()
{
    ZVBoxUI* panel = BuildPanel(QStringLiteral("ZDialSettingPage_ZVBox_NoFunction"),
                                QStringLiteral("ZDialSettingPage_COptionUI_NoFunctionPage"), QStringLiteral("无功能"), 10);
    FinishPanel(panel, PanelBody(panel));
    return panel;
}

// --- Showing a function group -----------------------------------------------

void ZDialSettingPage::SetUIStatus_Default(const sMuxFunc_Pellan& f)
{
    const int i = f.Default.CurFuncIndex;
    // An index outside 0 to 2 falls to the last item: 2 selects PenZoom, while 3, 7 and -1 all
    // select TBScrool. Writing the panel back then stores 3.
    Select(kDefaultItems[i >= 0 && i <= 2 ? i : 3]);
}

void ZDialSettingPage::SetUIStatus_Keyboard(const sMuxFunc_Pellan& f)
{
    // The edits exist once BuildSetingPanel_Keyboard has run; before that there is nothing to
    // fill.
    if (m_pEditKeysR)
        m_pEditKeysR->SetText(f.Custom.KeyR.GetKeyText(), false);
    if (m_pEditKeysL)
        m_pEditKeysL->SetText(f.Custom.KeyL.GetKeyText(), false);
}

void ZDialSettingPage::SetUIStatus_Mouse(const sMuxFunc_Pellan& f)
{
    // Sets items both on and off, so nothing remains from the group shown before. A value of 5
    // checks Ctrl and Alt and unchecks Shift.
    for (const MouseBit& m : kMouseBits)
        if (ZOptionUI* option = Option(QString::fromLatin1(m.name)))
            option->Selected((f.Mouse.ModifyKeyForMouse & m.bit) != 0, false);
}

void ZDialSettingPage::SetUIStatus_Multimedia(const sMuxFunc_Pellan& f)
{
    const int i = f.Multimedia.CurFuncIndex;
    // Here 0 and 1 are matched exactly and any other value shows the third item.
    Select(kMultimediaItems[i >= 0 && i <= 1 ? i : 2]);
}

void ZDialSettingPage::SetUIStatus_App(sMuxFunc_Pellan& f, QString app)
{
    sMuxFuncClass_AppQuickFuncs* set = f.FindAppQuickFuncs(app);
    // For an unknown application the selection stays as it was.
    if (!set)
        return;
    // Goes by the function's name rather than its index, because the items were named from the
    // function names in BuildAppPanel.
    Select(AppQuickFuncItemName(app, set->GetCurFuncName()));
}

// --- Writing into a function group ------------------------------------------

void ZDialSettingPage::UpdateData_Default(sMuxFunc_Pellan& g)
{
    const int i = FirstSelected(this, kDefaultItems);
    // With no item selected the group keeps its earlier index.
    if (i >= 0)
        g.Default.CurFuncIndex = i;
}

void ZDialSettingPage::UpdateData_Mouse(sMuxFunc_Pellan& g)
{
    // Built up from zero, so a bit that is not in kMouseBits does not survive the write.
    uint16_t mask = 0;
    for (const MouseBit& m : kMouseBits)
        if (IsSelected(QString::fromLatin1(m.name)))
            mask |= m.bit;
    g.Mouse.ModifyKeyForMouse = mask;
}

void ZDialSettingPage::UpdateData_Multimedia(sMuxFunc_Pellan& g)
{
    const int i = FirstSelected(this, kMultimediaItems);
    if (i >= 0)
        g.Multimedia.CurFuncIndex = i;
}

void ZDialSettingPage::UpdateData_App(sMuxFunc_Pellan& g, QString app)
{
    sMuxFuncClass_AppQuickFuncs* set = g.FindAppQuickFuncs(app);
    if (!set)
        return;
    // The position is taken from this group's own list, which makes it a valid argument for
    // SetCurFuncIndex. If none of the items is selected, the current function stays.
    const QStringList funcs = set->GetQuickFuncs();
    for (int i = 0; i < funcs.size(); ++i) {
        if (IsSelected(AppQuickFuncItemName(app, funcs[i]))) {
            set->SetCurFuncIndex(i);
            return;
        }
    }
}

// --- Custom keys ------------------------------------------------------------

void ZDialSettingPage::AddKeyCode(bool clockwise, bool shift, bool ctrl, bool alt, bool command, unsigned char key)
{
    // Works directly on the current function group, so a key press changes m_KeyInfo at once and
    // needs no UpdateData step. Without such a group neither the data nor the edit changes.
    sMuxFunc_Pellan* g = m_KeyInfo.GetMuxFunc(m_KeyInfo.CurGroupIndex);
    if (!g)
        return;
    sKeyCode& k = clockwise ? g->Custom.KeyR : g->Custom.KeyL;
    // Once 16 keys are stored the whole press is dropped, its modifiers included.
    if (k.Keys.size() < kMaxKeys) {
        if (key != kNoKey)
            k.Keys.push_back(key);
        // Modifiers belong to the whole sequence, not to one key, and add up over several presses
        // until OnClearKeys: Ctrl first and Shift later give 1 | 2 = 3.
        k.ModifyKey |= (shift ? 2u : 0u) | (ctrl ? 1u : 0u) | (alt ? 4u : 0u) | (command ? 8u : 0u);
    }
    // The text is always produced from the stored keys, so the edit shows what was recorded even
    // when a press was dropped.
    if (ZEditUI* edit = KeyEdit(clockwise))
        edit->SetText(k.GetKeyText(), false);
}

void ZDialSettingPage::OnClearKeys(bool clockwise)
{
    sMuxFunc_Pellan* g = m_KeyInfo.GetMuxFunc(m_KeyInfo.CurGroupIndex);
    if (!g)
        return;
    sKeyCode& k = clockwise ? g->Custom.KeyR : g->Custom.KeyL;
    k.Keys.clear();
    // The modifiers must go together with the keys, since AddKeyCode can add bits but not remove
    // them.
    k.ModifyKey = 0;
    if (ZEditUI* edit = KeyEdit(clockwise))
        edit->SetText(k.GetKeyText(), false);
}

bool ZDialSettingPage::CaptureKey(QObject* watched, QEvent* event)
{
    // The caller must pass key events only, as the cast is not checked. Anything other than the R
    // edit counts as anticlockwise, so events should come from one of the two edits.
    auto* key = static_cast<QKeyEvent*>(event);
    const bool clockwise = m_pEditKeysR && watched == m_pEditKeysR->GetEdit();
    // The same key as the key functions store; a key pressed with a
    // modifier held adds only the modifiers.
    const MAC::KBTable::sKeyPress press = MAC::KBTable::FromKeyEvent(*key);
    // A negative code stands for a key without an entry and is held back here, before the cast to
    // unsigned char could turn it into some other key.
    const bool alone = key->modifiers() == Qt::NoModifier && press.code >= 0;
    AddKeyCode(clockwise, press.shift, press.ctrl, press.alt, press.command,
               alone ? static_cast<unsigned char>(press.code) : kNoKey);
    // Reports the event as handled in every case, also when nothing was recorded.
    return true;
}
