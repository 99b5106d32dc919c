// What the pages of the two wireless key pads share: the pad's picture with a
// button on each hard and dial-like key (the express-key page's key buttons,
// under object names of the page's own prefix), the key tip, the hand-back
// of the editors, the sleep-time slider, the status column (battery picture,
// Bluetooth icon, guide button) and the command handling for the current
// device of the page's family. Each pad's page adds its settings column.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "pages/keys/ZKeyButtons.h"

#include <QString>
#include <QWidget>
#include <json/json.h>

struct sDevLayout;
struct sDevKey;
struct sTabletInfo;
struct sUITabletConfig;
class ZButton;
class ZCombUI;
class ZControlUI;
class ZHBoxUI;
class ZLabelUI;
class ZOptionUI;
class ZSliderUI;
class ZTabCtrl;
class ZVBoxUI;

class ZKeyPadPage : public QWidget, public ICmdMsgHandler {
    Q_OBJECT
public:
    ~ZKeyPadPage() override;

    void OnCmd(QString name, sCmdParam& param) override;
    bool eventFilter(QObject* object, QEvent* event) override;

    // Loads the current device when it is of the page's family.
    void LoadDev();
    void CreateKeys(ZControlUI* picture, sDevLayout& layout);
    void OnTabletKeySelcted(ZButton* button);
    void OnTabletMKeySelcted(ZButton* button);
    void OnSetKeyInfo(Json::Value& unused);
    void OnSetMKeyInfo(Json::Value& unused);
    void OnMouseEnterKeyBtn(ZButton* button);
    void OnPowerInfo(sCmdParam& param);
    // Key-button states from a configuration.
    void SetUIStatus(sUITabletConfig& config);
    // Sliders and the status column from the device.
    void SetUIStatus(sTabletInfo& info, sUITabletConfig& config);
    // Places the status column beside the picture, centred on the body.
    void RelayoutStatus();

    // Battery picture of a charge rate; the rate is clamped to 0..100 first.
    static QString BatteryImage(int rate);

    // The page's object names and caller tags: its prefix and the role.
    QString Name(const QString& role) const { return m_strPrefix + role; }
    // Whether a device type belongs to the page's pad family.
    virtual bool IsOwnType(const QString& devType) const = 0;
    bool IsOwnDeviceCurrent() const;

    ZControlUI* DevicePicture() const { return m_pDevPicture; }
    QString LayoutName() const { return m_strLayoutName; }
    ZOptionUI* EmptyOption() const { return m_pEmptyOpt; }
    ZTabCtrl* KeyTip() const { return m_Tip.tab; }
    ZLabelUI* TipLabel() const { return m_Tip.label; }
    QWidget* TipKey() const { return m_Tip.key; }
    ZVBoxUI* StatusColumn() const { return m_pStatus; }
    ZLabelUI* BatteryIcon() const { return m_pBattery; }
    ZLabelUI* BluetoothIcon() const { return m_pBluetooth; }
    ZHBoxUI* BodyBox() const { return m_pBody; }

public slots:
    void OnSelectChanged(ZOptionUI* option);
    void OnClicked(ZButton* button);
    void OnSliderValueChanged(ZSliderUI* slider, int value);

protected:
    ZKeyPadPage(const QString& prefix, QWidget* parent);

    // Builds the page; the pad's constructor calls it once its own parts exist.
    void Build(int spaceBefore, int spaceAfter);
    // The settings column's panels between its stretches.
    virtual void BuildSettings(ZVBoxUI* column) = 0;
    // One slider panel: caption, value label and a slider of min..max.
    ZVBoxUI* BuildSliderPanel(const QString& caption, const QString& valueName, const QString& initial,
                              const QString& sliderName, int min, int max);
    ZVBoxUI* BuildSetingPanel_Time();
    ZVBoxUI* BuildDevStatus();

    // Commands handled before the family check; true when taken.
    virtual bool OnAnyDeviceCmd(const QString& name, sCmdParam& param);
    // Buttons besides the guide button.
    virtual void OnOtherButton(ZButton* button);
    // Device load, before the layout is read and after everything else.
    virtual void BeforeLoad() {}
    virtual void AfterLoad() {}
    // After an edited key function was stored.
    virtual void AfterKeyStored() {}
    // The device refresh's use of dial record 0 and of the sliders.
    virtual void RefreshDevice(sUITabletConfig& config) = 0;
    // Whether the dial-like keys are laid from the last one to the first.
    virtual bool DialsReversed() const { return false; }

    void SelectEmptyOption();

private:
    void Build_Tab_LabAndComb();
    void OnDevCmd(sCmdParam& param);

    QString m_strPrefix;
    ZControlUI* m_pDevPicture = nullptr;
    QString m_strLayoutName;
    ZOptionUI* m_pEmptyOpt = nullptr;
    ZKeyButtons::KeyTip m_Tip;
    ZVBoxUI* m_pStatus = nullptr;
    ZLabelUI* m_pBattery = nullptr;
    ZLabelUI* m_pBluetooth = nullptr;
    ZVBoxUI* m_pRoot = nullptr;
    ZHBoxUI* m_pBody = nullptr;
    bool m_bAppFilter = false;     // filtering the whole application
};
