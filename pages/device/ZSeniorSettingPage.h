// The advanced pressure pop-up: how much force gives the pen's maximum
// pressure, on a slider of eight steps. A press outside it commits the value;
// it answers on the bus with the dial editor's message names
// ("ZDialSettingPage_OK" sent at once, "ZDialSettingPage_Cancel" posted).
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "skin/ZControlUI.h"

class ZSliderUI;
class ZVBoxUI;

class ZSeniorSettingPage : public ZControlUI, public ICmdMsgHandler {
    Q_OBJECT
public:
    static ZSeniorSettingPage* GetInstance();
    static void Release();

    explicit ZSeniorSettingPage(QWidget* parent = nullptr);
    ~ZSeniorSettingPage() override;

    void ShowModal();
    void OnOK();
    void Cancel();
    bool eventFilter(QObject* obj, QEvent* event) override;
    void OnCmd(QString name, sCmdParam& param) override;

    ZSliderUI* Slider() const;
    QString GetClass() override { return QStringLiteral("ZSeniorSettingPage"); }

private:
    void Build();
    void StopFilter();

    static ZSeniorSettingPage* m_pInstance;
    ZVBoxUI* m_pBody = nullptr;
    bool m_bFiltering = false;
};
