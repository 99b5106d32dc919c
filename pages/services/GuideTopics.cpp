/*
 * Builds the two buttons that the forms of the guide share and switches the next button between
 * going on and finishing. The forms connect the clicks themselves and recognise each button by its
 * object name.
 */
#include "pages/services/GuideTopics.h"

#include "model/ZPageParts.h"
#include "common/res/ZResLoader.h"
#include "common/res/ZColorCfg.h"
#include "skin/ZBoxUI.h"
#include "skin/ZButton.h"
#include "skin/ZGDI.h"

ZButton* CreateGuideClose()
{
    ZButton* close = ZButton::Create(QStringLiteral("GuidPage_Close"), QString(), 0, 4, 12, 12);
    close->SetNormalImage(ZResLoader::GetImgP(QStringLiteral("mac_close_normal.png")));
    close->SetHotImage(ZResLoader::GetImgP(QStringLiteral("mac_close_hot.png")));
    close->SetFloat(true);
    return close;
}

ZHBoxUI* CreateGuideNextRow(ZButton*& next, unsigned colour, unsigned border, int height, int round)
{
    const QString text = QStringLiteral("下一个");
    next = ZButton::Create(QStringLiteral("GuidPage_Next"), text, colour, 2, 0, height);
    // A text 60 pixels wide gives a button of 100; texts under 37 pixels all give 76.
    next->setFixedWidth(GuideNextWidth(ZPageParts::TextWidth(text, 2)));
    next->m_rcBorder = ZQX::RECT(1, 1, 1, 1);
    next->m_clrBorder = ZGDI::RGBColor(border);
    next->m_szRound = ZQX::SIZE(round, round);
    next->m_clrHotText = ZGDI::RGBColor(ZColorCfg::dwColor_Pellan);
    next->m_clrHotBorder = next->m_clrHotText;
    auto* row = new ZHBoxUI;
    row->setFixedHeight(height);
    row->Add(next);
    row->AddStretch();
    return row;
}

void ShowGuideNext(QWidget* page, const QString& nextTopic)
{
    // Found by name among the page's children, so a null page or one without the button is left
    // alone.
    auto* next = page ? page->findChild<ZButton*>(QStringLiteral("GuidPage_Next")) : nullptr;
    if (!next)
        return;
    const bool last = nextTopic.isEmpty();
    next->SetText(last ? QStringLiteral("完成") : QStringLiteral("下一个"));
    // The click handlers read this property, so it must change together with the text.
    next->SetProperty(QStringLiteral("Finish"), last ? QStringLiteral("1") : QStringLiteral("0"));
    // Measured after SetText, from the text the button now holds, because the two captions can
    // differ in width.
    next->setFixedWidth(GuideNextWidth(ZPageParts::TextWidth(next->m_strText, 2)));
}
