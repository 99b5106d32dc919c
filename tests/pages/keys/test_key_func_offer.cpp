// Which panels and tool functions the key-function editor offers a key, by
// the kind of key and the device.
#include "pages/keys/KeyFuncOffer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The complete set of panel words. Keyboard, Multimedia, ShowUIWnd, RunApp and NoFunction appear
// in none of the rows, so they are expected to stay untouched for each kind of key.
const char* const kWords[] = {"Keyboard", "Mouse", "Tool", "Multimedia", "ShowUIWnd", "PreciseMode",
                              "Scroll", "VKeyboard", "RunApp", "FixedPress", "NoFunction"};

// Per panel word: "shown", "hidden", or "kept" (as the previous key left it).
std::map<std::string, std::string> Panels(const KeyFuncOffer::Offer& offer)
{
    // Starting from "kept" separates a panel the offer leaves out from one it hides. An offered
    // word outside the list adds an entry of its own and makes the comparison fail.
    std::map<std::string, std::string> out;
    for (const char* w : kWords)
        out[w] = "kept";
    for (const auto& [word, shown] : offer.panels)
        out[word] = shown ? "shown" : "hidden";
    return out;
}

// The key pad is decided first and overrides the rest: even an eraser there gets no tools and at
// most the mouse panel. Otherwise an eraser trades the switch-brush tool for the eraser tool and
// loses Scroll.
TEST(KeyFuncOffer, PanelsPerKeyAndDevice)
{
    struct Case {
        const char* what;
        KeyFuncOffer::Key key;
        std::vector<const char*> shown, hidden;  // the rest is kept
        std::vector<bool> tools;                 // switch screen, switch brush, eraser
        // Follows hardKeys in every row, whatever the kind of key.
        bool keyView;
    };
    const auto key = [](bool vkey, bool eraser, const char* name, bool hardKeys, bool keyPad) {
        KeyFuncOffer::Key k;
        k.virtualKey = vkey;
        k.eraser = eraser;
        k.name = QString::fromLatin1(name);
        k.hardKeys = hardKeys;
        k.keyPad = keyPad;
        return k;
    };
    const std::vector<const char*> usable = {"VKeyboard", "Mouse", "PreciseMode", "Scroll", "FixedPress", "Tool"};
    // A soft key is recognised by a capital S at the start of its name. Its VKeyboard panel is in
    // neither list, so it must stay as the previous key left it, whereas a virtual-keyboard key
    // hides that panel outright.
    const Case cases[] = {
        {"express key", key(false, false, "HKey1", true, false), usable, {}, {true, true, false}, true},
        {"key without name", key(false, false, "", true, false), usable, {}, {true, true, false}, true},
        {"lower-case s is no soft key", key(false, false, "sKey2", true, false), usable, {}, {true, true, false}, true},
        {"soft key leaves the keyboard panel as it was", key(false, false, "SKey2", true, false), {"Tool"},
         {"Mouse", "PreciseMode", "Scroll", "FixedPress"}, {true, true, false}, true},
        {"virtual-keyboard key", key(true, false, "", true, false), {"Tool"},
         {"VKeyboard", "Mouse", "PreciseMode", "Scroll", "FixedPress"}, {true, true, false}, true},
        {"eraser", key(false, true, "", true, false), {"VKeyboard", "Mouse", "PreciseMode", "FixedPress", "Tool"},
         {"Scroll"}, {true, false, true}, true},
        {"device without express keys", key(false, false, "", false, false), usable, {}, {true, true, false}, false},
        {"key pad", key(false, false, "", true, true), {"Mouse"},
         {"Tool", "VKeyboard", "FixedPress", "PreciseMode", "Scroll"}, {false, false, false}, true},
        {"key pad's soft key", key(false, false, "SKey1", true, true), {},
         {"Mouse", "Tool", "VKeyboard", "FixedPress", "PreciseMode", "Scroll"}, {false, false, false}, true},
        {"eraser on a key pad", key(false, true, "", false, true), {"Mouse"},
         {"Tool", "VKeyboard", "FixedPress", "PreciseMode", "Scroll"}, {false, false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KeyFuncOffer::Offer offer = KeyFuncOffer::For(c.key);
        // Built over the same words as the result, so a panel missing from a row is checked as
        // "kept" and not skipped.
        std::map<std::string, std::string> expected;
        for (const char* w : kWords)
            expected[w] = "kept";
        for (const char* w : c.shown)
            expected[w] = "shown";
        for (const char* w : c.hidden)
            expected[w] = "hidden";
        EXPECT_EQ(Panels(offer), expected);
        // The tools are a plain array; as vectors they are compared by content, and a failure
        // prints the values.
        EXPECT_EQ(std::vector<bool>(std::begin(offer.tools), std::end(offer.tools)), c.tools);
        EXPECT_EQ(offer.keyView, c.keyView);
    }
}

} // namespace
