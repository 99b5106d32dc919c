// The pen tab of the device hub page: a tab control whose only page is the
// pen-buttons page.
#pragma once

#include <QWidget>

class ZTabCtrl;

class ZDigitalPenPage : public QWidget {
    Q_OBJECT
public:
    explicit ZDigitalPenPage(QWidget* parent = nullptr);
    ZTabCtrl* TabCtrl() const { return m_pTabCtrl; }

private:
    ZTabCtrl* m_pTabCtrl = nullptr;
};
