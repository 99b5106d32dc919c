/*
 * Shows that no device is connected and opens web pages for the buttons on it. A click is resolved
 * by the button's object name: HelpUrl combines it with the current language into an address,
 * which goes to the desktop's browser. While the page is visible, a timer advances m_nCurAd and
 * selects the matching dot; OnSelectChanged passes a dot's number to OnShowAdd, which loads the
 * picture and keeps its record in m_curAdInfo for a later click. Dots and picture are looked up by
 * name, and these steps do nothing if none is found.
 */
#include "app/ZDisconnectedPage.h"

#include "common/res/ZColorCfg.h"
#include "common/res/ZResLoader.h"
#include "common/sys/AppConfig.h"
#include "common/text/ZTextConvert.h"
#include "model/ZPageParts.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QVBoxLayout>

using namespace ZPageParts;

namespace {

ZHBoxUI* Row(int height)
{
    auto* row = new ZHBoxUI;
    row->setFixedHeight(height);
    return row;
}

// The maker's web site, from the brand configuration's server address.
QString WebHost()
{
    // Only the host part is kept. An address without a scheme has no host for QUrl, which reads it
    // as a path, so the built-in name is used then as well.
    const QString host = QUrl(AppConfig::GetUrl_Server()).host();
    return host.isEmpty() ? QStringLiteral("www.pellan.example") : host;
}

} // namespace

ZDisconnectedPage::ZDisconnectedPage(QWidget* parent) : QWidget(parent)
{
    auto* root = new ZVBoxUI;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);

    ZHBoxUI* top = Row(44);
    top->AddSpace(36);
    top->AddStretch();
    top->AddSpace(20);
    root->Add(top);

    auto* body = new ZVBoxUI;
    body->AddSpace(247);
    // Two empty rows hold their place: 247 + 2 * (32 + 11) puts the contact row 333 pixels down
    // the body.
    for (int i = 0; i < 2; ++i) {
        ZHBoxUI* empty = Row(32);
        empty->AddStretch();
        empty->AddStretch();
        body->Add(empty);
        body->AddSpace(11);
    }
    ZHBoxUI* contact = Row(32);
    contact->AddStretch();
    contact->Add(LinkButton(QStringLiteral("ZButtonUI_Contact"), QStringLiteral("联系我们")));
    contact->AddStretch();
    body->Add(contact);
    body->AddSpace(6);
    ZHBoxUI* line = Row(17);
    // The skin's text colour: white in the dark skin, readable on the light
    // one; centred under the button, as the row above centres it.
    ZLabelUI* state = ZLabelUI::Create(QStringLiteral("ZDisconnectedPage_ZLableUI_State"), QStringLiteral("设备未连接"),
                                       ZColorCfg::dwColor_Text, 2, 0, 17);
    state->m_TextOption.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    line->Add(state);
    body->Add(line);
    body->AddStretch();
    root->Add(body);

    ZHBoxUI* bottom = Row(16);
    bottom->AddStretch();
    bottom->AddSpace(60);
    bottom->AddSpace(60);
    bottom->AddStretch();
    root->Add(bottom);
    root->AddSpace(40);

    // Buttons of the same style that no row shows.
    const std::pair<QString, QString> hidden[] = {{QStringLiteral("ZButtonUI_NotRecognize"), QStringLiteral("无法连接？")},
                                                  {QStringLiteral("ZButtonUI_NoSignal"), QStringLiteral("无信号？")}};
    for (const auto& h : hidden) {
        ZButton* b = LinkButton(h.first, h.second);
        // The page becomes the owner and deletes them with itself. Without the explicit hide() Qt
        // would show them together with the page.
        b->setParent(this);
        b->hide();
    }

    connect(&m_timer, &QTimer::timeout, this, &ZDisconnectedPage::OnTimeOut);
    // Only the interval is set here; showEvent starts the timer, so a page that was never shown
    // does not tick.
    m_timer.setInterval(5000);
}

ZDisconnectedPage::~ZDisconnectedPage() { m_timer.stop(); }

void ZDisconnectedPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Starting afresh gives the current picture a full five seconds each time the page appears.
    m_timer.start();
}

void ZDisconnectedPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

// All buttons made here share one slot, so the name is not mere decoration: it has to equal an
// entry in HelpUrl's table for a click to open anything.
ZButton* ZDisconnectedPage::LinkButton(const QString& name, const QString& text)
{
    ZButton* b = ZButton::Create(name, text, 0xFFFFFFFF, 4, 193, 32);
    SetNormal(*b, QStringLiteral("DisConnect_btn_normal.png"));
    SetHot(*b, QStringLiteral("DisConnect_btn_Hot.png"));
    connect(b, &ZButton::Clicked, this, &ZDisconnectedPage::OnBtnClicked);
    return b;
}

void ZDisconnectedPage::OnTimeOut()
{
    if (!isVisible())
        return;
    // With no pictures loaded the index runs over five places, which also keeps the modulo below
    // from dividing by zero.
    int n = ZLoopAdDataSource::GetAdCount();
    if (n == 0)
        n = 5;
    // Wraps at the end: with three pictures, 2 is followed by 0. An index left over from a longer
    // list also comes back into range, as 4 becomes 5 % 3 = 2.
    m_nCurAd = (m_nCurAd + 1) % n;
    if (auto* dot = findChild<ZOptionUI*>(AdOptName(m_nCurAd))) {
        // Clearing the dot first makes the second call a real change even if it was selected
        // already, as happens when there is a single picture.
        dot->Selected(false, true);
        dot->Selected(true, true);
    }
}

void ZDisconnectedPage::OnSelectChanged(ZOptionUI* option)
{
    if (option && option->objectName().startsWith(QLatin1String("COptionUI_Dot")))
        OnShowAdd(static_cast<int>(option->m_nUserData));
}

void ZDisconnectedPage::OnShowAdd(int i)
{
    auto* picture = findChild<ZButton*>(QStringLiteral("AdPicControlUI"));
    if (!picture)
        return;
    // The record is replaced together with the picture, so a click opens the address that belongs
    // to what is shown.
    ZLoopAdDataSource::GetAdInfo(i, m_curAdInfo);
    // A path to an existing file is loaded from disk; anything else is taken as the name of an
    // image resource.
    if (QFileInfo(m_curAdInfo.strImgPath).isFile())
        picture->SetNormalImage(new QImage(m_curAdInfo.strImgPath));
    else
        picture->SetNormalImage(ZResLoader::GetImgP(m_curAdInfo.strImgPath));
}

// Returns an empty, invalid URL for a button that is not in the table; OnBtnClicked relies on this
// to ignore it.
QUrl ZDisconnectedPage::HelpUrl(const QString& button, const QString& lang)
{
    struct Page { const char* button; const char* cnScheme; const char* cn; const char* other; };
    static const Page pages[] = {
        {"ZButtonUI_Contact", "http", "/page90", "/contact_us.html"},
        {"ZButtonUI_NotRecognize", "https", "/service/qa/shiyongshuoming/143.html",
         "/support/solutions/articles/44001163422-what-to-do-when-pellan-driver-shows-device-disconnected-"},
        {"ZButtonUI_NoSignal", "https", "/service/qa/zizhuweixiu/150.html",
         "/en/support/solutions/articles/"
         "44001154156-what-to-do-if-your-pellan-pen-display-shows-a-black-screen-or-no-signal"},
    };
    // CN and TCN share the Chinese pages, and every other language gets the second set, always
    // over https. Contact under TCN, for example, gives http and /page90, under any other language
    // https and /contact_us.html.
    const bool cn = lang == QLatin1String("CN") || lang == QLatin1String("TCN");
    for (const Page& p : pages) {
        if (button != QLatin1String(p.button))
            continue;
        QUrl url;
        url.setScheme(cn ? QString::fromLatin1(p.cnScheme) : QStringLiteral("https"));
        url.setHost(WebHost());
        url.setPath(QString::fromLatin1(cn ? p.cn : p.other));
        return url;
    }
    return QUrl();
}

void ZDisconnectedPage::OnBtnClicked(ZButton* button)
{
    if (!button)
        return;
    if (button->objectName() == QLatin1String("AdPicControlUI")) {
        // A picture without an address is simply not clickable, and the return below keeps it out
        // of the help lookup.
        if (!m_curAdInfo.strUrl.isEmpty())
            QDesktopServices::openUrl(QUrl(m_curAdInfo.strUrl));
        return;
    }
    const QUrl help = HelpUrl(button->objectName(), ZTextConvert::GetCurLangName());
    if (help.isValid())
        QDesktopServices::openUrl(help);
}
