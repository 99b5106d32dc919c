// The panel list of the key-function editor: a panel per function kind, each
// a header over a body of options (KeyFuncOptions), sliders, the key
// combination field or the keyboard list. It shows a record's values in the
// panels, reads them back, and shows the panels a key may use.
#pragma once

#include "pages/keys/KeyFuncOffer.h"

#include <QString>
#include <cstddef>
#include <cstdint>

class ZControlUI;
class ZKeyComboInput;
class ZKeyFuncControls;
class ZOptionUI;
class ZVBoxUI;
class ZVKeyboardChoice;
struct sUIShortkeyInfo;
namespace KeyFuncOptions {
struct Item;
}

class ZKeyFuncPanels {
public:
    ZKeyFuncPanels(ZKeyFuncControls& controls, ZKeyComboInput& keyInput, ZVKeyboardChoice& keyboards)
        : m_Controls(controls), m_KeyInput(keyInput), m_Keyboards(keyboards)
    {
    }

    // The scrolling list of the eleven panels, all closed.
    ZVBoxUI* BuildBody();
    ZVBoxUI* Body() const { return m_pBody; }
    ZOptionUI* Header(const char* name) const;

    // Shows and hides the panels and tool functions as offered, and fits
    // the bodies to what they show.
    void Offer(const KeyFuncOffer::Offer& offer);
    // The device's keyboards into the keyboard panel, `index` selected.
    void UpdateVKeyboardList(const QString& devKey, int index);
    // Every panel as high as what it shows, the list laid out again.
    void FitPanels();

    // The record's values into the options, sliders and program field.
    void Show(const sUIShortkeyInfo& record);
    // The options, sliders and program field into the record.
    void Read(sUIShortkeyInfo& record) const;
    // The kind of the selected header (the text header never counts); 0
    // when none of the kinds' headers is selected.
    uint32_t SelectedFunc() const;

private:
    ZVBoxUI* BuildSetingPanel_Keyboard();
    ZVBoxUI* BuildSetingPanel_Mouse();
    ZVBoxUI* BuildSetingPanel_Tool();
    ZVBoxUI* BuildSetingPanel_Multimedia();
    ZVBoxUI* BuildSetingPanel_ShowUIWnd();
    ZVBoxUI* BuildSetingPanel_PreciseMode();
    ZVBoxUI* BuildSetingPanel_Scroll();
    ZVBoxUI* BuildSetingPanel_VKeyboard();
    ZVBoxUI* BuildSetingPanel_RunApp();
    ZVBoxUI* BuildSetingPanel_FixedPress();
    ZVBoxUI* BuildSetingPanel_NoFunctionPage();
    ZVBoxUI* SliderPanel(const QString& word, const QString& headerName, const QString& headerText,
                         const QString& sliderName, const QString& left, const QString& right, bool disabledColour);

    ZControlUI* Find(const QString& name) const;
    void SetShown(const QString& name, bool show);
    void FitHeight(const QString& name);
    // Selects the option of the value and clears the others, without notice.
    void SelectValue(const KeyFuncOptions::Item* items, size_t count, int value);
    // The value of the selected option, 0 when none is.
    int SelectedValue(const KeyFuncOptions::Item* items, size_t count) const;
    // The option of every set bit ticked; the bits of the ticked options.
    void TickBits(const KeyFuncOptions::Item* items, size_t count, int bits);
    int TickedBits(const KeyFuncOptions::Item* items, size_t count) const;

    ZKeyFuncControls& m_Controls;
    ZKeyComboInput& m_KeyInput;
    ZVKeyboardChoice& m_Keyboards;
    ZVBoxUI* m_pBody = nullptr;
};
