// Express-key page of the first wireless key pad: its picture with the key
// buttons, the LED brightness and sleep-time sliders and the status column.
#pragma once

#include "pages/keys/ZKeyPadPage.h"

class ZPlateShortcutPage_R73 : public ZKeyPadPage {
    Q_OBJECT
public:
    explicit ZPlateShortcutPage_R73(QWidget* parent = nullptr);

    bool IsOwnType(const QString& devType) const override;

protected:
    void BuildSettings(ZVBoxUI* column) override;
    void RefreshDevice(sUITabletConfig& config) override;

private:
    ZVBoxUI* BuildSetingPanel_LED();
};
