/*
 * Builds and runs a small frameless confirmation box. The constructor lays out title, body and the
 * buttons chosen by the mask; callers may then change the public label and button fields. DoModal
 * fits the height to the current texts and blocks in exec until a button, a bus command or Qt's
 * own closing ends it. The endings here store a result first and hide the dialog afterwards, as
 * hiding is what lets exec return that result. Reset puts texts and looks back to defaults, so
 * that one instance can be shown again.
 */
#include "skin/ZMsgDlg.h"

#include "common/bus/ZCmd.h"
#include "common/res/ZColorCfg.h"
#include "platform/PlatformTranslucency.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZFontMng.h"
#include "skin/ZGDI.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

constexpr int kWidth = 265;
// Lower limit of the height. The spacers and the button row built below already take 31 + 18 + 22
// + 24 + 28 = 123 of it.
constexpr int kMinHeight = 146;

} // namespace

// The mask has to be stored before BuildItems runs, because it decides there which buttons exist.
ZMsgDlg::ZMsgDlg(QWidget* parent, int buttons) : QDialog(parent), m_nBtnMask(buttons) { BuildItems(); }

// Called once, from the constructor. A button whose bit is missing in the mask is not created and
// its member stays null, so code that uses m_pBtnCancel or m_pBtnOK must check it first.
void ZMsgDlg::BuildItems()
{
    setFixedSize(kWidth, kMinHeight);
    // The flag is added to the present ones to keep Qt::Dialog, which makes this a window of its
    // own even when it has a parent.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Without a window system that blends, clear corners and margins would
    // show black: the dialog is then an opaque box of its own colour.
    const bool blends = Platform::Translucency::Supported();
    const QColor boxColour = QColor::fromRgbF(0.898, 0.898, 0.898, blends ? 0.95 : 1.0);
    setAttribute(Qt::WA_TranslucentBackground, blends);
    QPalette palette = this->palette();
    palette.setBrush(QPalette::All, backgroundRole(), blends ? QBrush(Qt::transparent) : QBrush(boxColour));
    setPalette(palette);
    setAutoFillBackground(true);

    m_pBox = new ZVBoxUI;
    m_pBox->m_clrBK = boxColour;
    m_pBox->m_szRound = ZQX::SIZE(4, 4);
    m_pBox->SetInset(ZQX::RECT(24, 0, 24, 0));

    m_pTitle = ZLabelUI::Create(QString(), QString::fromUtf8("确定要删除吗？"), 0x000000, 5, 0, 20);
    m_pText = ZLabelUI::Create(QString(), QString::fromUtf8("此操作不可撤回，将永久删除"), 0x000000, 2, 0, 16);
    auto* row = new ZHBoxUI;
    row->setFixedHeight(28);
    row->AddStretch();
    if (m_nBtnMask & BtnCancel) {
        m_pBtnCancel = ZButton::Create("ButtonUI_Cancel", QString::fromUtf8("取消"), 0x000000, 2, 79, 28);
        m_pBtnCancel->m_clrBK = QColor::fromRgbF(0.65, 0.65, 0.65, 1.0);
        m_pBtnCancel->m_szRound = ZQX::SIZE(4, 4);
        row->Add(m_pBtnCancel);
        connect(m_pBtnCancel, &ZButton::Clicked, this, &ZMsgDlg::OnClicked);
    }
    // The gap goes in for a single button as well: it then follows a lone Cancel or precedes a
    // lone OK.
    if (m_nBtnMask & (BtnCancel | BtnOK))
        row->AddSpace(20);
    if (m_nBtnMask & BtnOK) {
        m_pBtnOK = ZButton::Create("ButtonUI_OK", QString::fromUtf8("确定"), 0x000000, 2, 79, 28);
        m_pBtnOK->m_clrBK = ZGDI::RGBColor(ZColorCfg::dwColor_Pellan);
        m_pBtnOK->m_szRound = ZQX::SIZE(4, 4);
        row->Add(m_pBtnOK);
        connect(m_pBtnOK, &ZButton::Clicked, this, &ZMsgDlg::OnClicked);
    }
    row->AddStretch();

    m_pBox->AddSpace(31);
    m_pBox->Add(m_pTitle);
    m_pBox->AddSpace(18);
    m_pBox->Add(m_pText);
    m_pBox->AddSpace(22);
    m_pBox->Add(row);
    m_pBox->AddSpace(24);

    auto* layout = new QVBoxLayout(this);
    const int margin = blends ? 5 : 0;
    layout->setContentsMargins(margin, margin, margin, margin);
    // Adding the box to the layout makes it a child of the dialog, which then deletes it.
    layout->addWidget(m_pBox);
}

// Estimates the line count from the width the text has on a single line. With 207 available, a
// text 300 wide and 20 high gives 300 / 207 + 1 = 2 lines, so 40. A text of exactly 207 also
// counts as two lines. Without available width one line is assumed.
int ZMsgDlg::TitleHeight(int textWidth, int lineHeight, int available)
{
    return available > 0 ? lineHeight * (textWidth / available + 1) : lineHeight;
}

// Counts lines as TitleHeight does, then adds half again as line spacing: 300 wide and 16 high in
// 207 gives 2 lines, 16 * 2 * 1.5 = 48.
int ZMsgDlg::BodyHeight(int textWidth, int lineHeight, int available)
{
    const int lines = available > 0 ? textWidth / available + 1 : 1;
    return static_cast<int>(lineHeight * lines * 1.5);
}

// Must run after the last change of text or font id, since it measures what the labels hold now.
// The label heights are set before the total is read from the box.
void ZMsgDlg::UpdateSize()
{
    QFont& titleFont = *ZFontMng::Font(m_pTitle->m_nFontID);
    QFont& bodyFont = *ZFontMng::Font(m_pText->m_nFontID);
    const QSize title = ZGDI::GetTextSize(m_pTitle->m_strText, titleFont);
    const QSize body = ZGDI::GetTextSize(m_pText->m_strText, bodyFont);
    // With the width of 265 and the insets of 24 this is 265 - 1 - 24 - 24 - 9 = 207.
    const int available = width() - 1 - m_pBox->m_rcInset.left - m_pBox->m_rcInset.right - 9;
    m_pTitle->setFixedHeight(TitleHeight(title.width(), title.height(), available));
    m_pText->setFixedHeight(BodyHeight(body.width(), body.height(), available));
    const int total = m_pBox->ItemsTotalHeight();
    // The larger of the two heights: a total of 160 is used as it is, 120 becomes 146.
    setFixedSize(kWidth, total >= kMinHeight + 1 ? total : kMinHeight);
}

int ZMsgDlg::DoModal()
{
    UpdateSize();
    // QDialog::exec clears the result when it starts, so an ending that stores none, such as Esc,
    // comes back as 0.
    return exec() == 1 ? 1 : 0;
}

// The null test matters when a button was not built: a null sender would otherwise equal its null
// member and end the dialog. An unknown sender leaves it open.
void ZMsgDlg::OnClicked(ZButton* button)
{
    if (button && button == m_pBtnOK)
        setResult(1);
    else if (button && button == m_pBtnCancel)
        setResult(0);
    else
        return;
    hide();
}

// Both commands end the dialog as if cancelled. After a disconnection it remains a handler and can
// be shown again; on exit it also leaves the command bus.
void ZMsgDlg::OnCmd(QString name, sCmdParam&)
{
    if (name == QLatin1String("DevDisConnected")) {
        setResult(0);
        hide();
    } else if (name == QLatin1String("MsgType_Exit")) {
        setResult(0);
        // The cast passes the ICmdMsgHandler part of this object, whose address is not that of its
        // QDialog part.
        ZCmd::UnRegiste(static_cast<ICmdMsgHandler*>(this));
        close();
    }
}

// The defaults here are not those of BuildItems: buttons become 100 x 32 instead of 79 x 28, and
// the labels take other font ids. The label heights of 30 last only until the next UpdateSize,
// which DoModal calls.
void ZMsgDlg::Reset()
{
    setFixedSize(kWidth, kMinHeight);
    m_pTitle->SetText(QString::fromUtf8("确定要删除吗？"));
    m_pTitle->m_clrText = ZGDI::RGBColor(ZColorCfg::dwColor_Text);
    m_pTitle->m_nFontID = 6;
    m_pTitle->setFixedHeight(30);
    m_pText->SetText(QString::fromUtf8("此操作不可撤回，将永久删除"));
    m_pText->m_clrText = ZGDI::RGBColor(ZColorCfg::dwColor_TipText);
    m_pText->m_nFontID = 4;
    m_pText->setFixedHeight(30);
    for (ZButton* button : {m_pBtnCancel, m_pBtnOK}) {
        if (!button)
            continue;
        button->m_nFontID = 2;
        button->setFixedSize(100, 32);
    }
    if (m_pBtnCancel) {
        m_pBtnCancel->SetText(QString::fromUtf8("取消"));
        m_pBtnCancel->m_clrBK = QColor::fromRgbF(0.65, 0.65, 0.65, 1.0);
        m_pBtnCancel->m_szRound = ZQX::SIZE(4, 4);
    }
    if (m_pBtnOK) {
        m_pBtnOK->SetText(QString::fromUtf8("确定"));
        m_pBtnOK->m_clrBK = ZGDI::RGBColor(ZColorCfg::dwColor_Pellan);
        m_pBtnOK->m_szRound = ZQX::SIZE(7, 7);
    }
}

void ZMsgDlg::mousePressEvent(QMouseEvent* e)
{
    // Kept in dialog coordinates, as the offset of the grabbed point from the window's corner.
    m_ptPress = e->localPos().toPoint();
    m_bDragging = true;
}

// Keeps the grabbed point under the cursor: pressed at (40, 10) and dragged to screen (500, 300),
// the window goes to (460, 290). This needs the frameless window, because move() places the frame
// and not the client area.
void ZMsgDlg::mouseMoveEvent(QMouseEvent* e)
{
    if (m_bDragging)
        move(e->screenPos().toPoint() - m_ptPress);
}

void ZMsgDlg::mouseReleaseEvent(QMouseEvent*) { m_bDragging = false; }
