/*
 * Builds a frameless message box out of plain widgets and reports how it was closed. The
 * constructor lays everything out once; after that the close button, OK and Cancel each lead to
 * Finish, which records a result and closes the dialog. ShowMsg covers the whole life of one
 * dialog: construct, run modally, read the result.
 */
#include "skin/ZTipDlg.h"

#include "common/text/ZTextConvert.h"
#include "skin/ZButton.h"
#include "skin/ZMenuBar.h"
#include "skin/ZUI.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Resources compiled into the static library are registered by hand.
static void InitSkinResources() { Q_INIT_RESOURCE(skin); }

namespace {

// One pixel thick in one direction; the layout stretches it in the other. It has no parent until a
// layout adopts it.
QWidget* GreyLine(bool horizontal)
{
    auto* line = new QWidget;
    ZUI::SetWidgetBackColor(line, Qt::gray);
    if (horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

template <typename Layout>
Layout* Bare(Layout* layout)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

ZTipDlg::ZTipDlg(const QString& title, const QString& message, int buttons, QWidget* parent)
    : QDialog(parent), m_strTitle(title), m_strMsg(message), m_nBtnMask(buttons)
{
    // Must precede BuildContent, which loads the close button's images from ":/" paths. The helper
    // sits outside the unnamed namespace because Q_INIT_RESOURCE cannot be used inside one.
    InitSkinResources();
    BuildContent();
}

void ZTipDlg::BuildContent()
{
    setWindowFlags(Qt::FramelessWindowHint);

    m_pTitleBar = new ZMenuBar;
    m_pTitleBar->setFixedHeight(40);
    m_pTitleBar->SetBackColor(QColor(69, 152, 248));
    m_pTitleBar->m_bDrag = true;
    auto* titleRow = Bare(new QHBoxLayout(m_pTitleBar));
    titleRow->addSpacing(10);
    auto* titleLabel = new QLabel(m_strTitle);
    titleLabel->setStyleSheet(QStringLiteral("color: white"));
    titleRow->addWidget(titleLabel);
    titleRow->addStretch();
    ZButton* close = ZButton::CreateImageBtn(QStringLiteral("ZTipDlg_Close"),
                                             new QImage(QStringLiteral(":/Offline/resource/UI/Offline/close_dsk1.png")),
                                             28, 28);
    close->SetHotImage(new QImage(QStringLiteral(":/Offline/resource/UI/Offline/close_dsk2.png")));
    close->setToolTip(ZTextConvert::Text(QString::fromUtf8("关闭")));
    connect(close, &ZButton::Clicked, this, &ZTipDlg::OnClose);
    titleRow->addWidget(close);
    titleRow->addSpacing(5);

    m_pMsgArea = new QWidget;
    ZUI::SetWidgetBackColor(m_pMsgArea, Qt::white);
    auto* msgLayout = Bare(new QVBoxLayout(m_pMsgArea));
    auto* msg = new QLabel(m_strMsg);
    msg->setAlignment(Qt::AlignCenter);
    msgLayout->addWidget(msg);

    m_pBtnRow = new QWidget;
    m_pBtnRow->setFixedHeight(40);
    auto* btnLayout = Bare(new QHBoxLayout(m_pBtnRow));
    btnLayout->addStretch();
    m_pOK = new QPushButton(tr("确定"));
    m_pCancel = new QPushButton(tr("取消"));
    connect(m_pOK, &QPushButton::clicked, this, &ZTipDlg::OnOK);
    connect(m_pCancel, &QPushButton::clicked, this, &ZTipDlg::OnCancel);
    btnLayout->addWidget(m_pOK);
    btnLayout->addWidget(m_pCancel);
    btnLayout->addSpacing(5);
    // A mask of 3 shows both buttons, 0 leaves just the close button in the title bar. Set after
    // addWidget, since showing a button that has no parent would open it as a window.
    m_pOK->setVisible(m_nBtnMask & BtnOK);
    m_pCancel->setVisible(m_nBtnMask & BtnCancel);

    // Has no parent yet: its widgets become children of the dialog when frame, which is installed
    // on this, takes the column in.
    auto* column = Bare(new QVBoxLayout);
    column->addWidget(GreyLine(true));
    column->addWidget(m_pTitleBar);
    column->addWidget(m_pMsgArea);
    column->addWidget(m_pBtnRow);
    column->addWidget(GreyLine(true));
    auto* frame = Bare(new QHBoxLayout(this));
    frame->addWidget(GreyLine(false));
    frame->addLayout(column);
    frame->addWidget(GreyLine(false));
}

void ZTipDlg::Finish(int result)
{
    // Stored before close() ends the exec() loop in ShowMsg. The return value of exec() could not
    // tell the buttons apart, as close() rejects the dialog in each case. Escape bypasses this
    // method and leaves ResultClosed.
    m_nResult = result;
    close();
}

int ZTipDlg::ShowMsg(const QString& title, const QString& message, int buttons)
{
    ZTipDlg dlg(title, message, buttons, nullptr);
    dlg.setFixedSize(400, 200);
    dlg.exec();
    return dlg.GetResult();
}
