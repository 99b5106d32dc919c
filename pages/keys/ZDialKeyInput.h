// The custom-key fields of the dial editor, one per direction with its
// caption: they take the keys pressed in them instead of text, record them
// into the edited group's keys (a key pressed while a modifier is held adds
// the modifiers only) and clear them by their buttons.
#pragma once

#include <QObject>
#include <QString>

namespace KeyChord {
struct Press;
}
class ZButton;
class ZDialControls;
class ZDialFuncEdit;
class ZEditUI;
class ZLabelUI;
class ZVBoxUI;
struct sMuxFunc_Pellan;

class ZDialKeyInput : public QObject {
public:
    ZDialKeyInput(ZDialControls& controls, ZDialFuncEdit& edit);

    // The captions and fields of both directions.
    ZVBoxUI* Build();
    void SetDirectionTexts(const QString& clockwise, const QString& anticlockwise);
    // The group's keys into the fields.
    void Show(const sMuxFunc_Pellan& group);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnClicked(ZButton* button);
    // A key pressed in a direction's field into the group's keys.
    void AddKeyCode(bool clockwise, const KeyChord::Press& press);
    void OnClearKeys(bool clockwise);
    void ShowKeys(bool clockwise);
    ZEditUI* KeyEdit(bool clockwise) const { return clockwise ? m_pEditKeysR : m_pEditKeysL; }

    ZDialControls& m_Controls;
    ZDialFuncEdit& m_Edit;
    ZEditUI* m_pEditKeysR = nullptr;
    ZEditUI* m_pEditKeysL = nullptr;
    ZLabelUI* m_pLabelR = nullptr;
    ZLabelUI* m_pLabelL = nullptr;
};
