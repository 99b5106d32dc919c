/*
 * Builds the look that plugin rows share and works out the folders for downloaded and unpacked
 * packages. A row is made by filling a layout, with TextColumn() for its texts, and handing that
 * layout to BuildRow(), which frames it. The folder functions only compute paths, except
 * PrivateTempDir(), which also creates its folder.
 */
#include "pages/services/ZPluginRowParts.h"

#include "common/res/ZColorCfg.h"
#include "common/res/ZResLoader.h"
#include "common/sys/AppConfig.h"
#include "common/sys/ZGlobal.h"
#include "common/text/ZTextConvert.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZContainerUI.h"
#include "skin/ZFontMng.h"
#include "skin/ZGDI.h"

#include <QDir>
#include <QFile>

namespace PluginRow {

namespace {
const QColor kLine(0xAA, 0xAA, 0xAA);
} // namespace

ZButton* CreateBtn(const QString& name, const QString& text, int width)
{
    ZButton* button = ZButton::Create(name, text, ZColorCfg::GetColor(QStringLiteral("Color_Btn_Text")), 4, width, 38);
    // With a width of 120, a text 100 wide gives max(120, 100 + 40) = 140, and one 60 wide stays
    // at 120.
    button->setFixedWidth(qMax(width, ZGDI::GetTextSize(button->m_strText, *ZFontMng::Font(4)).width() + 40));
    const QString corner = QStringLiteral("corner='10,10,10,10'");
    button->SetNormalImage(ZResLoader::GetImg(QStringLiteral("bk_btn.png")), corner);
    button->SetHotImage(ZResLoader::GetImg(QStringLiteral("bk_btn_hot.png")), corner);
    return button;
}

ZLabelUI* Label(const QString& text, int fontId, int height)
{
    ZLabelUI* label = ZLabelUI::Create(QString(), text, kBlack, fontId, 0, height);
    label->m_TextOption = QTextOption(Qt::AlignLeft | Qt::AlignVCenter);
    label->setToolTip(label->m_strText);
    return label;
}

ZControlUI* TextColumn(const PluginMng::sPluginInfo& plugin, const QString& name, const QString& summary,
                       const QString& version, ZControlUI* below)
{
    const QString lang = ZTextConvert::GetCurLangName();
    auto* column = new ZControlUI;
    auto* box = new ZVBox;
    box->Add(Label(plugin.TextToCurLangText(name, lang), 4, 30));
    box->Add(Label(plugin.TextToCurLangText(summary, lang), 2, 50));
    box->Add(Label(version, 4, 20));
    box->addStretch(1);
    if (below)
        box->Add(below);
    column->setLayout(box);
    return column;
}

void BuildRow(ZContainerUI* row, QLayout* content)
{
    row->SetInset(ZQX::RECT(0, 5, 0, 5));
    row->m_rcBorder = ZQX::RECT(0, 0, 0, 1);
    row->m_clrBorder = kLine;
    // Of the 138 pixels, the insets take 5 above and 5 below, which leaves 128, the picture's
    // height.
    row->setFixedHeight(kRowHeight);
    auto* body = new ZControlUI;
    body->setLayout(content);
    row->Add(body);
}

QString PrivateTempDir()
{
    const QString dir = AppConfig::GetDataPath() + QStringLiteral("/Kzr");
    // Permissions are set only when this call has created the folder. The path is returned even if
    // creating it failed.
    if (!QDir(dir).exists() && QDir().mkpath(dir))
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return dir;
}

QString PluginRoot()
{
    return ZGlobal::GetResPath() + QStringLiteral("/Plugin");
}

QString UnpackFolder(const QString& url)
{
    // Takes what follows the last slash and cuts only the last extension: "a/b/Tool.1.2.zip" gives
    // "Tool.1.2". An address ending in a slash gives an empty name.
    QString name = url.section(QLatin1Char('/'), -1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    // Tested after the cut, since cutting can produce these names: "...zip" turns into "..", which
    // would lead out of the plugin folder.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1Char('\0')))
        return QString();
    return PluginRoot() + QLatin1Char('/') + name;
}

} // namespace PluginRow
