// The express-key tab of a tablet or pen display: the device picture with a
// button on every hard, soft and dial-like key, the function of the key under
// the pointer in a tip, the key and dial editors opened from the buttons and
// their results stored for the selected application; below the picture the
// switches of whole key families, beside it the battery, Bluetooth and guide
// column; the key-group key of the active group is marked.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "pages/keys/ZKeyButtons.h"
#include "settings/catalog/IDevLayout.h"
#include "settings/records/sTabletInfo.h"
#include "settings/records/sUIMKeyInfo.h"
#include "settings/records/sUITabletConfig.h"

#include <QString>
#include <QWidget>
#include <json/json.h>

class ZButton;
class ZCombUI;
class ZControlUI;
class ZHBoxUI;
class ZHProgressBar;
class ZLabelUI;
class ZOptionUI;
class ZVBoxUI;

// Set by the express-key page once the driver has answered for the current
// device's key group; the device page clears it before it starts asking.
extern unsigned char g_Respond_QueryKeyGroupIndex;

class ZPlateShortcutPage : public QWidget, public ICmdMsgHandler {
    Q_OBJECT
public:
    // Caller tags of the key and dial editors, and the mark of the
    // configuration commands this page posts itself.
    static const char* const kKeyTag;    // "ZPlateShortcutPage"
    static const char* const kDialTag;   // "ZPlateShortcutPage_MKey"

    explicit ZPlateShortcutPage(QWidget* parent = nullptr);
    ~ZPlateShortcutPage() override;

    void OnCmd(QString name, sCmdParam& param) override;
    bool eventFilter(QObject* obj, QEvent* event) override;

    // ---- device and key buttons ----
    void LoadDev();
    void CreateKeys(ZControlUI* picture, sDevLayout& layout);
    ZOptionUI* CreateKeyItem(QString layoutName, sDevKey& key, IDevLayout::emKeyType kind, int index, QString group);
    void Build_Tab_LabAndComb();
    void OnTabletKeySelcted(ZButton* button);
    void OnTabletMKeySelcted(ZButton* button);
    void OnSetKeyInfo(Json::Value& unused);
    void OnSetMKeyInfo(Json::Value& unused);
    void OnMouseEnterKeyBtn(ZButton* button);
    // The dial record pages read stored dials into: a dial (type 4), no groups.
    static sUIMKeyInfo DefaultDial();

    // ---- switches, status column, key groups ----
    ZVBoxUI* BuildBottomBar();
    ZOptionUI* CreateOpt(QString name, QString text, QString group);
    void InitComb_SleepTime(ZCombUI* combo);
    ZVBoxUI* BuildDevStatus();
    void OnUsingHardShortcutKey(ZOptionUI* option);
    void OnUsingComplexKey(ZOptionUI* option);
    void OnUsingSoftShortcutKey(ZOptionUI* option);
    void OnUsingMultimedia(ZOptionUI* option);
    void OnUsingTouchMonitor(ZOptionUI* option);
    void SetUIStatus(sUITabletConfig& config);
    void SetUIStatus(sTabletInfo& info, sUITabletConfig& config);
    void OnRelayoutItems();
    void OnPowerInfo(sCmdParam& param);
    void OnCurKeyGroupIndex(sCmdParam& param);
    void OnSelectKeyGroup(sCmdParam& param);
    ZOptionUI* FindOpt_GroupKey(int group);

    // ---- for the hub and the tests ----
    ZControlUI* DevicePicture() const { return m_pDevImg; }
    ZOptionUI* EmptyOption() const { return m_pEmptyOpt; }
    ZKeyButtons::KeyTip& KeyTip() { return m_Tip; }
    ZCombUI* SleepTimeCombo() const { return m_pSleepTime; }
    ZVBoxUI* StatusColumn() const { return m_pDevStatus; }
    ZHProgressBar* Battery() const { return m_pBattery; }
    ZLabelUI* BluetoothIcon() const { return m_pBluetooth; }
    ZHBoxUI* Body() const { return m_pBody; }
    QString LayoutName() const { return m_strLayoutName; }

public slots:
    void OnItemSelected(ZCombUI* combo, int index);
    void OnSelectChanged(ZOptionUI* option);
    void OnClicked(ZButton* button);

private:
    void Build();
    ZHBoxUI* BuildBody();
    void DeviceCommand(sCmdParam& param);
    void SelectEmpty();
    void WireKey(ZOptionUI* button);
    // Runs a switch operation, then refreshes from what it stored.
    void Switch(void (*operation)(bool, sUITabletConfig&), ZOptionUI* option);
    template <class T>
    T* Find(const QString& name) const
    {
        return findChild<T*>(name);
    }

    ZHBoxUI* m_pBody = nullptr;
    ZControlUI* m_pDevImg = nullptr;
    QString m_strLayoutName;
    ZOptionUI* m_pEmptyOpt = nullptr;
    ZKeyButtons::KeyTip m_Tip;
    ZCombUI* m_pSleepTime = nullptr;
    ZVBoxUI* m_pDevStatus = nullptr;
    ZHProgressBar* m_pBattery = nullptr;
    ZLabelUI* m_pBluetooth = nullptr;
    ZVBoxUI* m_pRoot = nullptr;
    bool m_bAppFilter = false;
};
