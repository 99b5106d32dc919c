/*
 * Fills a key-pad page for the R73 types with a brightness panel above a time panel, and refreshes
 * both sliders from the configuration.
 */
#include "pages/keys/ZPlateShortcutPage_R73.h"

#include "model/DevInterface.h"
#include "pages/keys/ZKeyPadTypes.h"
#include "settings/records/sUITabletConfig.h"
#include "skin/ZBoxUI.h"
#include "skin/ZSliderUI.h"

ZPlateShortcutPage_R73::ZPlateShortcutPage_R73(QWidget* parent)
    : ZKeyPadPage(QStringLiteral("ZPlateShortcutPage_R73_"), parent)
{
    // Runs in this constructor's body, when the object is already of this class, so virtual calls
    // made in Build can reach the methods below.
    Build(50, 39);
}

bool ZPlateShortcutPage_R73::IsOwnType(const QString& devType) const { return ZKeyPadTypes::IsR73(devType); }

void ZPlateShortcutPage_R73::BuildSettings(ZVBoxUI* column)
{
    column->Add(BuildSetingPanel_LED());
    column->AddSpace(20);
    column->Add(BuildSetingPanel_Time());
}

ZVBoxUI* ZPlateShortcutPage_R73::BuildSetingPanel_LED()
{
    // RefreshDevice finds the slider by this object name, so the two must change together.
    return BuildSliderPanel(QString::fromUtf8("LED亮度"), QStringLiteral("ZLabelUI_Brightness"), QStringLiteral("3"),
                            QStringLiteral("ZSliderUI_Brightness"), 1, 5);
}

void ZPlateShortcutPage_R73::RefreshDevice(sUITabletConfig& config)
{
    sUIMKeyInfo dial;
    config.GetMKeyInfo(0, dial);
    // When dial 0 has the type Type_Dial, the wheel option is switched off; other types leave it
    // as it is.
    if (dial.MKeyType == sUIMKeyInfo::Type_Dial)
        DevInterface::EnableOption(DevInterface::Opt_Wheel, false);
    ZSliderUI::SafeSetValue(this, QStringLiteral("ZSliderUI_Brightness"), config.Brightness, true);
    ZSliderUI::SafeSetValue(this, QStringLiteral("ZSliderUI_Time"), config.DormantTime, true);
}
