// The virtual-keyboard panel's content in the key-function editor: the list
// of the device's keyboards to pick from, or, when it has none, a tip with a
// button that creates one ("ZKeySettingPanel2_ButtonUI_CreateVKeyboard").
#pragma once

#include <QString>
#include <cstdint>

class ZKeyFuncControls;
class ZOptionUI;
class ZVBoxUI;

class ZVKeyboardChoice {
public:
    explicit ZVKeyboardChoice(ZKeyFuncControls& controls) : m_Controls(controls) {}

    ZVBoxUI* BuildVKeyboardList_TipPanel();
    ZVBoxUI* BuildList();
    ZVBoxUI* List() const { return m_pList; }
    ZVBoxUI* Tip() const { return m_pTip; }

    // The option group of the list's items, named anew (by the clock) when
    // asked or when it has no name yet.
    static QString OptGroupName_VKeyBoard(bool bNew);
    // Fills the list with the keyboards of the device, the one at `index`
    // selected; the tip stands in for an empty list.
    void Update(const QString& devKey, int index);
    // Selects the keyboard of that number, without notice.
    void Select(int32_t number);
    // The number of the selected keyboard; false when none is selected.
    bool Selected(int32_t& number) const;

private:
    ZOptionUI* CreateOpt_VKeyBoard(const QString& name, const QString& text, const QString& group, int layout);

    ZKeyFuncControls& m_Controls;
    ZVBoxUI* m_pList = nullptr;
    ZVBoxUI* m_pTip = nullptr;
};
