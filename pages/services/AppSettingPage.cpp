/*
 * Shows the feature guide in one overlay widget that is created on first use and then reused.
 * Selecting a topic on the left drives the rest: its signal refills the description on the right
 * and stores the following topic's name in m_strNext. The next button then selects that name,
 * which runs the same path again until a topic without a successor turns the button into a finish
 * button. Opening the guide posts a command that comes back through OnCmd and selects the first
 * topic, so each opening starts there.
 */
#include "pages/services/AppSettingPage.h"

#include "common/bus/ZCmd.h"
#include "common/res/ZColorCfg.h"
#include "common/res/ZResLoader.h"
#include "common/text/ZStrCoding.h"
#include "model/IMainWnd.h"
#include "model/ZPageParts.h"
#include "model/ZSystemSetting.h"
#include "pages/services/GuideTopics.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZFontMng.h"
#include "skin/ZGDI.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

using namespace ZPageParts;

// Null while no form exists. GetInstance sets it; Release and the destructor clear it.
AppSettingPage* AppSettingPage::m_pInstance = nullptr;

AppSettingPage* AppSettingPage::GetInstance()
{
    if (!m_pInstance)
        m_pInstance = new AppSettingPage(nullptr);
    return m_pInstance;
}

void AppSettingPage::ShowModal()
{
    // Posted before GetInstance may have created the form, so this relies on delivery happening
    // later. A command handled at once would come too early for the form on the first opening.
    ZCmd::PostCmd(QStringLiteral("CMD_ShowGuidPage_VKeyboard"), sCmdParam(0, 0, Json::Value()));
    GetInstance()->show();
}

// The destructor is private, so outside code destroys the form through here. Without an instance
// the delete does nothing, and the next GetInstance builds a new form.
void AppSettingPage::Release()
{
    delete m_pInstance;
    m_pInstance = nullptr;
}

AppSettingPage::AppSettingPage(QWidget* parent) : QWidget(parent)
{
    // The form has no parent and so is a window of its own. On Windows, Qt needs the frameless
    // flag for a translucent window.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground, true);
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, Qt::transparent);
    setPalette(pal);
    setAutoFillBackground(true);
    Build();
}

AppSettingPage::~AppSettingPage()
{
    // Keeps the shared pointer from dangling when the form is deleted by a way other than Release.
    if (m_pInstance == this)
        m_pInstance = nullptr;
}

void AppSettingPage::Build()
{
    // As large as the main window; the window's usual size without one.
    QWidget* main = IMainWnd::Widget();
    // The size is read once, when the tree is built; nothing here follows a later resize of the
    // main window.
    setFixedSize(main ? main->geometry().size() : QSize(1000, 670));
    auto* backdrop = new ZVBoxUI;
    backdrop->m_szRound = ZQX::SIZE(20, 20);
    // The black shade has alpha 153 of 255, or 60 percent, for a non-zero skin, and 13, about 5
    // percent, for skin 0.
    backdrop->m_clrBK = QColor(0, 0, 0, ZSystemSetting::GetSkin() != 0 ? 153 : 13);
    backdrop->AddStretch();
    auto* middle = new ZHBoxUI;
    // As high as the panel. The stretches beside the panel and above and below this row centre it
    // both ways.
    middle->setFixedHeight(502);
    middle->AddStretch();

    // Opaque: the page under the form shows the same texts, which would read through it.
    auto* panel = new ZVBoxUI;
    panel->setObjectName(QStringLiteral("AppSettingPage_Panel"));
    panel->setFixedSize(749, 502);
    panel->m_clrBK = QColor::fromRgba(ZColorCfg::dwColor_SettingPageBK);
    panel->Add(BuildBody());
    ZButton* close = CreateGuideClose();
    panel->Add(close);
    // CreateGuideClose makes the button floating but leaves its place and its click handler to the
    // caller.
    close->SetFixedXY(ZQX::POINT(5, 5));
    connect(close, &ZButton::Clicked, this, &AppSettingPage::OnBtnClicked);
    auto* dot = new ZControlUI;
    dot->setFixedSize(16, 16);
    dot->SetNormalImage(ZResLoader::GetImgP(QStringLiteral("round1.png")));
    dot->SetFloat(true);
    panel->Add(dot);
    dot->SetFixedXY(ZQX::POINT(-1, 0));

    middle->Add(panel);
    middle->AddStretch();
    backdrop->Add(middle);
    backdrop->AddStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(backdrop);
}

ZHBoxUI* AppSettingPage::BuildBody()
{
    auto* body = new ZHBoxUI;
    body->Add(Build_Left());
    body->Add(Build_Right());
    return body;
}

ZVBoxUI* AppSettingPage::Build_Left()
{
    // Wide enough for the topics, as on the guide page.
    auto* left = new ZVBoxUI;
    // Takes 184 of the panel's 749 pixels, which leaves 565 for the right side. The insets of 20
    // and 8 leave 156 for the texts.
    left->setFixedWidth(184);
    // Room on the right for the product name in its large font.
    left->SetInset(ZQX::RECT(20, 20, 8, 20));
    left->AddSpace(20);
    left->Add(CreateLab(QString(), QStringLiteral("了解"), ZColorCfg::dwColor_Text, 40, 0, 26));
    left->Add(CreateLab(QString(), QStringLiteral("Pellan Tablet"), ZColorCfg::dwColor_Text, 40, 0, 26));
    left->AddSpace(41);
    // The form's own address is part of the group name, so the options of another form cannot fall
    // into this group.
    const QString group = QStringLiteral("Group:Items_") + ZStrCoding::LongToStr(reinterpret_cast<qint64>(this));
    for (int i = 0; i < kGuideTopicCount; ++i) {
        if (i > 0)
            left->AddSpace(20);
        const GuideTopic& t = GuideTopics()[i];
        // The topic's name becomes the option's object name. OnSelectChanged looks the topic up by
        // it, and SafeSelected is given it to select the option.
        left->Add(CreateOpt(QString::fromLatin1(t.name), QString::fromUtf8(t.title), 0, 16, group));
    }
    left->AddStretch();

    ZButton* next = nullptr;
    // CreateGuideNextRow fills `next` through its reference parameter, so the connection must come
    // after this call.
    ZHBoxUI* row = CreateGuideNextRow(next, ZColorCfg::dwColor_Text, ZColorCfg::dwColor_Text, 32, 15);
    connect(next, &ZButton::Clicked, this, &AppSettingPage::OnBtnClicked);
    left->Add(row);
    return left;
}

// Creates the areas on the right with no topic in them. OnSelectChanged uses m_pDescribe without a
// null check, so no option may be selected before this has run.
ZVBoxUI* AppSettingPage::Build_Right()
{
    auto* right = new ZVBoxUI;
    right->SetInset(ZQX::RECT(0, 0, 2, 0));
    m_pPicture = ZLabelUI::Create(QString(), QString(), 0, 4, 0, 320);
    m_pMovie = new QLabel(m_pPicture);
    right->Add(m_pPicture);
    m_pDescribe = new ZVBoxUI;
    m_pDescribe->SetInset(ZQX::RECT(20, 20, 20, 20));
    right->Add(m_pDescribe);
    return right;
}

ZLabelUI* AppSettingPage::CreateLab(QString name, QString text, unsigned colour, int font, int width, int height)
{
    ZLabelUI* label = LeftLabel(name, text, colour, font, width, height);
    if (const QFont* f = ZFontMng::Font(font)) {
        const QFontMetrics m(*f);
        // Grows the label for wrapped text, measuring the label's own m_strText. With height 18, a
        // line height of 16 and a text 600 pixels wide, the result is 16 * (600 / 480 + 1) + 10 =
        // 42. Without a font the height stays as LeftLabel left it.
        label->setFixedHeight(GuideLabelHeight(height, m.height(), m.horizontalAdvance(label->m_strText), 480));
    }
    return label;
}

ZOptionUI* AppSettingPage::CreateOpt(QString name, QString text, int width, int height, QString group)
{
    ZOptionUI* option =
        ZOptionUI::Create(name, text, ZGDI::RGBColor(ZColorCfg::dwColor_Text), 2, width, height, group);
    connect(option, &ZOptionUI::SelectChanged, this, &AppSettingPage::OnSelectChanged);
    option->setToolTip(option->m_strText);
    option->m_clrHotText = ZGDI::RGBColor(ZColorCfg::dwColor_Text);
    option->m_clrSelectedText = option->m_clrHotText;
    option->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    option->m_rcTextInset = ZQX::RECT(7, 0, 0, 0);
    SetSelected(*option, QStringLiteral("rcOptS.png"), QStringLiteral("dest='0,1,2,12'"));
    return option;
}

// A null option or an unknown name leaves the description and m_strNext as they were; the next
// button is brought up to date in either case.
void AppSettingPage::OnSelectChanged(ZOptionUI* option)
{
    if (const GuideTopic* topic = option ? FindGuideTopic(option->objectName()) : nullptr) {
        m_pDescribe->RemoveAll();
        m_pDescribe->Add(CreateLab(QString(), QString::fromUtf8(topic->title), ZColorCfg::dwColor_Text, 5, 0, 20));
        m_pDescribe->AddSpace(4);
        // A null second line ends the loop, so a topic may have one line or two.
        for (int i = 0; i < 2 && topic->lines[i]; ++i) {
            if (i > 0)
                m_pDescribe->AddSpace(12);
            m_pDescribe->Add(CreateLab(QString(), QString::fromUtf8(topic->lines[i]), ZColorCfg::dwColor_Text, 4, 0, 18));
        }
        m_pDescribe->Relayout();
        // Empty after the last topic, which ShowGuideNext reads as the end of the guide.
        m_strNext = topic->next ? QString::fromLatin1(topic->next) : QString();
    }
    ShowGuideNext(this, m_strNext);
}

void AppSettingPage::OnBtnClicked(ZButton* button)
{
    if (!button)
        return;
    const QString name = button->objectName();
    if (name == QLatin1String("GuidPage_Close")) {
        hide();
        ZCmd::PostCmd(QStringLiteral("SettingClose"), sCmdParam(0, 0, Json::Value()));
    } else if (name == QLatin1String("GuidPage_Next")) {
        // Decides by the property ShowGuideNext set, not by the button's text. Otherwise m_strNext
        // is selected, and OnSelectChanged moves it on: from "ShortKeySetting" to "DevBackup", for
        // example. Finishing only hides the form, while the close button also posts
        // "SettingClose".
        if (button->GetProperty(QStringLiteral("Finish")) == QLatin1String("1"))
            hide();
        else
            ZOptionUI::SafeSelected(this, m_strNext, true, true);
    }
}

void AppSettingPage::OnCmd(QString name, sCmdParam&)
{
    if (name == QLatin1String("CMD_ShowGuidPage_VKeyboard"))
        ZOptionUI::SafeSelected(this, QStringLiteral("VKeyboard"), true, true);
}
