/*
 * Covers a screen with the picture of a device and labels its hard keys and dials, each label
 * joined to its key by a bent line. ShowModal records the device, application and screen, shows
 * the window and posts a command to itself; RelayoutUI answers it by loading the layout, the
 * picture and the label positions. The canvas then calls back into DrawEKeyV, which reads the key
 * functions from the settings at each paint.
 */
#include "pages/keys/ZShowEKeyValueDlg.h"

#include "common/base/ZJsonRead.h"
#include "common/bus/ZCmd.h"
#include "common/bus/ZMsgNames.h"
#include "common/res/ZDevImgMng.h"
#include "common/res/ZResLoader.h"
#include "pages/keys/EKeyValueGeometry.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/records/sUIMKeyInfo.h"
#include "settings/records/sUIShortkeyInfo.h"
#include "settings/records/sUITabletConfig.h"
#include "settings/store/IEKeySetting.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZContainerUI.h"
#include "skin/ZFontMng.h"
#include "skin/ZGDI.h"
#include "skin/ZUI.h"

#include <QPainter>

ZShowEKeyValueDlg* ZShowEKeyValueDlg::m_pInstance = nullptr;

namespace {

// Posted by ShowModal and answered in OnCmd, which is how the loading is put off until the window
// is up.
const QString kRelayout = QStringLiteral("ZShowEKeyValueDlg_ShowEKeyValue");
const QString kDlgClose = QStringLiteral("ZShowEKeyValueDlg_ButtonUI_Close");
const unsigned kLeaderColour = 0xFFED650E;
const unsigned kBackground = 0xFF080808;

// Key functions that have nothing to show on the picture.
bool Unlabelled(uint32_t func)
{
    return func == 0x10000 || func == 0x20000 || func == 0x20000000 || func == 0x40000000 || func == 0x80000000;
}

ZQX::RECT RectOf(const Json::Value& v)
{
    return ZQX::RECT(ZJson::Int(v, "left"), ZJson::Int(v, "top"), ZJson::Int(v, "right"), ZJson::Int(v, "bottom"));
}

ZQX::POINT PointOf(const Json::Value& v) { return ZQX::POINT(ZJson::Int(v, "x"), ZJson::Int(v, "y")); }

} // namespace

// Creates the dialog at the first call and hands out the same one afterwards, so the parent counts
// only that first time. If the dialog is destroyed, its destructor clears the pointer and the next
// call creates a new one.
ZShowEKeyValueDlg* ZShowEKeyValueDlg::GetInstance(QWidget* parent)
{
    if (!m_pInstance) {
        m_pInstance = new ZShowEKeyValueDlg(parent);
        m_pInstance->setModal(true);
    }
    return m_pInstance;
}

ZShowEKeyValueDlg::ZShowEKeyValueDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    ZUI::SetWidgetBackColor(this, QColor::fromRgba(kBackground));
    BuildItems();
    hide();
}

ZShowEKeyValueDlg::~ZShowEKeyValueDlg()
{
    // The picture is a plain QImage owned by this object; RelayoutUI deletes it too when it loads
    // another.
    delete m_pDevImg;
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void ZShowEKeyValueDlg::BuildItems()
{
    auto* column = new ZVBox;
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new ZHBox;
    row->m_nItemSize = 28;
    row->addStretch();
    ZButton* close = ZButton::Create(kDlgClose, QString(), 0xFF000000, 10, 28, 28);
    close->SetNormalImage(ZResLoader::GetImgP(QStringLiteral("close2_normal.png")));
    close->SetHotImage(ZResLoader::GetImgP(QStringLiteral("close2_hot.png")));
    connect(close, &ZButton::Clicked, this, &ZShowEKeyValueDlg::OnClicked);
    row->Add(close);
    column->Add(row);

    m_pCanvas = new ZCanvasUI;
    m_pCanvas->m_clrBK = QColor::fromRgba(kBackground);
    m_pCanvas->m_nFontID = 4;
    // The paint hook is a static function, so this travels along as its data and DrawEKeyV_wrap
    // casts it back.
    m_pCanvas->SetPaintFunc(&ZShowEKeyValueDlg::DrawEKeyV_wrap, this);
    column->addWidget(m_pCanvas, 1);
    setLayout(column);
}

void ZShowEKeyValueDlg::ShowModal(QWidget*, QRect screenRect, QString rdCode, QString appPath)
{
    // A second request for the device already shown closes the overlay, so the same key opens and
    // closes it. A request for another device goes on and changes the content in place.
    if (isVisible() && m_strRDCode == rdCode) {
        hide();
        return;
    }
    // RelayoutUI and the painting read these members, so they are set before the window is shown
    // and the command is posted.
    m_rcScreen = screenRect;
    m_strRDCode = rdCode;
    m_strAppPath = appPath;
    setFixedSize(screenRect.width(), screenRect.height());
    move(screenRect.topLeft());
    show();
    // The layout is loaded once the overlay is on screen.
    ZCmd::PostCmd(kRelayout, sCmdParam(), false);
}

void ZShowEKeyValueDlg::OnClicked(ZButton* button)
{
    if (button && button->objectName() == kDlgClose)
        hide();
}

void ZShowEKeyValueDlg::OnCmd(QString name, sCmdParam&)
{
    if (name == ZMsg::DevDisConnected || name == ZMsg::LumivexChanged || name == ZMsg::MsgType_Exit)
        hide();
    else if (name == kRelayout)
        RelayoutUI();
}

void ZShowEKeyValueDlg::RelayoutUI()
{
    // A device without a layout ends here, before the picture and the label positions are touched.
    if (!IDevLayout::GetDevMarkInfo(m_strRDCode, m_DevLayout))
        return;
    QImage* picture = ZDevImgMng::LoadImg(IDevLayout::DevPic(m_strRDCode));
    delete m_pDevImg;
    m_pDevImg = picture;
    IDevLayout::GetEKeyView(m_strRDCode, m_vEKeyView);
    if (m_pCanvas)
        m_pCanvas->update();
}

// Turns the application path into the name of its configuration and reads that one for the device
// shown.
bool ZShowEKeyValueDlg::ShownConfig(sUITabletConfig& config) const
{
    return IEKeySetting::GetTabletConfig(m_strRDCode, IEKeySetting::GetAppCfgName(m_strRDCode, m_strAppPath), config);
}

ZQX::POINT ZShowEKeyValueDlg::GetVPoint(const ZQX::POINT& point, const ZQX::RECT& rect)
{
    return EKeyValueGeometry::GetVPoint(point, rect);
}

void ZShowEKeyValueDlg::DrawEKeyV_wrap(ZCanvasUI* canvas, QPainter& painter, const QRect& rect, void* data)
{
    static_cast<ZShowEKeyValueDlg*>(data)->DrawEKeyV(canvas, painter, rect);
}

void ZShowEKeyValueDlg::DrawEKeyV(ZCanvasUI* canvas, QPainter& painter, const QRect&)
{
    using namespace EKeyValueGeometry;
    // The window is shown before RelayoutUI has run, so the first paint can come while there is no
    // picture yet.
    if (!m_pDevImg || !canvas)
        return;
    const QFont* font = ZFontMng::Font(4);
    if (font)
        painter.setFont(*font);
    // Read at each paint and not kept, so a changed key function appears with the next repaint.
    sUITabletConfig config;
    ShownConfig(config);

    const QSize layoutSize(m_DevLayout.width, m_DevLayout.height);
    const ZQX::POINT o = PictureOrigin(canvas->size(), layoutSize);
    // Drawn at the layout's size whatever the image measures, because the key positions are given
    // in layout coordinates; o moves them to where the picture sits on the canvas.
    painter.drawImage(QRect(QPoint(o.x, o.y), layoutSize), *m_pDevImg);

    sDevLayout layout;
    IDevLayout::GetDevMarkInfo(m_strRDCode, layout);
    // Finds where a label and its line go. The key's own rectangle and centre serve as the
    // default: a key at 10,20,50,40 without an entry gets 30,30 for both points. An entry in the
    // label positions replaces all three values.
    auto place = [&](int type, int num, const ZQX::RECT& keyRect, ZQX::RECT& band, ZQX::POINT& mid0,
                     ZQX::POINT& mid1) {
        band = keyRect;
        mid0 = mid1 = ZGDI::CenterPoint(keyRect);
        Json::Value item;
        if (IDevLayout::FindEKeyVItem(m_vEKeyView, type, num, item)) {
            band = RectOf(ZJson::Member(item, "rcV"));
            mid0 = PointOf(ZJson::Member(item, "ptMid0"));
            mid1 = PointOf(ZJson::Member(item, "ptMid1"));
        }
    };
    auto draw = [&](const QString& text, const Leader& l) {
        ZGDI::DrawLine(painter, l.p0, l.p1, kLeaderColour, 1);
        ZGDI::DrawLine(painter, l.p1, l.end, kLeaderColour, 1);
        ZGDI::DrawText(text, painter, l.box, Qt::white, false);
    };
    // The widths must be measured in the font the painter uses, or the boxes would not fit their
    // texts.
    const QFont measure = font ? *font : painter.font();

    for (size_t i = 0; i < layout.HKeys.size(); ++i) {
        const sDevKey& key = layout.HKeys[i];
        // Skipped keys still use up their index, so number i keeps matching both the position
        // entry and the name HKey plus i.
        if (key.FuncType == 1)
            continue;
        ZQX::RECT band;
        ZQX::POINT mid0, mid1;
        // Hard keys are looked up as type 0 and dials, further down, as type 2.
        place(0, static_cast<int>(i), key.Pos, band, mid0, mid1);
        sUIShortkeyInfo func;
        config.GetShortkeyInfo(QStringLiteral("HKey") + QString::number(i), func);
        if (Unlabelled(func.EKFunc))
            continue;
        const QString text = func.GetFuncText(QString(), false);
        const int bw = LabelWidth(ZGDI::GetTextSize(text, measure).width());
        draw(text, KeyLeader(o, band, mid0, mid1, bw, false));
    }
    for (size_t j = 0; j < layout.MKeys.size(); ++j) {
        ZQX::RECT band;
        ZQX::POINT mid0, mid1;
        place(2, static_cast<int>(j), layout.MKeys[j].Pos, band, mid0, mid1);
        sUIMKeyInfo dial;
        // A dial with no stored entry is labelled with the text of a default record. Unlike the
        // hard keys, no dial is left out.
        if (!config.GetMKeyInfo(sUIMKeyInfo::MKeyName(static_cast<int>(j)), dial))
            dial = sUIMKeyInfo();
        const QString text = dial.GetText();
        const int bw = LabelWidth(ZGDI::GetTextSize(text, measure).width());
        draw(text, KeyLeader(o, band, mid0, mid1, bw, true));
    }
}
