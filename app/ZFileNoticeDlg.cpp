#include "app/ZFileNoticeDlg.h"

#include "common/text/ZTextConvert.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZFontMng.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLayout>
#include <QTextLayout>
#include <QtMath>
#include <algorithm>
#include <QPointer>
#include <atomic>

namespace {

QPointer<ZFileNoticeDlg>& Instance()
{
    static QPointer<ZFileNoticeDlg> dlg;
    return dlg;
}

// Which listening is on: notices on their way to an earlier one are dropped.
std::atomic<int>& Listening()
{
    static std::atomic<int> count{0};
    return count;
}

// Lines shown at most; older ones give way.
constexpr int kMaxLines = 6;

QString T(const char* source) { return ZTextConvert::Text(QString::fromUtf8(source)); }

QString Name(const QString& path) { return QFileInfo(path).fileName(); }

QString Folder(const QString& path) { return QFileInfo(path).absolutePath(); }

// The height of `text` laid out as a label draws it, `width` wide.
int LaidOutHeight(const QString& text, const QFont& font, const QTextOption& option, int width)
{
    QString lines = text;
    lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(lines, font);
    layout.setTextOption(option);
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        height += line.height() + leading;
    }
    layout.endLayout();
    return qCeil(height);
}

} // namespace

ZFileNoticeDlg::ZFileNoticeDlg() : ZMsgDlg(nullptr, ZMsgDlg::BtnOK)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    m_pTitle->setVisible(false);
    m_pText->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pText->m_TextOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_pBtnOK->SetText(T("确定"));
    // OK closes the window; the next notice opens a new one.
    connect(m_pBtnOK, &ZButton::Clicked, this, &QWidget::close);
}

void ZFileNoticeDlg::Listen()
{
    const int listening = ++Listening();
    ZFileNotice::Listen([listening](const sFileNotice& notice) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app)
            QMetaObject::invokeMethod(app, [notice, listening] {
                if (Listening() == listening)
                    Show(notice);
            }, Qt::QueuedConnection);
    });
}

void ZFileNoticeDlg::Stop()
{
    ++Listening();   // what is on its way stays unshown
    ZFileNotice::Listen(nullptr);
    delete Instance().data();
}

ZFileNoticeDlg* ZFileNoticeDlg::Shown()
{
    ZFileNoticeDlg* dlg = Instance().data();
    return dlg && dlg->isVisible() ? dlg : nullptr;
}

QString ZFileNoticeDlg::Text(const sFileNotice& n)
{
    QString what;
    switch (n.kind) {
    case sFileNotice::Damaged:
        // The copy lies beside the file, inside the program's bundle: its
        // folder is named whole, to be opened in a file manager.
        what = n.copy.isEmpty() ? T("“%1”无法完整读取，也无法另存其内容。").arg(Name(n.file))
                                : T("“%1”无法完整读取，其内容已另存为文件夹“%3”中的“%2”。")
                                      .arg(Name(n.file), Name(n.copy), Folder(n.copy));
        break;
    case sFileNotice::Unreadable:
        what = T("无法读取“%1”。").arg(Name(n.file));
        break;
    case sFileNotice::NotWritten:
        what = T("无法写入“%1”，更改未保存。").arg(Name(n.file));
        break;
    case sFileNotice::FolderInPlace:
        what = T("文件“%1”的位置上有一个同名文件夹。").arg(Name(n.file));
        break;
    case sFileNotice::ModelData:
        what = n.model.isEmpty() ? T("设备型号数据无法读取。") : T("型号 %1 的数据无法读取。").arg(n.model);
        break;
    }
    QString then;
    switch (n.then) {
    case sFileNotice::Nothing: break;
    case sFileNotice::DefaultsUsed: then = T("现使用默认设置。"); break;
    case sFileNotice::SettingsKept: then = T("正在使用的设置保持不变。"); break;
    case sFileNotice::ReadPartUsed: then = T("能完整读取的部分正在使用。"); break;
    case sFileNotice::SettingsWritten: then = T("该文件已由正在使用的设置替换。"); break;
    case sFileNotice::NotWrittenOver: then = T("在能另存其内容之前，该文件不会被写入。"); break;
    case sFileNotice::NotWritable: then = T("在该文件夹被移走之前，该文件无法写入。"); break;
    }
    // Sentences of Chinese texts follow one another without a blank.
    const bool blank = !then.isEmpty() && !what.endsWith(QChar(0x3002));
    return blank ? what + QLatin1Char(' ') + then : what + then;
}

void ZFileNoticeDlg::Show(const sFileNotice& notice)
{
    QPointer<ZFileNoticeDlg>& dlg = Instance();
    if (!dlg)
        dlg = new ZFileNoticeDlg;
    dlg->Add(Text(notice));
    dlg->show();
    dlg->raise();
}

void ZFileNoticeDlg::Add(const QString& line)
{
    if (m_lines.contains(line))
        return;
    m_lines << line;
    while (m_lines.size() > kMaxLines)
        m_lines.removeFirst();
    const QString text = m_lines.join(QStringLiteral("\n\n"));
    m_pText->SetText(text);
    // The lines wrapped as the label draws them (at word boundaries, a path
    // anywhere) into its width, with room for the rest.
    const QFont& font = *ZFontMng::Font(m_pText->m_nFontID);
    const QMargins margins = layout() ? layout()->contentsMargins() : QMargins();
    const int width = this->width() - margins.left() - margins.right() - m_pBox->m_rcInset.left
        - m_pBox->m_rcInset.right - m_pText->m_rcTextInset.left - m_pText->m_rcTextInset.right - 2;
    const int height = LaidOutHeight(text, font, m_pText->m_TextOption, width);
    m_pText->setFixedHeight(height + QFontMetrics(font).height() / 2);
    setFixedHeight(m_pBox->ItemsTotalHeight() + (height > 0 ? 10 : 0));
}

void ZFileNoticeDlg::OnCmd(QString name, sCmdParam& param)
{
    // A device that goes says nothing about the user's files.
    if (name == QLatin1String("MsgType_Exit"))
        ZMsgDlg::OnCmd(name, param);
}
