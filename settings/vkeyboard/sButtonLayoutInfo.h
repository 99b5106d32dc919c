// Pixel sizes of a floating keyboard window, from a constant table by the
// keyboard's size step (1 to 5; any other value uses step 1) and layout.
#pragma once

#include <QString>

struct sButtonLayoutInfo {
    int Size = 1;             // the keyboard's Size as stored
    int KeyFont = 2;          // font id of the key texts
    int KeyCount = 1;
    int Columns = 1;          // keys per row (rectangle and lists)
    int HSpacing = 10;
    int VSpacing = 10;
    int KeyWidth = 100;
    int KeyHeight = 40;
    int WndWidth = 500;       // content size of the window
    int WndHeight = 400;
    int BandWidth = 10;       // ring band
    int BarHeight = 28;
    int TitleFont = 32;
    int CornerRadius = 8;
    int TitleInset = 12;
    int BarInset = 5;
    int ButtonMargin = 5;
};

// The sizes of keyboard `guid` of device `rd`; the base record above when the
// keyboard is not in the store.
sButtonLayoutInfo GetButtonLayoutInfo(QString rd, QString guid);
// The same for a keyboard at hand (null gives the base record).
class ZVKeyboard;
sButtonLayoutInfo GetButtonLayoutInfo(const ZVKeyboard* kb);
