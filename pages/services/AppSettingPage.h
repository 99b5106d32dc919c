// The guide's overlay form: a frameless, translucent page as large as the
// main window, with a shaded backdrop and the five topics in a centred panel,
// without animations. Its close button posts "SettingClose".
#pragma once

#include "common/bus/ICmdMsgHandler.h"

#include <QWidget>

class QLabel;
class ZButton;
class ZLabelUI;
class ZOptionUI;
class ZVBoxUI;
class ZHBoxUI;

class AppSettingPage : public QWidget, public ICmdMsgHandler {
    Q_OBJECT
public:
    static AppSettingPage* GetInstance();
    // Shows the overlay and has the guides go to their first topic (posted).
    static void ShowModal();
    // Destroys the overlay (tests; the program keeps it to the end).
    static void Release();

    void OnCmd(QString name, sCmdParam& param) override;
    QString NextTopic() const { return m_strNext; }

    void Build();
    ZHBoxUI* BuildBody();
    ZVBoxUI* Build_Left();
    ZVBoxUI* Build_Right();
    ZLabelUI* CreateLab(QString name, QString text, unsigned colour, int font, int width, int height);
    ZOptionUI* CreateOpt(QString name, QString text, int width, int height, QString group);

public slots:
    void OnBtnClicked(ZButton* button);
    void OnSelectChanged(ZOptionUI* option);

private:
    explicit AppSettingPage(QWidget* parent = nullptr);
    ~AppSettingPage() override;

    ZLabelUI* m_pPicture = nullptr;
    ZVBoxUI* m_pDescribe = nullptr;
    QString m_strNext;
    QLabel* m_pMovie = nullptr;
    static AppSettingPage* m_pInstance;
};
