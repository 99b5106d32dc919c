// Plugin tab: an option bar switching between the plugin store page (shown
// first) and the installed-plugins page; both pages keep their state while
// hidden. No window hosts it yet; it works once one does.
#pragma once

#include <QString>
#include <QWidget>

class ZOptionUI;
class ZTabCtrl;

class ZPluginPage : public QWidget {
    Q_OBJECT
public:
    explicit ZPluginPage(QWidget* parent);
    ZOptionUI* CreateOpt(QString name, QString text, QString group);

    ZTabCtrl* Tab() const { return m_pTab; }

public slots:
    void OnSelectChanged(ZOptionUI* option);

private:
    ZTabCtrl* m_pTab = nullptr;
};
