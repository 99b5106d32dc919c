// Sections of the program settings page that a build may add: links,
// feedback mail, skin choice, documents, update check and offer.
#include "pages/services/ZSysSettingPage.h"

#include "common/base/ZJsonRead.h"
#include "common/res/ZColorCfg.h"
#include "model/DevInterface.h"
#include "model/IMainWnd.h"
#include "model/ZPageParts.h"
#include "model/ZSystemSetting.h"
#include "pages/services/ZFeedbackMail.h"
#include "services/server/ITabletServer.h"
#include "services/update/ZUser.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZGDI.h"
#include "skin/ZMsgDlg.h"

#include <QDesktopServices>
#include <QSysInfo>

using namespace ZPageParts;

namespace {

// Shared by Build_Skin, which names the tip with it, and OnSetSkin, which finds the tip by it.
// Both must use the same text, or the lookup returns null and the tip stays hidden.
const char* const kSkinTip = "ZSysSettingPage_ZLableUI_SkinTip";

// The maker's addresses.
const char* const kWebSite = "www.pellan.example";
// These carry their own scheme and go to QUrl as they are, whereas kWebSite is a bare host that
// OnWebSite completes.
const char* const kSocialPage = "http://social.pellan.example/pellan";
const char* const kVideoSpace = "http://video.pellan.example/space/pellan";
const char* const kShop = "https://shop.pellan.example/";

// Traditional Chinese counts as Chinese here, so both variants get the Chinese documents from
// LinkUrl. Build_URL is narrower and tests for "CN" alone.
bool Chinese(const QString& lang) { return lang == QLatin1String("CN") || lang == QLatin1String("TCN"); }

// The path must start with a slash, since nothing is inserted after the host. The joined string is
// parsed as a whole, so a path may carry a query after "?" and ready-made escapes such as %20.
QUrl OnWebSite(const QString& path, const QString& scheme = QStringLiteral("https"))
{
    return QUrl(scheme + "://" + QLatin1String(kWebSite) + path, QUrl::TolerantMode);
}

} // namespace

// The object name is more than a label: OnBtnClicked picks the action from it. A button whose name
// neither OnBtnClicked nor LinkUrl knows is shown but does nothing when clicked.
ZButton* ZSysSettingPage::LinkButton(const QString& name, const QString& normal, const QString& hot)
{
    ZButton* button = ZButton::Create(name, QString(), 0, 4, 40, 40);
    SetNormal(*button, normal);
    SetHot(*button, hot);
    connect(button, &ZButton::Clicked, this, &ZSysSettingPage::OnBtnClicked);
    return button;
}

// The language is read once, while the row is built. "CN" gives three buttons with 40 pixel gaps;
// any other language, "TCN" included, gives the mail button alone.
ZBoxUI* ZSysSettingPage::Build_URL()
{
    auto* row = new ZHBoxUI;
    row->setFixedHeight(40);
    if (ZTextConvert::GetCurLangName() == QLatin1String("CN")) {
        row->Add(LinkButton(QStringLiteral("ZSysSettingPage_ZButtonUI_Vidoria"), QStringLiteral("vidoria_normal.png"),
                            QStringLiteral("vidoria_hot.png")));
        row->AddSpace(40)->setObjectName(QStringLiteral("ZSysSettingPage_Space_Chirpel"));
        row->Add(LinkButton(QStringLiteral("ZSysSettingPage_ZButtonUI_Chirpel"), QStringLiteral("chirpel_noraml.png"),
                            QStringLiteral("chirpel_hot.png")));
        row->AddSpace(40);
    }
    row->Add(LinkButton(QStringLiteral("ZSysSettingPage_ZButtonUI_PellanMail"), QStringLiteral("pellanMail_normal.png"),
                        QStringLiteral("pellanMail_hot.png.png")));
    return row;
}

ZBoxUI* ZSysSettingPage::Build_Profeedback()
{
    auto* block = new ZVBoxUI;
    auto* head = new ZHBoxUI;
    head->setFixedHeight(15);
    head->AddSpace(19);
    head->Add(CreateLab(QString(), QStringLiteral("反馈"), ZColorCfg::dwColor_Text, 5, 0, 15));
    block->Add(head);

    auto* row = new ZHBoxUI;
    row->setFixedHeight(12);
    row->AddStretch();
    const QString text = QStringLiteral("问题反馈");
    // The width is measured with font 2, the font the button is created with, plus 5 pixels of
    // slack. Change both font numbers together, or the text may no longer fit.
    ZButton* button = ZButton::Create(QStringLiteral("ZSysSettingPage_ZButtonUI_Profeedback"), text, 0xEA4F17, 2,
                                      TextWidth(text, 2) + 5, 12);
    button->m_TextOption.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    button->m_clrHotText = Qt::white;
    connect(button, &ZButton::Clicked, this, &ZSysSettingPage::OnBtnClicked);
    row->Add(button);
    row->AddSpace(28);
    block->Add(row);

    auto* note = new ZHBoxUI;
    note->setFixedHeight(12);
    note->AddSpace(19);
    note->Add(CreateLab(QString(), QStringLiteral("提出改进意见和错误报告"), ZColorCfg::dwColor_Text, 2, 0, 12));
    block->Add(note);
    // The total is taken once, so this has to follow the last Add; a row added later would not be
    // counted in the fixed height.
    block->setFixedHeight(block->ItemsTotalHeight());
    return block;
}

ZBoxUI* ZSysSettingPage::Build_Skin()
{
    auto* block = new ZVBoxUI;
    auto* head = new ZHBoxUI;
    head->setFixedHeight(21);
    const QString title = QStringLiteral("主题");
    head->Add(CreateLab(QString(), title, ZColorCfg::dwColor_Text, 36, TextWidth(title, 36) + 5, 21));
    const QString tipText = "(" + ZTextConvert::Text(QStringLiteral("重启软件后生效")) + ")";
    ZLabelUI* tip = CreateLab(kSkinTip, tipText, ZColorCfg::dwColor_Text, 36, TextWidth(tipText, 36) + 5, 21);
    tip->m_bElideText = true;
    tip->setToolTip(tipText);
    head->Add(tip);
    // An explicit hide keeps the tip hidden when its parents are shown later. From then on
    // OnSetSkin decides whether it is visible.
    tip->hide();
    head->AddStretch();
    block->Add(head);
    block->AddSpace(12);
    auto* row = new ZHBoxUI;
    row->setFixedHeight(122);
    // The two object names are the strings that CreateSkinOpt and OnSetSkin compare, and the
    // common group name ties the options together as one choice.
    row->Add(CreateSkinOpt(QStringLiteral("Skin_Light"), QStringLiteral("Group_Skin")));
    row->AddSpace(40);
    row->Add(CreateSkinOpt(QStringLiteral("Skin_Dark"), QStringLiteral("Group_Skin")));
    row->AddStretch();
    block->Add(row);
    block->setFixedHeight(block->ItemsTotalHeight());
    return block;
}

ZBoxUI* ZSysSettingPage::Build_Protocol()
{
    auto* row = new ZHBoxUI;
    const std::pair<const char*, const char*> docs[] = {
        {"ZSysSettingPage_ZButtonUI_Privacy", "了解我们的隐私政策"},
        {"ZSysSettingPage_ZButtonUI_Permit", "最终用户许可协议"},
    };
    for (const auto& d : docs) {
        // Compares pointers, not text: only the first entry holds the address in docs[0], so a gap
        // goes before each later entry and none leads the row.
        if (d.first != docs[0].first)
            row->AddSpace(5);
        const QString text = QStringLiteral("《") + ZTextConvert::Text(QString::fromUtf8(d.second)) + QStringLiteral("》");
        ZButton* button = ZButton::Create(QString::fromLatin1(d.first), text, ZColorCfg::dwColor_Pellan, 4, 100, 18);
        // Replaces the provisional width of 100 given to Create, because the translated title
        // differs in length from one language to another.
        button->setFixedWidth(TextWidth(text, 4) + 5);
        button->m_clrHotText = Qt::white;
        button->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        connect(button, &ZButton::Clicked, this, &ZSysSettingPage::OnBtnClicked);
        row->Add(button);
    }
    row->setFixedHeight(18);
    return row;
}

// Any name other than light or system gets the dark picture and caption. OnSetSkin falls back to
// light instead, so a new skin name has to be added in both places.
ZOptionUI* ZSysSettingPage::CreateSkinOpt(const QString& name, const QString& group)
{
    QString image = QStringLiteral("skin_dark.png"), text = QStringLiteral("深色");
    if (name == QLatin1String("Skin_Light")) {
        image = QStringLiteral("skin_light.png");
        text = QStringLiteral("浅色");
    } else if (name == QLatin1String("Skin_System")) {
        image = QStringLiteral("skin_system.png");
        text = QStringLiteral("跟随系统");
    }
    ZOptionUI* option = ZOptionUI::Create(name, text, ZGDI::RGBColor(ZColorCfg::dwColor_Text), 6, 164, 120, group);
    SetNormal(*option, image);
    option->m_rcBorder = ZQX::RECT(2, 2, 2, 2);
    option->m_clrBorder = Qt::transparent;
    option->m_clrHotBorder = ZGDI::RGBColor(ZColorCfg::dwColor_Pellan);
    option->m_clrSelectedBorder = option->m_clrHotBorder;
    option->m_szRound = ZQX::SIZE(9, 9);
    // The inset takes 85 of the tile's 120 pixels from the top, which leaves the lower 35 for the
    // caption, below the middle of the picture.
    option->m_rcTextInset = ZQX::RECT(0, 85, 0, 0);
    connect(option, &ZOptionUI::SelectChanged, this, &ZSysSettingPage::OnSelectChanged);
    return option;
}

// Only the privacy and licence buttons depend on the language; the rest ignore it. The invalid URL
// at the end is how OnBtnClicked learns that a name is not a link.
QUrl ZSysSettingPage::LinkUrl(const QString& button, const QString& lang)
{
    const bool cn = Chinese(lang);
    if (button == QLatin1String("ZSysSettingPage_ZButtonUI_Chirpel"))
        return QUrl(QLatin1String(kSocialPage), QUrl::TolerantMode);
    if (button == QLatin1String("ZSysSettingPage_ZButtonUI_Vidoria"))
        return QUrl(QLatin1String(kVideoSpace), QUrl::TolerantMode);
    if (button == QLatin1String("ZSysSettingPage_ZButtonUI_Marketon"))
        return QUrl(QLatin1String(kShop), QUrl::TolerantMode);
    if (button == QLatin1String("ZSysSettingPage_ZButtonUI_Privacy"))
        return OnWebSite(cn ? QStringLiteral("/list-151-1.html") : QStringLiteral("/subject/download_clause.html"));
    if (button == QLatin1String("ZSysSettingPage_ZButtonUI_Permit"))
        return OnWebSite(cn ? QStringLiteral("/subject/End_User_License_Agreement_cn.pdf")
                            : QStringLiteral("/subject/End%20User%20License%20Agreement.pdf?tdsourcetag=s_pctim_aiomsg"));
    if (button == QLatin1String("ZSysSettingPage_ZButtonUI_PellanMail"))
        return OnWebSite(QStringLiteral("/"), QStringLiteral("http"));
    if (button == QLatin1String("ZSysSettingPage_ZButtonUI_UpdateLog"))
        return OnWebSite(QStringLiteral("/dowload/driver-update-log.html"));
    return QUrl();
}

// Names with an action of their own are tested first, and whatever remains is tried as a link. A
// new link button therefore needs only an entry in LinkUrl, while a new action needs a branch
// here.
void ZSysSettingPage::OnBtnClicked(ZButton* button)
{
    if (!button)
        return;
    const QString name = button->objectName();
    if (name == QLatin1String("ZSysSettingPage_ZButtonUI_SubClose"))
        OnSubClose();
    else if (name == QLatin1String("ZSysSettingPage_ZButtonUI_ResetHotKey"))
        OnResetHotKey();
    else if (name == QLatin1String("ZSysSettingPage_ZButtonUI_Diagnose"))
        OnOpenDiagnose();
    else if (name == QLatin1String("ZSysSettingPage_ZButtonUI_Profeedback"))
        OnOpenProfeedback();
    else if (name == QLatin1String("ZSysSettingPage_ZButtonUI_Admin"))
        OnAdmin();
    else if (name == QLatin1String("ZSysSettingPage_ZButtonUI_UpdateLog"))
        OnUpdateLog();
    else if (name == QLatin1String("ZSysSettingPage_ZButtonUI_CheckUpdate"))
        OnCheckUpdate();
    else {
        // The language is read at the click, not when the page was built, so the document opened
        // follows the current setting.
        const QUrl url = LinkUrl(name, ZTextConvert::GetCurLangName());
        if (url.isValid())
            QDesktopServices::openUrl(url);
    }
}

// Fills the mail body with the system, program and current tablet details. Labels paired with an
// empty string are either the introduction or entries left for the user to complete, such as the
// problem description.
void ZSysSettingPage::OnOpenProfeedback()
{
    const sTabletInfo dev = DevInterface::GetCurTabletInfo();
    const std::pair<const char*, QString> lines[] = {
        {"以下信息将有助于我们分析和改善问题：", QString()},
        {"操作系统版本：", QSysInfo::prettyProductName()},
        {"驱动软件版本：", AppVersion()},
        {"设备型号：", dev.sRDCodeOrg},
        {"固件版本：", dev.sDevVer},
        {"请描述你的问题：", QString()},
        {"产品序列号：", QString()},
    };
    QString body;
    // Each line ends in an HTML break as well as a newline.
    for (const auto& l : lines)
        body += ZTextConvert::Labelled(QString::fromUtf8(l.first), l.second) + QStringLiteral("<br/>\n");
    QDesktopServices::openUrl(ZFeedbackMail::MailUrl(ZFeedbackMail::SupportAddress(), QString(), body));
}

void ZSysSettingPage::OnAdmin()
{
    // Without a main window the click is silently ignored.
    if (IMainWnd* main = IMainWnd::Get())
        main->OnAdministrators(sCmdParam(0, 0, Json::Value(1)));
}

void ZSysSettingPage::OnUpdateLog()
{
    // The empty language is harmless, because LinkUrl returns the same address for this button
    // whatever the language.
    QDesktopServices::openUrl(LinkUrl(QStringLiteral("ZSysSettingPage_ZButtonUI_UpdateLog"), QString()));
}

void ZSysSettingPage::OnCheckUpdate()
{
    // The answer says what this check found.
    if (auto* status = findChild<ZLabelUI*>(QStringLiteral("ZSysSettingPage_ZLableUI_VersionStatu")))
        status->SetText(QStringLiteral("正在检查更新"));
    // Sent after the status text is set, so that even an immediate answer is not overwritten by
    // the "checking" message. Identity() marks this page as the one that asked.
    g_User.CheckUpdate(Identity(), QString());
}

// Stores the choice without restyling anything. A name that is neither system nor dark is stored
// as light.
void ZSysSettingPage::OnSetSkin(const QString& name)
{
    ZSystemSetting::emSkinType skin = ZSystemSetting::Skin_Light;
    if (name == QLatin1String("Skin_System"))
        skin = ZSystemSetting::Skin_System;
    else if (name == QLatin1String("Skin_Dark"))
        skin = ZSystemSetting::Skin_Dark;
    ZSystemSetting::SetSkin(skin);
    if (auto* tip = findChild<ZLabelUI*>(kSkinTip)) {
        // The stored skin is read back and compared with g_nSkinType, which this method leaves
        // alone. If that is light, choosing dark shows the tip and returning to light hides it
        // again, since no restart is then needed.
        tip->setVisible(ZSystemSetting::GetSkin() != g_nSkinType);
        update();
    }
}

void ZSysSettingPage::OnAppNeedUpdate(const Json::Value& answer)
{
    // Copied out before the dialog, whose modal loop handles other events while it waits; nothing
    // after it relies on the answer still being there.
    const QString downUrl = ZJson::Text(answer, "DownURL");
    ZMsgDlg dlg(this, ZMsgDlg::BtnCancel | ZMsgDlg::BtnOK);
    dlg.m_pTitle->SetText(QStringLiteral("有新版本可以更新"));
    dlg.m_pText->SetText(QStringLiteral("是否更新版本？"));
    dlg.m_pBtnCancel->SetText(QStringLiteral("取消"));
    dlg.m_pBtnOK->SetText(QStringLiteral("确定"));
    if (dlg.DoModal() != 1)
        return;
    // Set only once the user has agreed, and before the download starts. Any result other than 1
    // returns above, leaving the flag untouched and fetching nothing.
    g_User.m_nUpdateConfirmed = 1;
    ITabletServer::DownNewVersion(downUrl);
}

// Forwards to the Mac variant unconditionally, so callers get the readable product name on every
// platform.
QString ZSysSettingPage::GetSysVersion() { return GetSysVersion_Mac(); }
QString ZSysSettingPage::GetSysVersion_Mac() { return QSysInfo::prettyProductName(); }
QString ZSysSettingPage::GetSysVersion_Win()
{
    // Joins type, version and kernel with underscores, for example "windows_10_10.0.19045".
    return QSysInfo::productType() + "_" + QSysInfo::productVersion() + "_" + QSysInfo::kernelVersion();
}
