// Express-key page of the key pad with a display: the pad's picture with the
// key buttons, the key-group panel (active group, previous and next group,
// the group's name), the sleep-time slider and the status column. Keeps the
// pad's display content current: on a group change, an edited key and,
// polled every second, a change of the application in front.
#pragma once

#include "pages/keys/ZKeyPadPage.h"

#include <QTimer>
#include <memory>

class ZEditUI;

class ZPlateShortcutPage_R79 : public ZKeyPadPage {
    Q_OBJECT
public:
    // How long typing must pause before the group name is stored.
    static constexpr int kNamePauseMs = 600;
    static constexpr int kDisplayPollMs = 1000;

    explicit ZPlateShortcutPage_R79(QWidget* parent = nullptr);
    ~ZPlateShortcutPage_R79() override;

    bool IsOwnType(const QString& devType) const override;

    // Shows the active group and its name; with send, also mails the display content.
    void UpdateGroupIndexAndName(bool send);
    // A key-group key was pressed on a device.
    void OnKeyGroupUpOrDown(sCmdParam& param, bool up);
    // Builds the display content for the application at appPath (empty: the
    // configuration being edited) and mails it to the display pads.
    static void R79_UpdateLCD(int type, QString appPath);

    QTimer* DisplayTimer() const { return m_pDisplayTimer.get(); }
    QTimer* NameTimer() const { return m_pNameTimer.get(); }

public slots:
    void OnTextChanged(ZEditUI* edit, QString text);
    void OnTimeOut();
    // Stores the group name typed since the last store.
    void StorePendingName();

protected:
    void BuildSettings(ZVBoxUI* column) override;
    void RefreshDevice(sUITabletConfig& config) override;
    bool OnAnyDeviceCmd(const QString& name, sCmdParam& param) override;
    void OnOtherButton(ZButton* button) override;
    void BeforeLoad() override;
    void AfterLoad() override;
    void AfterKeyStored() override;
    bool DialsReversed() const override { return true; }

private:
    ZHBoxUI* BuildSetingPanel_Group();

    std::unique_ptr<QTimer> m_pDisplayTimer;
    std::unique_ptr<QTimer> m_pNameTimer;
    ZEditUI* m_pNameEdit = nullptr;
    // The name typed and where it goes (configuration, group).
    // A typed group name waiting to be stored, with the device model and
    // the application it was typed for.
    struct PendingName {
        bool pending = false;
        QString device;
        QString config;
        int group = 0;
        QString text;
    } m_Pending;
};
