// Home page of the main window: the product bar and one card per connected
// device; a click on a card asks the shell to open that device.
#pragma once

#include "common/bus/ICmdMsgHandler.h"
#include "skin/ZBoxUI.h"

#include <QWidget>

class ZButton;
class ZOptionUI;
struct sTabletInfo;

class ZDevListPage : public QWidget, public ICmdMsgHandler {
    Q_OBJECT
public:
    explicit ZDevListPage(QWidget* parent = nullptr);

    void OnCmd(QString name, sCmdParam& param) override;
    void UpdateDevList();
    void UpdateRecommendList();

    ZControlUI* BuildCell_Dev(sTabletInfo& info);
    ZControlUI* BuildCell_NoDev();
    static ZControlUI* BuildCell_Recommend(QImage* picture, QString title, QString subtitle);

    ZHBoxUI* m_pDevList = nullptr;
    ZHBoxUI* m_pRecommendList = nullptr;

public slots:
    void OnBtnClicked(ZButton* button);
    void OnSelectChanged(ZOptionUI* option);

private:
    ZControlUI* BuildTopBar();
    ZControlUI* BuildBody();
    ZHBoxUI* TitleRow(const QString& title, ZControlUI* extra);
    ZButton* CellButton(const QString& uuid);
};
