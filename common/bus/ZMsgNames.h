// Names of the bus commands that both programs post, send and filter by.
// Commands are compared by text (exact, case-sensitive), so every translation
// unit may hold its own copy of these constants.
#pragma once

#include <QString>

namespace ZMsg {

// Defines command names as constants whose text equals their identifier, so a mistyped name fails
// to compile instead of becoming a command that no handler knows. A name goes through
// ZCmd::SendCmd or ZCmd::PostCmd to the OnCmd of every registered handler, so each handler picks
// out the names it acts on and ignores the others. The bus itself checks no name against this
// list; it only refuses to send an empty one.
static const QString DevRemoved = QStringLiteral("DevRemoved");
// The capital D belongs to the text, unlike in CheckUpdate or UpdateKeyViewWnd; a literal typed by
// hand as UpdateDevList would match nothing here.
static const QString UpDateDevList = QStringLiteral("UpDateDevList");
static const QString DevConnected = QStringLiteral("DevConnected");
static const QString DevDisConnected = QStringLiteral("DevDisConnected");
static const QString UIConfigChanged = QStringLiteral("UIConfigChanged");
static const QString CheckDevCfg = QStringLiteral("CheckDevCfg");
// This name and VKeyboardDeleted have a small b, while ShowVKeyBoard and the names that begin with
// VKeyBoard have a capital one. A test for one spelling as a prefix misses the other group.
static const QString VKeyboardChanged = QStringLiteral("VKeyboardChanged");
static const QString DevConfigChanged = QStringLiteral("DevConfigChanged");
static const QString SwitchScreen = QStringLiteral("SwitchScreen");
static const QString MuxKeyDown = QStringLiteral("MuxKeyDown");
static const QString ShowEKeysValue = QStringLiteral("ShowEKeysValue");
static const QString ShowHKeyValue = QStringLiteral("ShowHKeyValue");
static const QString TouchHKeyUP = QStringLiteral("TouchHKeyUP");
static const QString TouchON = QStringLiteral("TouchON");
static const QString TouchOFF = QStringLiteral("TouchOFF");
// Also the beginning of ShowCfgWnd_Force, so a handler must compare the whole name; a prefix test
// would take the forced command for this one.
static const QString ShowCfgWnd = QStringLiteral("ShowCfgWnd");
static const QString ShowCfgWnd_Force = QStringLiteral("ShowCfgWnd_Force");
static const QString ConfigIndexChanged = QStringLiteral("ConfigIndexChanged");
static const QString CORE_MONITOR_CHANGED = QStringLiteral("CORE_MONITOR_CHANGED");
static const QString AddOneNewApp = QStringLiteral("AddOneNewApp");
static const QString RunAsAdmin = QStringLiteral("RunAsAdmin");
static const QString LumivexChanged = QStringLiteral("LumivexChanged");
static const QString Ctrl_Pellan = QStringLiteral("Ctrl_Pellan");
static const QString Ctrl_VER = QStringLiteral("Ctrl_VER");
static const QString Ctrl_TEST = QStringLiteral("Ctrl_TEST");
static const QString PowerInfo = QStringLiteral("PowerInfo");
static const QString DormantTime = QStringLiteral("DormantTime");
static const QString SwitchDev = QStringLiteral("SwitchDev");
static const QString SwitchToDevDetailPage = QStringLiteral("SwitchToDevDetailPage");
static const QString ShowAppNeedUpdateDot = QStringLiteral("ShowAppNeedUpdateDot");
static const QString CheckUpdate = QStringLiteral("CheckUpdate");
// This text also occurs inside ShowAppNeedUpdateDot, so a substring search would confuse the two.
static const QString AppNeedUpdate = QStringLiteral("AppNeedUpdate");
static const QString AppNotNeedUpdate = QStringLiteral("AppNotNeedUpdate");
static const QString DownNewVersion = QStringLiteral("DownNewVersion");
// When posted with unique, two of these with different params both stay queued, since
// ZCmd::PostCmd compares name and param; only an exact repeat of a pending one is dropped.
static const QString ProgressOfDown = QStringLiteral("ProgressOfDown");
static const QString AppDownFinish = QStringLiteral("AppDownFinish");
static const QString AppDownFail = QStringLiteral("AppDownFail");
static const QString InstallNewVersion = QStringLiteral("InstallNewVersion");
static const QString ZKeySettingPage_UpdatedKeySetting = QStringLiteral("ZKeySettingPage_UpdatedKeySetting");
// The outcome is part of the name here and in the other names ending in _OK or _Cancel, so a
// handler needs one comparison for each outcome it cares about.
static const QString ZKeySettingPanel_OK = QStringLiteral("ZKeySettingPanel_OK");
static const QString ZKeySettingPanel_Cancel = QStringLiteral("ZKeySettingPanel_Cancel");
static const QString ZDialSettingPage_OK = QStringLiteral("ZDialSettingPage_OK");
static const QString ZDialSettingPage_Cancel = QStringLiteral("ZDialSettingPage_Cancel");
static const QString ZAppListDlg_OK = QStringLiteral("ZAppListDlg_OK");
static const QString PressureControlPointChanged = QStringLiteral("PressureControlPointChanged");
// TabletMapAreaEditTextChanged is a command of its own; a handler that reacts to both has to test
// for both.
static const QString TabletMapAreaChanged = QStringLiteral("TabletMapAreaChanged");
static const QString SelectedScreenChanged = QStringLiteral("SelectedScreenChanged");
static const QString HotKeySwitchDisplay = QStringLiteral("HotKeySwitchDisplay");
static const QString SetTabAreaModelToCustomArea = QStringLiteral("SetTabAreaModelToCustomArea");
static const QString ShowWndMinimized = QStringLiteral("ShowWndMinimized");
static const QString HideWnd = QStringLiteral("HideWnd");
// Refer to it as ZMsg::SetFocus: the Windows API has a function of the same name, and a using
// directive for this namespace would make the bare name ambiguous beside it.
static const QString SetFocus = QStringLiteral("SetFocus");
// Gets no special treatment on the bus. OnCmd returns nothing, so a handler has no result with
// which to end the round for those after it.
static const QString MsgType_Exit = QStringLiteral("MsgType_Exit");
static const QString SkinChanged = QStringLiteral("SkinChanged");
static const QString DriverHasOpen = QStringLiteral("DriverHasOpen");
static const QString CaptureScreen = QStringLiteral("CaptureScreen");
static const QString CalibrateData = QStringLiteral("CalibrateData");
static const QString VKeyBoard_NameChanged = QStringLiteral("VKeyBoard_NameChanged");
static const QString VKeyBoard_KeySettingChanged = QStringLiteral("VKeyBoard_KeySettingChanged");
static const QString ShowVKeyBoard = QStringLiteral("ShowVKeyBoard");
static const QString SelectKeyGroup = QStringLiteral("SelectKeyGroup");
static const QString UpdateKeyViewWnd = QStringLiteral("UpdateKeyViewWnd");
static const QString VKeyboardDeleted = QStringLiteral("VKeyboardDeleted");
static const QString VKeyBoardWndVisibleStatuChanged = QStringLiteral("VKeyBoardWndVisibleStatuChanged");
static const QString UpdateVKeyWndPosition = QStringLiteral("UpdateVKeyWndPosition");
static const QString ShowVKeyBoardMngPage = QStringLiteral("ShowVKeyBoardMngPage");
static const QString ShowKeySettingPage = QStringLiteral("ShowKeySettingPage");
static const QString HKeyDown = QStringLiteral("HKeyDown");
static const QString PreciseMode = QStringLiteral("PreciseMode");
// Handlers are called in ascending order of their addresses, not in order of registration, so no
// receiver may count on another having handled the command first. They share one param, and what
// one handler writes into it the later ones see.
static const QString PenChanged = QStringLiteral("PenChanged");
static const QString ReLoadPen = QStringLiteral("ReLoadPen");
static const QString CurKeyGroupIndex = QStringLiteral("CurKeyGroupIndex");
static const QString KeyGroupUp = QStringLiteral("KeyGroupUp");
static const QString KeyGroupDown = QStringLiteral("KeyGroupDown");
static const QString UpdateSysSettingPage = QStringLiteral("UpdateSysSettingPage");
static const QString UpdateProfbPage_pEdit = QStringLiteral("UpdateProfbPage_pEdit");
static const QString UpdateProfbPage_pREdit = QStringLiteral("UpdateProfbPage_pREdit");
static const QString UpdateProfbPage_imageC = QStringLiteral("UpdateProfbPage_imageC");
static const QString ShortcutPage_RelayoutItems = QStringLiteral("ShortcutPage_RelayoutItems");
static const QString DPIChanged = QStringLiteral("DPIChanged");
static const QString AppListScrollToEnd = QStringLiteral("AppListScrollToEnd");
static const QString TabletMapAreaEditTextChanged = QStringLiteral("TabletMapAreaEditTextChanged");
static const QString UpdateAppItemHotStatu = QStringLiteral("UpdateAppItemHotStatu");
static const QString ResetToDefaultConfig = QStringLiteral("ResetToDefaultConfig");
static const QString GuideClose = QStringLiteral("GuideClose");
// A further name needs a text different from all those above: the bus and its handlers see only
// the text, so two constants with equal text would be one command.
static const QString SettingClose = QStringLiteral("SettingClose");

} // namespace ZMsg
