// The hub's pen options and the tip that announces a newly connected device.
#include "pages/device/ZDevDetailPage.h"

#include "common/base/ZJsonRead.h"
#include "common/res/ZColorCfg.h"
#include "common/sys/ZGlobal.h"
#include "common/text/ZTextConvert.h"
#include "model/DevInterface.h"
#include "model/ZPageParts.h"
#include "model/ZPenList.h"
#include "pages/keys/ZDialSettingPage.h"
#include "pages/keys/ZKeySettingPage.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/records/sTabletInfo.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZFontMng.h"
#include "skin/ZUI.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

using namespace ZPageParts;

namespace {

// What the previous tip call saw, for the life of the process.
struct TipMemory {
    // False until the first tip call or SetConnectTipMemory, so that an unset time is not taken
    // for a real one.
    bool called = false;
    qint64 time = 0;   // the monotonic clock's
    std::vector<QString> devices;
};
TipMemory& Memory()
{
    static TipMemory memory;
    return memory;
}

// Stored pens are looked up by device type, not by UUID, so two devices of one type share a list.
std::vector<int> PensOfCurrentDevice()
{
    std::vector<int> pens;
    ZPenList::GetPenList(DevInterface::GetCurTabletInfo().sDevType, pens);
    return pens;
}

// The pens the list shows: the stored ones, or while no pen is known the pen
// the driver takes a report without a pen number for (not stored).
std::vector<int> PensShown()
{
    // The result is never empty, which UpdatePenList relies on when it calls pens.back().
    std::vector<int> pens = PensOfCurrentDevice();
    if (pens.empty())
        pens.push_back(IDevLayout::PenOfReport(0, IDevLayout::OwnPenID(DevInterface::GetCurTabletInfo().sPenType)));
    return pens;
}

} // namespace

// Id 7 gives "Opt_PenItem_7". Options are created and later found by this name, so both sides must
// build it here.
QString ZDevDetailPage::OptName_Pen(int id) { return QStringLiteral("%1_%2").arg(QStringLiteral("Opt_PenItem")).arg(id); }

QString ZDevDetailPage::PenType(int id)
{
    // Keeps what follows the last underscore: "A_B_C" gives "C". Without an underscore lastIndexOf
    // returns -1, so mid(0) keeps the whole code, and an empty code stays empty.
    const QString code = IDevLayout::GetRDCodeByPenID(id);
    return code.mid(code.lastIndexOf(QLatin1Char('_')) + 1);
}

// Builds one pen option with its hidden remove button. The event filter installed here is what
// shows the button on hover, through PenOptionFilter.
ZOptionUI* ZDevDetailPage::CreateUI_PenOpt(int id, QString group)
{
    ZOptionUI* opt = ZOptionUI::Create(OptName_Pen(id), QString(), QColor(0, 0, 0, 0), 4, 56, 39, group);
    opt->m_nUserData = id;
    SetNormal(*opt, QStringLiteral("pen_normal.png"));
    SetSelected(*opt, QStringLiteral("pen_selected.png"));
    SetHot(*opt, QStringLiteral("pen_hot.png"));
    const QString type = PenType(id);
    opt->setToolTip(type.isEmpty() ? ZTextConvert::Text(QString::fromUtf8("数位笔")) : type);
    opt->installEventFilter(this);
    connect(opt, &ZOptionUI::SelectChanged, this, &ZDevDetailPage::OnSelectChanged);

    ZButton* remove = ZButton::Create(QStringLiteral("ZButtonUI_RemovePen"), QString(), 0, 2, 12, 12);
    remove->m_nUserData = id;
    SetNormal(*remove, QStringLiteral("dele2_normal.png"));
    SetHot(*remove, QStringLiteral("dele2_hot.png"));
    // The option owns the button, which is placed by fixed geometry. Each option's button has the
    // same object name, so a search for it must start at its option, not at the list.
    remove->setParent(opt);
    remove->setGeometry(42, 5, 12, 12);
    remove->setVisible(false);
    connect(remove, &ZButton::Clicked, this, &ZDevDetailPage::OnBtnClicked);
    return opt;
}

// Shows, styles and selects options that already exist in the pen box; it creates none. A pen
// without an option is skipped, and an idToSelect that is not among the shown pens selects
// nothing.
void ZDevDetailPage::UpdatePenList(int idToSelect)
{
    const std::vector<int> pens = PensShown();
    for (int i = 0; i < m_pPenList->GetItemCount(); ++i)
        m_pPenList->GetItemAt(i)->setVisible(false);

    int itemHeight = 0;
    for (int id : pens) {
        auto* opt = m_pPenList->findChild<ZOptionUI*>(OptName_Pen(id));
        if (!opt)
            continue;
        opt->setVisible(true);
        if (id == idToSelect)
            opt->Selected(true, true);
        if (auto* remove = opt->findChild<ZButton*>(QStringLiteral("ZButtonUI_RemovePen")))
            remove->setVisible(false);
        if (itemHeight == 0)
            itemHeight = opt->GetFixedHeight();
        // Set again on each call, because adding or removing a pen changes which one is last. With
        // pens 3, 7 and 9, the first two get the hover colour and 9 gets none.
        if (id != pens.back()) {
            opt->SetNormalBKImage(static_cast<QImage*>(nullptr));
            opt->SetHotBKImage(static_cast<QImage*>(nullptr));
            const QColor hot = QColor::fromRgba(ZColorCfg::GetColor(QStringLiteral("ZDevDetailPage_PenOpt_HotBK")));
            opt->m_clrHotBK = hot;
            opt->m_clrSelectedHotBK = hot;
        } else {
            // The last pen shows no hover or selection background.
            opt->SetNormalBKImage(static_cast<QImage*>(nullptr));
            opt->SetHotBKImage(static_cast<QImage*>(nullptr));
            opt->m_clrHotBK = QColor();
            opt->m_clrSelectedHotBK = QColor();
        }
    }
    // The box grows with its items up to three item heights. With an item height of 39, a total of
    // 78 stays 78 and a total of 156 is cut to 117. If no option was found, itemHeight is 0 and
    // the total is used as it is.
    const int total = m_pPenList->ItemsTotalHeight();
    m_pPenList->setFixedHeight(itemHeight > 0 && total >= 3 * itemHeight ? 3 * itemHeight : total);
    m_pPenList->Relayout();
}

void ZDevDetailPage::OnRemovePen(int id)
{
    const QString type = DevInterface::GetCurTabletInfo().sDevType;
    ZPenList::RemovePen(type, id);
    // Read again after the removal, so front() is a remaining pen. That pen gets selected
    // whichever one was removed; if none is left, the list is not refreshed.
    const std::vector<int> pens = PensOfCurrentDevice();
    if (!pens.empty())
        UpdatePenList(pens.front());
}

void ZDevDetailPage::OnPenChanged(sCmdParam& param)
{
    sTabletInfo reporter;
    DevInterface::GetDevInfo(ZJson::String(param.vParam, "UUID"), reporter);
    const QString type = DevInterface::GetCurTabletInfo().sDevType;
    // Compares types, not UUIDs, so a report from another device of the same type is accepted.
    if (reporter.sDevType != type)
        return;
    const int pen = ZJson::Int(param.vParam, "PenID");
    // The one pen the list shows already (the device's own pen while none is
    // known): remembered and current, and the user stays where they are.
    if (PensShown() == std::vector<int>{pen}) {
        if (ZPenList::IsNewPen(type, pen))
            ZPenList::AddPen(type, pen);
        DevInterface::SetCurPen(pen, false);
        return;
    }
    // Another pen: its page replaces what was open, edits included.
    const bool isNew = ZPenList::IsNewPen(type, pen);
    // A repeated report of the current pen ends here, before the editors are cancelled, so open
    // edits survive it.
    if (!isNew && pen == DevInterface::GetCurPenID())
        return;
    ZKeySettingPage::GetInstance()->Cancel();
    ZDialSettingPage::GetInstance()->Cancel();
    if (isNew) {
        // Must precede UpdatePenList, which reads the stored list and could not select a pen
        // missing from it.
        ZPenList::AddPen(type, pen);
        UpdatePenList(pen);
    } else {
        // The set of pens is unchanged here, so selecting the option is enough and the list is not
        // rebuilt.
        DevInterface::SetCurPen(pen, false);
        if (auto* opt = m_pPenList->findChild<ZOptionUI*>(OptName_Pen(pen)))
            opt->Selected(true, true);
    }
}

bool ZDevDetailPage::PenOptionFilter(QObject* object, QEvent* event)
{
    if (auto* remove = object->findChild<ZButton*>(QStringLiteral("ZButtonUI_RemovePen"))) {
        // Counts stored pens, so the last one cannot be removed by hovering. The check runs on
        // whatever event arrives, which also hides a button left visible when the list shrinks to
        // one.
        if (PensOfCurrentDevice().size() < 2)
            remove->setVisible(false);
        else if (event->type() == QEvent::Enter)
            remove->setVisible(true);
        else if (event->type() == QEvent::Leave)
            remove->setVisible(false);
    }
    // The base filter returns false, so the option still receives its enter and leave events.
    return QWidget::eventFilter(object, event);
}

// ---- connect tip ----

ZVBoxUI* ZDevDetailPage::CreateUI_DevConnectedTip()
{
    // Created without a parent and returned to the caller. It also sets m_pConnectTipText, so it
    // has to run before ShowDevConenctedTip.
    auto* tip = new ZVBoxUI;
    tip->setObjectName(QStringLiteral("ZDevDetailPage_ConnectTip"));
    tip->setFixedWidth(400);
    tip->m_clrBK = QColor::fromRgba(ZColorCfg::dwColor_SettingPageBK);
    tip->m_szRound = ZQX::SIZE{8, 8};
    ZUI::SetShadowEffect(tip, ZColorCfg::GetColor(QStringLiteral("Shadow")));
    tip->AddSpace(12);

    auto* title = new ZHBoxUI;
    title->setFixedHeight(21);
    title->AddSpace(16);
    auto* dot = new ZControlUI;
    dot->setFixedSize(20, 20);
    dot->SetNormalBKImage(SkinImage(QStringLiteral("dot_green.png")), QString());
    title->Add(dot);
    title->AddSpace(1);
    title->Add(LeftLabel(QString(), QString::fromUtf8("连接到新设备"), ZColorCfg::dwColor_Text, 36, 0, 21));
    ZButton* close = ZButton::Create(QStringLiteral("ZButtonUI_CloseDevConnectedTip"), QString(), 0, 4, 20, 20);
    SetNormal(*close, QStringLiteral("close3_normal.png"));
    SetHot(*close, QStringLiteral("close3_hot.png"));
    connect(close, &ZButton::Clicked, this, &ZDevDetailPage::OnBtnClicked);
    title->Add(close);
    title->AddSpace(12);
    tip->Add(title);
    tip->AddSpace(4);

    m_pConnectTipText = LeftLabel(QStringLiteral("ZDevDetailPage_ConnectTip_Text"), QString::fromUtf8("您已成功连接"),
                                  ZColorCfg::dwColor_TipText, 4, 0, 18);
    m_pConnectTipText->m_rcTextInset = ZQX::RECT{38, 0, 16, 0};
    // Breaks inside a word where needed, so a long product name stays within the fixed width.
    m_pConnectTipText->m_TextOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    tip->Add(m_pConnectTipText);
    tip->AddSpace(12);
    tip->setFixedHeight(tip->ItemsTotalHeight());
    return tip;
}

void ZDevDetailPage::SetConnectTipMemory(qint64 time, const std::vector<QString>& devices)
{
    // Marks the memory as called, so the next ShowDevConenctedTip measures from the given time
    // instead of starting its own quiet period.
    Memory() = TipMemory{true, time, devices};
}

void ZDevDetailPage::ShowDevConenctedTip()
{
    std::vector<QString> ids;
    DevInterface::GetDevList(ids);
    const qint64 now = ZGlobal::Time_GetMonotonic();
    TipMemory& memory = Memory();
    // The first call sets the time to now, so the difference below is 0 and it only records the
    // devices.
    if (!memory.called) {
        memory.called = true;
        memory.time = now;
    }
    // Lists in quick succession (the devices found at start-up among them)
    // are told quietly; what they hold is not announced later.
    if (now - memory.time < 500) {
        // The quiet period restarts with each call: calls at 0, 400 and 800 are all quiet, and one
        // at 1300 is compared again, since 500 is not below 500.
        memory.time = now;
        memory.devices = ids;
        return;
    }
    memory.time = now;
    // The first device of the list that is new and not the one shown.
    const QString current = DevInterface::GetCurTabletInfo().UUID;
    QString fresh;
    // With A remembered and current and a list of A, B, C, the tip names B. C is remembered too
    // and not announced by the next call.
    for (const QString& id : ids)
        if (id != current && std::find(memory.devices.begin(), memory.devices.end(), id) == memory.devices.end()) {
            fresh = id;
            break;
        }
    // Replaced even when nothing is new, so a device that left the list counts as new when it
    // returns.
    memory.devices = ids;
    if (fresh.isEmpty())
        return;

    sTabletInfo info;
    DevInterface::GetDevInfo(fresh, info);
    m_pConnectTipText->SetText(ZTextConvert::Text(QString::fromUtf8("您已成功连接")) + " " + info.GetProductName());
    QFont font = *ZFontMng::Font(m_pConnectTipText->m_nFontID);
    const QSize text = ZGlobal::GetTextSize(m_pConnectTipText->m_strText, font);
    // Estimates the wrapped height from the one-line width. The insets leave 400 - 38 - 16 = 346,
    // and 344 stays just below that. A width of 700 gives 700 / 344 + 1 = 3 lines.
    const int height = text.height() * (text.width() / 344 + 1);
    m_pConnectTipText->setFixedHeight(height < 19 ? 18 : height);
    // Needs the label's new height, so it follows the line that sets it.
    m_pConnectTip->setFixedHeight(m_pConnectTip->ItemsTotalHeight());
    m_pConnectTip->Relayout();
    m_pConnectTip->setVisible(true);
    m_pConnectTip->raise();
    // Starting a running timer restarts it, so a newer device gets the full five seconds.
    m_pConnectTipTimer->start(5000);
    WatchApplication(true);
}

void ZDevDetailPage::OnTimeOut_ConnectTip()
{
    m_pConnectTip->setVisible(false);
    // Ends the timer after one timeout, even if it is a repeating one.
    m_pConnectTipTimer->stop();
}

void ZDevDetailPage::OnCloseDevConnectedTip()
{
    // The timer keeps running; its timeout then only hides the tip again.
    m_pConnectTip->setVisible(false);
    WatchApplication(false);
}

void ZDevDetailPage::WatchApplication(bool on)
{
    // Repeated calls with the same state do nothing, so the filter is installed once at most.
    // Without an application object the flag stays unchanged.
    if (on == m_bWatchingApp || !qApp)
        return;
    // A filter on the application object sees the events of its other objects too, so it is
    // installed on demand rather than permanently.
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
    m_bWatchingApp = on;
}
