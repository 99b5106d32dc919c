// The pen tab's page: the current pen's picture with a button on each
// configurable pen key (opening the key-function editor), the function of a
// key in a bubble while the pointer rests on it, and beside it the pressure
// page. Also stores the curve editor's handle positions as the pen's curve.
#pragma once

#include "common/bus/ICmdMsgHandler.h"

#include <QWidget>
#include <json/json.h>

struct sDevLayout;
class ZControlUI;
class ZLabelUI;
class ZOptionUI;
class ZPressurePage;

class ZPenShortcutPage : public QWidget, public ICmdMsgHandler {
    Q_OBJECT
public:
    // The editor's caller tag of this page.
    static const char* const kCallerTag;

    explicit ZPenShortcutPage(QWidget* parent = nullptr);

    void LoadDev();
    void CreateKeys(sDevLayout& layout);
    void OnPenKeySelcted(ZOptionUI* option);
    void OnSetKeyInfo(Json::Value& unused);
    void OnPressureControlPointChanged(Json::Value& points);
    bool eventFilter(QObject* obj, QEvent* event) override;
    void OnCmd(QString name, sCmdParam& param) override;

    // Bubble width for a text of that many pixels; `elide` tells whether the
    // text must be cut to fit.
    static int BubbleWidth(int textWidth, bool& elide);

    ZControlUI* PenArea() const { return m_pPenArea; }
    ZOptionUI* NoKeyOption() const { return m_pNoKey; }
    ZLabelUI* Bubble() const { return m_pBubble; }
    ZPressurePage* PressurePage() const { return m_pPressurePage; }

public slots:
    void OnSelectChanged(ZOptionUI* option);

private:
    void Build();
    QString GroupName() const;

    ZControlUI* m_pPenArea = nullptr;
    ZOptionUI* m_pNoKey = nullptr;
    ZLabelUI* m_pBubble = nullptr;
    ZPressurePage* m_pPressurePage = nullptr;
};
