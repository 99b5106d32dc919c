// Program-wide options: version, interface language, the two global hot keys
// and start at login. Every choice is stored at once; language and skin take
// effect at the next start. Building the page registers the stored hot keys.
// The page also carries the link, feedback, skin, document and update
// sections, which a build may place on it (its body does not).
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "common/text/ZTextConvert.h"
#include "settings/records/sUIShortkeyInfo.h"
#include "skin/ZControlUI.h"

#include <QUrl>
#include <vector>

class ZBoxUI;
class ZVBoxUI;
class ZHBoxUI;
class ZButton;
class ZCombUI;
class ZEditUI;
class ZLabelUI;
class ZOptionUI;
class QKeyEvent;

class ZSysSettingPage : public ZControlUI, public ICmdMsgHandler {
    Q_OBJECT
public:
    explicit ZSysSettingPage(QWidget* parent = nullptr);
    ~ZSysSettingPage() override;

    void ScrollToTop();
    void OnCmd(QString name, sCmdParam& param) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Refreshes the language list, the options and the version label.
    void InitUIStatu();
    // Sets every option the page has from the settings, without notification.
    void InitOpt();

    // The page's identity on the bus ("SenderID").
    qint64 Identity() const { return reinterpret_cast<qint64>(this); }

    // Hot keys.
    void OnKeyBoardHookEvent(QKeyEvent* event, QObject* watched);
    void OnKeyBoardHookEvent_Mac(QKeyEvent* event, QObject* watched);
    void OnKeyBoardHookEvent_Win(QKeyEvent*, QObject*) {}
    void SetHotKey(bool shift, bool ctrl, bool alt, bool win, unsigned char key, QObject* watched);
    void SetUIStatus(const sUIShortkeyInfo& record, QObject* watched);

    // Further sections.
    void OnSetSkin(const QString& name);
    // The maker's addresses of the link and document buttons for a language;
    // an invalid URL for any other button.
    static QUrl LinkUrl(const QString& button, const QString& lang);
    // The program version shown on the page ("RegDisplayVersion").
    static QString AppVersion();

    ZBoxUI* Build();
    ZBoxUI* BuildBody();
    ZBoxUI* Build_SubTitleBar();
    ZBoxUI* Build_Version();
    ZBoxUI* Build_Lang();
    ZBoxUI* Build_HotKey();
    ZBoxUI* Build_Support();
    ZBoxUI* Build_URL();
    ZBoxUI* Build_Profeedback();
    ZBoxUI* Build_Skin();
    ZBoxUI* Build_Protocol();

    ZLabelUI* CreateLab(const QString& name, const QString& text, unsigned colour, int font, int width, int height);
    ZOptionUI* CreateOpt(const QString& name, const QString& text, const QString& group);
    ZButton* CreateBtn(const QString& name, const QString& text, int width, int height);
    ZEditUI* CreateEdit_EKey(const QString& name, unsigned colour, int font, int width, int height);
    ZOptionUI* CreateSkinOpt(const QString& name, const QString& group);
    void InitScrollbar(ZBoxUI* box);

public slots:
    void OnSelectChanged(ZOptionUI* option);
    void OnBtnClicked(ZButton* button);
    void OnItemSelected(ZCombUI* combo, int index);
    void InitComb_Language(ZCombUI* combo, const std::vector<sLang>& languages);
    void OnOpenDiagnose() {}
    void OnOpenProfeedback();
    void OnAdmin();
    void OnResetHotKey();
    void OnSubClose();
    void OnUpdateLog();
    void OnCheckUpdate();
    QString GetSysVersion();
    QString GetSysVersion_Mac();
    QString GetSysVersion_Win();

private:
    void OnAppNeedUpdate(const Json::Value& answer);
    // Shows a restart tip exactly when `show`; skips a missing one.
    void ShowTip(const QString& name, bool show);
    ZButton* LinkButton(const QString& name, const QString& normal, const QString& hot);

    ZCombUI* m_pCombLanguage = nullptr;
    ZBoxUI* m_pBody = nullptr;
    ZEditUI* m_pEditShowDriver = nullptr;
    ZEditUI* m_pEditChangeScr = nullptr;
    sUIShortkeyInfo m_ShortkeyInfo;
};
