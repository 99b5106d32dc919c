// Page shown while no device is connected: the contact button and the
// picture carousel machinery.
#pragma once

#include "app/ZLoopAdDataSource.h"
#include "common/bus/ICmdMsgHandler.h"

#include <QTimer>
#include <QUrl>
#include <QWidget>

class ZButton;
class ZOptionUI;

class ZDisconnectedPage : public QWidget, public ICmdMsgHandler {
    Q_OBJECT
public:
    explicit ZDisconnectedPage(QWidget* parent = nullptr);
    ~ZDisconnectedPage() override;

    void OnCmd(QString, sCmdParam&) override {}
    static QString AdOptName(int i) { return QStringLiteral("COptionUI_Dot") + QString::number(i); }
    void OnShowAdd(int i);
    // The help page behind a button of this page for the interface language;
    // empty for other names.
    static QUrl HelpUrl(const QString& button, const QString& lang);

    QTimer m_timer;
    int m_nCurAd = 0;
    sAdInfo m_curAdInfo;

public slots:
    void OnTimeOut();
    void OnSelectChanged(ZOptionUI* option);
    void OnBtnClicked(ZButton* button);

protected:
    // The carousel turns only while the page is on screen.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ZButton* LinkButton(const QString& name, const QString& text);
};
