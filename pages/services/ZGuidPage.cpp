/*
 * Shows a guide with a topic list on the left and the chosen topic's animation and text on the
 * right. Selecting an option is what changes the topic: OnSelectChanged loads the animation,
 * rebuilds the texts and stores the name of the following topic, which the Next button then
 * selects. The player holds the file's bytes, a buffer over those bytes and a movie reading the
 * buffer, so they are set up in that order and released in reverse. The page's show and hide
 * events resume and pause the movie.
 */
#include "pages/services/ZGuidPage.h"

#include "common/bus/ZCmd.h"
#include "common/res/ZColorCfg.h"
#include "common/res/ZResLoader.h"
#include "common/text/ZStrCoding.h"
#include "model/ZPageParts.h"
#include "pages/services/GuideTopics.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZFontMng.h"
#include "skin/ZGDI.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

using namespace ZPageParts;

ZGifPlay::ZGifPlay() = default;

ZGifPlay::~ZGifPlay()
{
    // The movie reads through the buffer and the buffer points into m_Data, so the reader is
    // detached first and the bytes go last.
    m_Movie.stop();
    m_Movie.setDevice(nullptr);
    m_Buffer.close();
    m_Data.clear();
}

bool ZGifPlay::LoadGif(QString path)
{
    // The old animation is taken apart before GetFileData writes to m_Data, because the buffer
    // still points at that array. After a failed load the movie has no device, and Shown then
    // leaves it alone.
    m_Movie.stop();
    m_Movie.setDevice(nullptr);
    m_Buffer.close();
    m_Data.clear();
    if (!ZResLoader::GetFileData(path, m_Data) || m_Data.isEmpty()) {
        m_Data.clear();
        return false;
    }
    // setBuffer keeps a pointer, not a copy: m_Data must stay unchanged for as long as the movie
    // reads from it.
    m_Buffer.setBuffer(&m_Data);
    m_Buffer.open(QIODevice::ReadOnly);
    m_Movie.setDevice(&m_Buffer);
    return true;
}

void ZGifPlay::PlayTo(QLabel* label)
{
    if (!label)
        return;
    m_pLabel = label;
    label->setMovie(&m_Movie);
    // Uses the minimum size, not the current one, so the caller has to give the label its fixed
    // size before this call.
    m_Movie.setScaledSize(label->minimumSize());
    label->show();
    // A label inside a page that is not yet shown is not visible. The topic selected in the page's
    // constructor therefore stays loaded but unstarted until showEvent calls Shown.
    if (label->isVisible())
        m_Movie.start();
}

void ZGifPlay::Hidden()
{
    // Only a running movie is paused; one that was never started stays in NotRunning, which Shown
    // tells apart from Paused.
    if (m_Movie.state() == QMovie::Running)
        m_Movie.setPaused(true);
}

void ZGifPlay::Shown()
{
    // Goes on only if PlayTo has run, the label is on screen and still shows this movie, and the
    // last load left a device.
    if (!m_pLabel || !m_pLabel->isVisible() || m_pLabel->movie() != &m_Movie || !m_Movie.device())
        return;
    // A paused movie continues from its current frame. One loaded while the page was hidden is
    // started here for the first time.
    if (m_Movie.state() == QMovie::Paused)
        m_Movie.setPaused(false);
    else if (m_Movie.state() == QMovie::NotRunning)
        m_Movie.start();
}

ZGuidPage::ZGuidPage(QWidget* parent) : QWidget(parent)
{
    // Build comes first because the selection handler uses the picture, movie label, text box and
    // left panel without null checks.
    Build();
    ZOptionUI::SafeSelected(this, QStringLiteral("VKeyboard"), true, true);
}

// Members are destroyed before the QWidget base deletes its child widgets, so the label outlives
// m_GifPlay and would keep a pointer to a dead movie.
ZGuidPage::~ZGuidPage()
{
    // The label must not show the movie while the player goes.
    if (m_pMovie)
        m_pMovie->setMovie(nullptr);
}

// The window going to the tray hides the page too.
void ZGuidPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_GifPlay.Shown();
}

void ZGuidPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_GifPlay.Hidden();
}

void ZGuidPage::Build()
{
    auto* outer = new ZVBoxUI;
    outer->m_clrBK = Qt::transparent;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(outer);
    // The stretch takes the spare height above the panel, while the fixed space added after the
    // panel keeps 77 below it.
    outer->AddStretch();

    auto* panel = new ZHBoxUI;
    panel->setFixedSize(812, 502);
    panel->m_clrBK = QColor(18, 18, 18, 127);
    panel->m_szRound = ZQX::SIZE(10, 10);
    panel->m_rcMargin = ZQX::RECT(62, 0, 0, 0);
    panel->Add(Build_Left());
    panel->Add(Build_Right());
    outer->Add(panel);
    outer->AddSpace(77);

    ZButton* close = CreateGuideClose();
    panel->Add(close);
    close->SetFixedXY(ZQX::POINT(5, 5));
    connect(close, &ZButton::Clicked, this, &ZGuidPage::OnBtnClicked);
}

ZVBoxUI* ZGuidPage::Build_Left()
{
    auto* left = new ZVBoxUI;
    m_pLeft = left;
    left->setFixedSize(184, 502);
    left->SetInset(ZQX::RECT(18, 20, 0, 20));
    left->m_clrBK = Qt::transparent;
    left->SetNormalBKImage(SkinImage(QStringLiteral("giud_left_bk_1.png")), QString());

    ZLabelUI* know = CreateLab(QString(), QStringLiteral("了解"), ZColorCfg::dwColor_Text, 50, 0, 30, true);
    know->m_rcMargin = ZQX::RECT(10, 0, 0, 0);
    left->Add(know);
    ZLabelUI* product = CreateLab(QString(), QStringLiteral("Pellan Tablet"), ZColorCfg::dwColor_Text, 14, 0, 68, true);
    product->m_rcMargin = ZQX::RECT(10, 0, 0, 0);
    left->Add(product);
    left->AddSpace(69);

    // The page's own address is part of the group name, so two guide pages alive at once do not
    // share one option group.
    const QString group = QStringLiteral("Group:Items_") + ZStrCoding::LongToStr(reinterpret_cast<qint64>(this));
    // One gap for each space between five topics. The i < 4 test below keeps the index inside this
    // array, so another topic needs both changed.
    const int gaps[] = {9, 9, 8, 7};
    for (int i = 0; i < kGuideTopicCount; ++i) {
        // The topic's name becomes the option's name; OnSelectChanged looks the topic up by it and
        // Next selects by it.
        const GuideTopic& t = GuideTopics()[i];
        left->Add(CreateOpt(QString::fromLatin1(t.name), QString::fromUtf8(t.title), 148, 31, group));
        if (i < 4)
            left->AddSpace(gaps[i]);
    }
    left->AddSpace(40);

    // CreateGuideNextRow sets this pointer through its reference parameter, so the button can be
    // used only after that call.
    ZButton* next = nullptr;
    ZHBoxUI* row = CreateGuideNextRow(next, ZColorCfg::dwColor_Text, ZColorCfg::dwColor_Text, 24, 10);
    next->m_rcMargin = ZQX::RECT(10, 0, 0, 0);
    connect(next, &ZButton::Clicked, this, &ZGuidPage::OnBtnClicked);
    left->Add(row);
    return left;
}

ZVBoxUI* ZGuidPage::Build_Right()
{
    auto* right = new ZVBoxUI;
    m_pRight = right;
    right->setFixedSize(633, 502);
    right->SetInset(ZQX::RECT(117, 45, 44, 0));
    m_pPicture = ZLabelUI::Create(QString(), QString(), 0, 4, 0, 313);
    m_pPicture->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    m_pPicture->m_clrBorder = Qt::white;
    // The movie label is a child of the picture and in no layout; OnSelectChanged sizes and places
    // it by hand.
    m_pMovie = new QLabel(m_pPicture);
    right->Add(m_pPicture);
    m_pDescribe = new ZVBoxUI;
    m_pDescribe->SetInset(ZQX::RECT(20, 20, 20, 20));
    right->Add(m_pDescribe);
    return right;
}

ZLabelUI* ZGuidPage::CreateLab(QString name, QString text, unsigned colour, int font, int width, int height,
                               bool alignLeft)
{
    ZLabelUI* label = ZLabelUI::Create(name, text, colour, font, width, height);
    label->m_TextOption.setAlignment((alignLeft ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    // The given height is only a starting value: with a font available, GuideLabelHeight works out
    // the final one from the line height and the text's width on a single line. Without a font the
    // given height stays.
    const QFont* f = ZFontMng::Font(font);
    if (f) {
        const QFontMetrics m(*f);
        label->setFixedHeight(GuideLabelHeight(height, m.height(), m.horizontalAdvance(label->m_strText), 590));
    }
    return label;
}

ZOptionUI* ZGuidPage::CreateOpt(QString name, QString text, int width, int height, QString group)
{
    ZOptionUI* option = ZOptionUI::Create(name, text, ZGDI::RGBColor(ZColorCfg::dwColor_Text), 2, width, height, group);
    connect(option, &ZOptionUI::SelectChanged, this, &ZGuidPage::OnSelectChanged);
    option->setToolTip(option->m_strText);
    option->m_TextOption.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    option->m_rcTextInset = ZQX::RECT(15, 0, 0, 0);
    option->m_clrSelectedBK = Qt::transparent;
    option->m_clrSelectedHotBK = Qt::transparent;
    SetHot(*option, QStringLiteral("guide_opt_hot.png"));
    return option;
}

void ZGuidPage::OnSelectChanged(ZOptionUI* option)
{
    // A null option or an unknown name leaves the page and m_strNext as they were; only the Next
    // button is refreshed.
    const GuideTopic* topic = option ? FindGuideTopic(option->objectName()) : nullptr;
    if (topic) {
        if (m_GifPlay.LoadGif(QStringLiteral("skin/gif/") + QString::fromLatin1(topic->gif))) {
            // The fixed size also sets the minimum size, which PlayTo scales the movie to, so this
            // precedes it.
            m_pMovie->setFixedSize(m_pPicture->width(), m_pPicture->height());
            m_pMovie->move(0, 0);
            m_GifPlay.PlayTo(m_pMovie);
        }
        m_pDescribe->RemoveAll();
        // VKeyboard is the one topic whose title and lines are right-aligned.
        const bool alignLeft = QLatin1String(topic->name) != QLatin1String("VKeyboard");
        m_pDescribe->Add(CreateLab(QString(), QString::fromUtf8(topic->title), 0xFFFFFF, 32, 0, 12, alignLeft));
        m_pDescribe->AddSpace(5);
        // Shows at most two lines and stops at the first null one.
        for (int i = 0; i < 2 && topic->lines[i]; ++i) {
            if (i > 0)
                m_pDescribe->AddSpace(5);
            m_pDescribe->Add(CreateLab(QString(), QString::fromUtf8(topic->lines[i]), 0xFFFFFF, topic->font, 0, 12, alignLeft));
        }
        m_pDescribe->Relayout();
        m_strNext = topic->next ? QString::fromLatin1(topic->next) : QString();
        // topic points into the GuideTopics array, so the subtraction gives its index: the third
        // topic has index 2 and gets giud_left_bk_3.png.
        m_pLeft->SetNormalBKImage(SkinImage(QStringLiteral("giud_left_bk_%1.png").arg(topic - GuideTopics() + 1)), QString());
        m_pLeft->update();
    }
    ShowGuideNext(this, m_strNext);
}

void ZGuidPage::OnBtnClicked(ZButton* button)
{
    if (!button)
        return;
    const QString name = button->objectName();
    // The same button serves as Next and Finish; its "Finish" property decides whether a click
    // closes the guide or selects m_strNext.
    const bool finish = name == QLatin1String("GuidPage_Next") && button->GetProperty(QStringLiteral("Finish")) == "1";
    if (name == QLatin1String("GuidPage_Close") || finish) {
        hide();
        ZCmd::PostCmd(QStringLiteral("GuideClose"), sCmdParam(0, 0, Json::Value()));
    } else if (name == QLatin1String("GuidPage_Next")) {
        ZOptionUI::SafeSelected(this, m_strNext, true, true);
    }
}

void ZGuidPage::OnCmd(QString name, sCmdParam&)
{
    // Only switches the topic; the page is not shown here.
    if (name == QLatin1String("CMD_ShowGuidPage_VKeyboard"))
        ZOptionUI::SafeSelected(this, QStringLiteral("VKeyboard"), true, true);
}
