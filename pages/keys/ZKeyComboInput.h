// The key-combination field of the key-function editor's keyboard panel: it
// takes the keys pressed in it instead of text, reports each press, and
// shows the combination of a record.
#pragma once

#include "pages/keys/KeyChord.h"

#include <QObject>

class ZEditUI;
class ZKeyFuncControls;
struct sUIShortkeyInfo;

class ZKeyComboInput : public QObject {
    Q_OBJECT
public:
    explicit ZKeyComboInput(ZKeyFuncControls& controls) : m_Controls(controls) {}

    // The field with its clear button ("ZKeySettingPage_ButtonUI_ClearKeys",
    // reported as a click of the editor's controls).
    ZEditUI* Build();
    ZEditUI* Field() const { return m_pKeyEdit; }
    void Show(const sUIShortkeyInfo& record);

signals:
    void Pressed(const KeyChord::Press& press);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ZKeyFuncControls& m_Controls;
    ZEditUI* m_pKeyEdit = nullptr;
};
