// Which panels and tool functions of the key-function editor a key may use,
// by the kind of key and the device. The panels are named by their word
// ("Mouse" stands for "ZKeySettingPage_ZVBox_Mouse" and its spacer).
#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace KeyFuncOffer {

struct Key {
    bool virtualKey = false;  // a key of a virtual keyboard
    bool eraser = false;      // the pen button that is the eraser
    QString name;             // soft keys' names begin with a capital S
    bool hardKeys = true;     // the device has express keys
    bool keyPad = false;      // the device is a key pad
};

struct Offer {
    // Panels shown or hidden, in the order the editor applies them (a later
    // entry of a word wins); a panel not named keeps what it had.
    std::vector<std::pair<const char*, bool>> panels;
    // The tool functions, in the order of KeyFuncOptions::kTools.
    bool tools[3] = {false, false, false};
    bool keyView = false;  // the display function of the key-value view
};

Offer For(const Key& key);

} // namespace KeyFuncOffer
