// Command numbers of the mails between the configuration application and the
// driver. Mails to the driver carry 1 to 41, the driver's own 256 to 277.
#pragma once

namespace DrvMail {

enum : int {
    SetAppCfg = 1,
    GetTabletNum = 2,
    GetTabletInfo = 3,
    ConfigChanged = 4,
    MonitorChanged = 5,
    StartCalibrate = 6,
    EndCalibrate = 7,
    CurDevChanged = 8,
    QueryBattery = 17,
    Exit = 21,
    RunAsAdmin = 22,
    MultimediaOff = 24,
    MultimediaOn = 25,
    WheelOn = 26,
    WheelOff = 27,
    TouchOn = 28,
    TouchOff = 29,
    InjectOn = 30,
    InjectOff = 31,
    DoEKeyCfg = 32,
    RunPreciseMode = 33,
    SetCurPen = 34,
    QueryKeyGroupIndex = 35,
    Brightness = 36,
    DormantTime = 37,
    DialSettingFinish = 38,
    CurSelectedApp = 39,
    R79ShowEKeyV = 40,
    QueryDormantTime = 41,

    MonitorSwitched = 256,
    TabletNum = 257,
    TabletInfo = 258,
    PowerInfo = 261,
    ShowSwitchMekMuxFunc = 263,
    ShowEKeysValue = 264,
    ShowCfgWnd = 265,
    HKeyValue = 266,
    TouchHKeyUp = 267,
    CalibratePoint = 268,
    SelectKeyGroup = 269,
    ShowVKeyboard = 270,
    HKeyDown = 271,
    PreciseModeKey = 272,
    PenChanged = 273,
    CurKeyGroupIndex = 274,
    KeyGroupDown = 275,
    KeyGroupUp = 276,
};

// Bus command whose JSON is a whole mail for the configuration application.
constexpr const char* kSendCmdToCfgWnd = "SendCmdToCfgWnd";

} // namespace DrvMail
