// The device settings pop-up: product name and firmware, pen tilt and
// pressure, key-press view, mouse mode and speed, LED brightness and sleep
// time; pen-display calibration, the display-settings program, backup
// export and import and the device's factory configuration. Reads the
// records anew at every opening; each change is stored at once.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "skin/ZControlUI.h"

class QDate;
class ZButton;
struct sTabletInfo;
class ZHBoxUI;
class ZOptionUI;
class ZSliderUI;
class ZVBoxUI;

class ZDevSettingPage : public ZControlUI, public ICmdMsgHandler {
    Q_OBJECT
public:
    static ZDevSettingPage* GetInstance();
    static void Release();
    ~ZDevSettingPage() override;

    // Places, fills and shows the pop-up; installs the outside-press filter.
    void ShowModal();
    void OnCmd(QString name, sCmdParam& param) override;

    // The backup file name for a chosen path: ".ek" added, or the
    // extension replaced by "ek" (kept in any letter case).
    static QString BackupPath(QString chosen);
    // The device code shown: the text after the first "_" (all without one).
    static QString DevCode(const QString& rdCode);

    ZVBoxUI* Body() const { return m_pBody; }

    // The file the export offers: the device's name and the day, in the
    // documents folder.
    static QString SuggestedBackup(const sTabletInfo& device, const QDate& day);
    // The file chooser (save or open, "*.ek" in the documents folder) and the
    // message box (mask 2 OK, 3 OK and Cancel; 1 for OK); replaceable.
    using ChooseFileFunc = QString (*)(bool save);
    using MessageFunc = int (*)(QWidget* parent, const QString& text, int mask);
    static ChooseFileFunc s_ChooseFile;
    static MessageFunc s_Message;

public slots:
    void OnClicked(ZButton* button);
    void OnSelectChanged(ZOptionUI* option);
    void OnValueChanged(ZSliderUI* slider, int value);

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    ZDevSettingPage();
    void Build();
    ZVBoxUI* BuildVersionPanel();
    ZVBoxUI* BuildPressurePanel();
    ZVBoxUI* BuildBackupPanel();
    ZVBoxUI* BuildPreferencePanel();
    ZControlUI* SliderItem(const QString& boxName, const QString& title, const QString& valueName,
                           const QString& initial, ZSliderUI* slider);
    void LoadCurDevInfo();
    void UpdataUIStatus();
    void ExportBackup();
    void ImportBackup();
    void RestoreDefault();
    int Message(const QString& text, int mask);
    // True while the device is connected; else says so.
    bool StillConnected(const sTabletInfo& device);
    void SetLabel(const QString& name, const QString& text);
    template <class T> T* Find(const QString& name) const { return findChild<T*>(name); }

    ZVBoxUI* m_pBody = nullptr;
    ZVBoxUI* m_pVersion = nullptr;
    ZVBoxUI* m_pDisplayBtns = nullptr;
    static ZDevSettingPage* m_pInstance;
};
