// The options of the key-function editor's panels that stand for one value
// of the edited record: object name, source text and value. The panels are
// built from these tables and read back through them.
#pragma once

namespace KeyFuncOptions {

struct Item {
    const char* name;
    const char* text;  // UTF-8 source text, translated when shown
    int value;
};

// MouseKeyFun, in the order of the panel.
inline constexpr Item kMouse[] = {
    {"ZKeySettingPage_COptionUI_LButton", "鼠标左键", 0},
    {"ZKeySettingPage_COptionUI_RButton", "鼠标右键", 2},
    {"ZKeySettingPage_COptionUI_MButton", "鼠标中键", 1},
    {"ZKeySettingPage_COptionUI_DoubleClick", "左键双击", 5},
    {"ZKeySettingPage_COptionUI_Wheel_Forward", "向前滚轮", 3},
    {"ZKeySettingPage_COptionUI_Wheel_BackWard", "向后滚轮", 4},
};
// Bits of ModifyKeyForMouse.
inline constexpr Item kModifiers[] = {
    {"ZKeySettingPage_COptionUI_Ctrl", "Control", 0x1},
    {"ZKeySettingPage_COptionUI_Shift", "Shift", 0x2},
    {"ZKeySettingPage_COptionUI_Alt", "Option", 0x4},
    {"ZKeySettingPage_COptionUI_Win_Command", "Command", 0x8},
};
// ToolFun; each option sits in a tool item box of its own.
inline constexpr Item kTools[] = {
    {"ZKeySettingPage_COptionUI_SwitchScreen", "切换屏幕", 0},
    {"ZKeySettingPage_COptionUI_SwitchBrush", "切换笔刷", 1},
    {"ZKeySettingPage_COptionUI_Eraser", "橡皮擦", 2},
};
inline constexpr const char* kToolBoxes[] = {"ZKeySettingPage_ToolItem_SwitchScreen",
                                             "ZKeySettingPage_ToolItem_SwitchBrush", "ZKeySettingPage_ToolItem_Eraser"};
// Multimedia.
inline constexpr Item kMedia[] = {
    {"ZKeySettingPanel2_COptionUI_Previous", "上一曲", 3},
    {"ZKeySettingPanel2_COptionUI_Next", "下一曲", 5},
    {"ZKeySettingPanel2_COptionUI_PusePlay", "播放/暂停", 4},
    {"ZKeySettingPanel2_COptionUI_IncreaseVolume", "音量+", 1},
    {"ZKeySettingPanel2_COptionUI_LessenVolume", "音量-", 2},
    {"ZKeySettingPanel2_COptionUI_LoudspeakerMute", "静音", 0},
};
// ShowFunc.
inline constexpr Item kShow[] = {
    {"ZKeySettingPage_COptionUI_ShowDriverWnd", "显示驱动界面", 0},
    {"ZKeySettingPage_COptionUI_ShowEKView", "显示键值视图", 2},
};

} // namespace KeyFuncOptions
