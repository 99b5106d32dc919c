// The panels a key may use in the key-function editor.
#include "pages/keys/KeyFuncOffer.h"

namespace KeyFuncOffer {

namespace {

const char* const kVKeyBoardPanels[] = {"VKeyboard", "Mouse", "PreciseMode", "Scroll", "FixedPress"};
const char* const kSKeyPanels[] = {"Mouse", "PreciseMode", "Scroll", "FixedPress"};
// Panels a key pad cannot use.
const char* const kKeyPadHidden[] = {"VKeyboard", "FixedPress", "PreciseMode", "Scroll", "Tool"};

template <size_t N>
void Set(Offer& offer, const char* const (&words)[N], bool shown)
{
    for (const char* word : words)
        offer.panels.emplace_back(word, shown);
}

// The panels a virtual-keyboard key cannot use, and those a soft key cannot.
void ShowOrHideVKBoardNoFunctions(Offer& offer, bool show) { Set(offer, kVKeyBoardPanels, show); }
void ShowOrHideSKeyNoFunctions(Offer& offer, bool show) { Set(offer, kSKeyPanels, show); }
// The key-value view is offered only for devices with express keys.
void ShowOrHidNoHKeyDevFunctions(Offer& offer, bool show) { offer.keyView = show; }

} // namespace

Offer For(const Key& key)
{
    Offer offer;
    if (key.virtualKey) {
        ShowOrHideVKBoardNoFunctions(offer, false);
    } else if (key.name.isEmpty() || key.name.at(0) != QLatin1Char('S')) {
        ShowOrHideVKBoardNoFunctions(offer, true);
        ShowOrHideSKeyNoFunctions(offer, true);
    } else {
        // A soft key leaves the keyboard panel as it was.
        ShowOrHideSKeyNoFunctions(offer, false);
    }
    if (key.eraser)
        offer.panels.emplace_back("Scroll", false);
    if (key.keyPad)
        Set(offer, kKeyPadHidden, false);
    else
        offer.panels.emplace_back("Tool", true);
    offer.tools[0] = !key.keyPad;
    offer.tools[1] = !key.keyPad && !key.eraser;
    offer.tools[2] = !key.keyPad && key.eraser;
    ShowOrHidNoHKeyDevFunctions(offer, key.hardKeys);
    return offer;
}

} // namespace KeyFuncOffer
