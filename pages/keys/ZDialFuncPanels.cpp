// The function-class panels of the dial editor: building, showing a group, writing it back.
#include "pages/keys/ZDialFuncPanels.h"

#include "common/res/ZColorCfg.h"
#include "pages/keys/PageColours.h"
#include "pages/keys/ZDialControls.h"
#include "pages/keys/ZDialFuncEdit.h"
#include "pages/keys/ZDialKeyInput.h"
#include "model/ZPageParts.h"
#include "settings/records/sMuxFunc_Pellan.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"

#include <iterator>

using namespace ZPageParts;

namespace {

// Builds the accordion panels and carries values between their items and a function group. Each
// panel is a box with a header and a body; the body is filled and FinishPanel then leaves the
// panel closed. Show selects the items that match a group and Read writes the selection back,
// except for the custom keys, which are shown by m_KeyInput and not written by Read. Items are
// found by object name below m_pEditor, so the panels must already be placed in the editor. In the
// name tables an item's position is its stored index.
const QString kDefaultItems[] = {
    QStringLiteral("ZDialSettingPage_COptionUI_Default_CanvasZoom"),
    QStringLiteral("ZDialSettingPage_COptionUI_Default_CanvasRotate"),
    QStringLiteral("ZDialSettingPage_COptionUI_Default_PenZoom"),
    QStringLiteral("ZDialSettingPage_COptionUI_Default_TBScrool"),
};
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
// BuildSetingPanel_Mouse pairs these rows with its captions by position, so both must keep the
// same order.
const MouseBit kMouseBits[] = {
    {"ZDialSettingPage_COptionUI_Ctrl", 1},
    {"ZDialSettingPage_COptionUI_Shift", 2},
    {"ZDialSettingPage_COptionUI_Alt", 4},
};

// Panels in the skin's paragraph colour.
using PageColours::PanelColour;

void AddLine(ZVBoxUI* box) { box->AddHLine(ZColorCfg::dwColor_HLine, 14, 14, 1); }

ZVBoxUI* PanelBody(ZVBoxUI* panel)
{
    // Relies on BuildPanel naming the body after its panel with "_Body" added; the accordion's
    // CloseAll depends on the same rule.
    return panel ? panel->findChild<ZVBoxUI*>(panel->objectName() + QStringLiteral("_Body")) : nullptr;
}

void FinishPanel(ZVBoxUI* panel, ZVBoxUI* body)
{
    // The order matters: the body is measured while shown, then hidden, and only then is the panel
    // measured, so that its height is that of the closed state.
    body->setFixedHeight(body->ItemsTotalHeight());
    body->setVisible(false);
    panel->setFixedHeight(panel->ItemsTotalHeight());
}

} // namespace

QString ZDialFuncPanels::AppQuickFuncItemName(const QString& app, const QString& func)
{
    // Building, showing and reading must all take the name from here, or the items are not found
    // again. The three arguments are filled in one pass, so a percent sign followed by a digit in
    // a function name is not replaced in turn.
    return QStringLiteral("%1:%2_%3").arg(QStringLiteral("ZDialSettingPage_COptionUI_AppQuickFuncItem"), app, func);
}

// --- Building ---------------------------------------------------------------

ZVBoxUI* ZDialFuncPanels::BuildPanel(const QString& panelName, const QString& headerName, const QString& text,
                                     int radius)
{
    auto* panel = new ZVBoxUI;
    panel->setObjectName(panelName);
    panel->m_clrBK = PanelColour();
    panel->m_szRound = ZQX::SIZE{radius, radius};
    panel->SetInset(ZQX::RECT{0, 0, 0, 0});

    // The accordion reads these two names from the header's user data to find the panel and body,
    // so they must equal the object names set here.
    Json::Value parts(Json::objectValue);
    parts["Pannel"] = panelName.toStdString();
    parts["Body"] = (panelName + QStringLiteral("_Body")).toStdString();
    ZOptionUI* header = m_Controls.CreateOpt_Header(headerName, text, m_Controls.HeaderGroup());
    header->m_vUserData = parts;

    auto* body = new ZVBoxUI;
    body->setObjectName(panelName + QStringLiteral("_Body"));
    // This panel has its body above the header, so the header is its last item.
    if (headerName.endsWith(QLatin1String("NoFunctionPage"))) {
        panel->Add(body);
        panel->Add(header);
    } else {
        panel->Add(header);
        panel->Add(body);
    }
    return panel;
}

ZVBoxUI* ZDialFuncPanels::BuildSetingPanel_Default()
{
    ZVBoxUI* panel = BuildPanel(QStringLiteral("ZDialSettingPage_ZVBox_Default"),
                                QStringLiteral("ZDialSettingPage_COptionUI_DefaultPage"), QStringLiteral("默认配置"), 4);
    // Captions in the order of kDefaultItems; AddRadioItems pairs them by position.
    const QString texts[] = {QStringLiteral("画布缩放"), QStringLiteral("画布旋转"), QStringLiteral("画笔缩放"),
                             QStringLiteral("上下滚动")};
    AddRadioItems(panel, QStringLiteral("DefaultFunc:"), {std::begin(kDefaultItems), std::end(kDefaultItems)},
                  {std::begin(texts), std::end(texts)});
    return panel;
}

// Radio items of a panel, each followed by 10 px, in a group of this editor
// alone; the item's number is its index.
void ZDialFuncPanels::AddRadioItems(ZVBoxUI* panel, const QString& groupPrefix, const QStringList& names,
                                    const QStringList& texts)
{
    ZVBoxUI* body = LinedBody(panel);
    // The prefix separates the panels from each other and the owner's address separates the
    // editors, so a choice in one panel does not clear that of another.
    const QString group = m_Controls.GroupName(groupPrefix);
    // The names set the count, so texts must have at least as many entries.
    for (int i = 0; i < names.size(); ++i) {
        ZOptionUI* item = m_Controls.CreateOpt(names[i], texts[i], group);
        item->m_nUserData = i;
        body->Add(item);
        body->AddSpace(10);
    }
    FinishPanel(panel, body);
}

// The body of a panel, started with a line and 10 px.
ZVBoxUI* ZDialFuncPanels::LinedBody(ZVBoxUI* panel)
{
    ZVBoxUI* body = PanelBody(panel);
    AddLine(body);
    body->AddSpace(10);
    return body;
}

ZVBoxUI* ZDialFuncPanels::BuildSetingPanel_Keyboard()
{
    ZVBoxUI* panel = BuildPanel(QStringLiteral("ZDialSettingPage_ZVBox_Keyboard"),
                                QStringLiteral("ZDialSettingPage_COptionUI_KeyBordPage"), QStringLiteral("自定义"), 10);
    panel->EnableTransmitMousePressEvent(false);
    ZVBoxUI* body = PanelBody(panel);
    AddLine(body);
    // The key input supplies the whole content of this body, which starts with a line but without
    // the 10 px gap of LinedBody.
    body->Add(m_KeyInput.Build());
    FinishPanel(panel, body);
    return panel;
}

ZVBoxUI* ZDialFuncPanels::BuildSetingPanel_Mouse()
{
    ZVBoxUI* panel = BuildPanel(QStringLiteral("ZDialSettingPage_ZVBox_Mouse"),
                                QStringLiteral("ZDialSettingPage_COptionUI_MouseKeyPage"), QStringLiteral("鼠标按键"), 10);
    ZVBoxUI* body = LinedBody(panel);
    ZOptionUI* wheel =
        m_Controls.CreateCheckBox(QStringLiteral("ZDialSettingPage_COptionUI_MouseWheel "), QStringLiteral("鼠标滚动"));
    // Replaces the selected picture that CreateCheckBox has set. The box is permanently ticked and
    // disabled; it only informs, and UpdateData_Mouse does not read it.
    SetSelected(*wheel, QStringLiteral("check2_disable.png"), QStringLiteral("dest='-35,6,-11,30' "));
    wheel->Selected(true, false);
    wheel->setEnabled(false);
    body->Add(wheel);
    body->AddSpace(10);
    AddLine(body);
    body->AddSpace(10);
    const QString texts[] = {QStringLiteral("Control"), QStringLiteral("Shift"), QStringLiteral("Option")};
    // Three is the length of both kMouseBits and texts; a new modifier needs an entry in each and
    // a higher limit here.
    for (int i = 0; i < 3; ++i) {
        body->Add(m_Controls.CreateCheckBox(QString::fromLatin1(kMouseBits[i].name), texts[i]));
        body->AddSpace(10);
    }
    FinishPanel(panel, body);
    return panel;
}

ZVBoxUI* ZDialFuncPanels::BuildSetingPanel_Multimedia()
{
    ZVBoxUI* panel = BuildPanel(QStringLiteral("ZDialSettingPage_ZVBox_Multimedia"),
                                QStringLiteral("ZDialSettingPage_COptionUI_MultimediaPage"), QStringLiteral("多媒体"), 10);
    const QString texts[] = {QStringLiteral("上一曲/下一曲"), QStringLiteral("音量调节"), QStringLiteral("上一帧/下一帧")};
    AddRadioItems(panel, QStringLiteral("MultimediaFunc:"), {std::begin(kMultimediaItems), std::end(kMultimediaItems)},
                  {std::begin(texts), std::end(texts)});
    return panel;
}

// `key` is the spelling of the panel's object names, `app` the application.
ZVBoxUI* ZDialFuncPanels::BuildAppPanel(const QString& key, const QString& app)
{
    const QString headerName = key == QLatin1String("Ligtroom") ? QStringLiteral("ZDialSettingPage_COptionUI_LigtroomPage")
                                                                 : QStringLiteral("ZDialSettingPage_COptionUI_%1Page").arg(key);
    ZVBoxUI* panel = BuildPanel(QStringLiteral("ZDialSettingPage_ZVBox_") + key, headerName, app, 10);
    QStringList names, funcs;
    // A default-constructed group supplies the function list, so the panel can be built before any
    // record is loaded. If the application is not found, the lists stay empty and the panel gets
    // no items.
    sMuxFunc_Pellan fresh;
    if (sMuxFuncClass_AppQuickFuncs* set = fresh.FindAppQuickFuncs(app))
        funcs = set->GetQuickFuncs();
    for (const QString& f : funcs)
        names << AppQuickFuncItemName(app, f);
    // The function names serve directly as captions.
    AddRadioItems(panel, key + QStringLiteral("Func:"), names, funcs);
    return panel;
}

ZVBoxUI* ZDialFuncPanels::BuildSetingPanel_Photoshop()
{
    return BuildAppPanel(QStringLiteral("Photoshop"), QStringLiteral("Photoshop"));
}

ZVBoxUI* ZDialFuncPanels::BuildSetingPanel_Ligtroom()
{
    // The two spellings are not interchangeable: the first goes into object names and must match
    // the header table of ZDialFuncEdit, the second is the application name used to find the
    // functions.
    return BuildAppPanel(QStringLiteral("Ligtroom"), QStringLiteral("Lightroom"));
}

ZVBoxUI* ZDialFuncPanels::BuildSetingPanel_Premiere()
{
    return BuildAppPanel(QStringLiteral("Premiere"), QStringLiteral("Premiere Pro"));
}

ZVBoxUI* ZDialFuncPanels::BuildSetingPanel_ClipStudioPaint()
{
    return BuildAppPanel(QStringLiteral("ClipStudioPaint"), QStringLiteral("Clip Studio Paint"));
}

ZVBoxUI* ZDialFuncPanels::BuildSetingPanel_TVPaintAnimation()
{
    return BuildAppPanel(QStringLiteral("TVPaintAnimation"), QStringLiteral("TVPaint Animation"));
}

ZVBoxUI* ZDialFuncPanels::BuildSetingPanel_NoFunctionPage()
{
    ZVBoxUI* panel = BuildPanel(QStringLiteral("ZDialSettingPage_ZVBox_NoFunction"),
                                QStringLiteral("ZDialSettingPage_COptionUI_NoFunctionPage"), QStringLiteral("无功能"), 10);
    // The body stays empty; it exists so that the accordion finds both parts it needs to open this
    // panel.
    FinishPanel(panel, PanelBody(panel));
    return panel;
}

// --- Items --------------------------------------------------------------------

ZOptionUI* ZDialFuncPanels::Option(const QString& name) const { return m_pEditor->findChild<ZOptionUI*>(name); }

bool ZDialFuncPanels::IsSelected(const QString& name) const
{
    ZOptionUI* option = Option(name);
    // An item that does not exist counts as not selected.
    return option && option->IsSelected();
}

void ZDialFuncPanels::Select(const QString& name)
{
    if (ZOptionUI* option = Option(name))
        option->Selected(true, false);
}

// --- Showing a function group -----------------------------------------------

void ZDialFuncPanels::Show(sMuxFunc_Pellan& f)
{
    SetUIStatus_Default(f);
    SetUIStatus_Keyboard(f);
    SetUIStatus_Mouse(f);
    SetUIStatus_Multimedia(f);
    // Every application's panel is set whatever the group's class is, so each already shows its
    // stored choice when the user opens it.
    for (const char* app : sMuxFunc_Pellan::kQuickFuncApps)
        SetUIStatus_App(f, QString::fromLatin1(app));
}

void ZDialFuncPanels::SetUIStatus_Default(const sMuxFunc_Pellan& f)
{
    const int d = f.Default.CurFuncIndex;
    // Indexes 0 to 2 pick their own item and anything else the last one: both -1 and 7 select item
    // 3, and a following Read then stores 3.
    Select(kDefaultItems[d >= 0 && d <= 2 ? d : 3]);
}

void ZDialFuncPanels::SetUIStatus_Keyboard(const sMuxFunc_Pellan& f)
{
    m_KeyInput.Show(f);
}

void ZDialFuncPanels::SetUIStatus_Mouse(const sMuxFunc_Pellan& f)
{
    for (const MouseBit& m : kMouseBits)
        if (ZOptionUI* option = Option(QString::fromLatin1(m.name)))
            option->Selected((f.Mouse.ModifyKeyForMouse & m.bit) != 0, false);
}

void ZDialFuncPanels::SetUIStatus_Multimedia(const sMuxFunc_Pellan& f)
{
    const int m = f.Multimedia.CurFuncIndex;
    // 0 and 1 pick their own item, any other index the last one.
    Select(kMultimediaItems[m >= 0 && m <= 1 ? m : 2]);
}

void ZDialFuncPanels::SetUIStatus_App(sMuxFunc_Pellan& f, const QString& app)
{
    sMuxFuncClass_AppQuickFuncs* set = f.FindAppQuickFuncs(app);
    if (!set)
        return;
    // Goes by function name and not by index; if no item has that name, the panel's selection
    // stays as it was.
    Select(AppQuickFuncItemName(app, set->GetCurFuncName()));
}

// --- Writing into a function group ------------------------------------------

void ZDialFuncPanels::Read(sMuxFunc_Pellan& g) const
{
    // Writes the choices of all these classes, not just the current one. The class itself is not
    // set here; that is done by ZDialFuncEdit::ApplyHeader.
    UpdateData_Default(g);
    UpdateData_Mouse(g);
    UpdateData_Multimedia(g);
    for (const char* app : sMuxFunc_Pellan::kQuickFuncApps)
        UpdateData_App(g, QString::fromLatin1(app));
}

template <size_t N>
int ZDialFuncPanels::FirstSelected(const QString (&names)[N]) const
{
    // The result is the position in the table and doubles as the stored index, so reordering a
    // table changes what saved records mean.
    for (size_t i = 0; i < N; ++i)
        if (IsSelected(names[i]))
            return static_cast<int>(i);
    return -1;
}

void ZDialFuncPanels::UpdateData_Default(sMuxFunc_Pellan& g) const
{
    // With nothing selected the group keeps its former index.
    if (const int i = FirstSelected(kDefaultItems); i >= 0)
        g.Default.CurFuncIndex = i;
}

void ZDialFuncPanels::UpdateData_Mouse(sMuxFunc_Pellan& g) const
{
    // Rebuilt from zero, so an unticked box clears its bit. Ctrl and Alt ticked give 1 | 4 = 5.
    uint16_t mask = 0;
    for (const MouseBit& m : kMouseBits)
        if (IsSelected(QString::fromLatin1(m.name)))
            mask |= m.bit;
    g.Mouse.ModifyKeyForMouse = mask;
}

void ZDialFuncPanels::UpdateData_Multimedia(sMuxFunc_Pellan& g) const
{
    if (const int i = FirstSelected(kMultimediaItems); i >= 0)
        g.Multimedia.CurFuncIndex = i;
}

void ZDialFuncPanels::UpdateData_App(sMuxFunc_Pellan& g, const QString& app) const
{
    sMuxFuncClass_AppQuickFuncs* set = g.FindAppQuickFuncs(app);
    if (!set)
        return;
    // The list comes from the group being written, so i is an index into that group's own
    // functions. Without a selected item the current function stays.
    const QStringList funcs = set->GetQuickFuncs();
    for (int i = 0; i < funcs.size(); ++i) {
        if (IsSelected(AppQuickFuncItemName(app, funcs[i]))) {
            set->SetCurFuncIndex(i);
            return;
        }
    }
}

QString ZDialFuncPanels::SelectedHeader() const
{
    // If several headers were selected, the first in table order would win. The empty result for
    // none makes ApplyHeader keep the group's application.
    for (const ZDialFuncEdit::ClassHeader& h : ZDialFuncEdit::Headers())
        if (IsSelected(QString::fromLatin1(h.header)))
            return QString::fromLatin1(h.header);
    return QString();
}
