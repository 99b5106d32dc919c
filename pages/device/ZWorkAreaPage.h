// The work-area tab: whole tablet, screen-proportional or custom tablet
// area; the target display or all displays; the tablet's rotation. Every
// choice is stored at once; the mapping picture in the middle can be dragged.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "settings/records/sUIAreaConfig.h"

#include <QWidget>

class ZCombUI;
class ZControlUI;
class ZOptionUI;
class ZScreenMappingUI;

class ZWorkAreaPage : public QWidget, public ICmdMsgHandler {
    Q_OBJECT
public:
    explicit ZWorkAreaPage(QWidget* parent = nullptr);
    ~ZWorkAreaPage() override;

    // Display reconfiguration: posts "LumivexChanged", "DPIChanged" and
    // "UpdateVKeyWndPosition"; any thread.
    static void CallBack_DisplayChanged(unsigned display, unsigned flags, void* userInfo);

    void OnCmd(QString name, sCmdParam& param) override;
    void SetUIStatus(sUIAreaConfig& cfg);
    ZScreenMappingUI* MappingUI() const { return m_pMappingUI; }
    ZCombUI* AreaModeCombo() const { return m_pCombArea; }

public slots:
    void OnSelectChanged(ZOptionUI* option);
    void OnItemSelected(ZCombUI* combo, int index);
    void OnScreenResized(int screen);

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    bool nativeEvent(const QByteArray& type, void* message, long* result) override;
    void changeEvent(QEvent* e) override;

private:
    ZControlUI* BuildTopBar();
    ZControlUI* BuildBottomBar();
    ZControlUI* BuildEdits();
    ZControlUI* BuildRotations();
    ZCombUI* BuildCombo();
    void FillEdits(const sUIAreaConfig& cfg);
    void SwitchDisplay();
    void OnAllScreens(bool selected);
    static sUIAreaConfig StoredRecord();
    static void PostDisplayRefresh();
    // The stored mapping shown again after the display changed.
    void ShowDisplayChange();

    ZScreenMappingUI* m_pMappingUI = nullptr;
    ZCombUI* m_pCombArea = nullptr;
};
