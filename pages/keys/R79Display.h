// Content of the display key pad: the active key group, its name and the
// texts of the first eight hard keys, built for the application in front
// (or the configuration being edited) and mailed (40) to every connected
// display pad. GUI thread.
#pragma once

#include <QString>
#include <json/json.h>

namespace R79Display {

// What the pad is to show ("Type").
enum emType { Show_All = 0, Show_GroupName = 1, Show_KeyTexts = 2 };

// Number of key texts in every content.
constexpr int kKeyTexts = 8;

// The settings-store name of the display pad's type: the store's own
// spelling when it has one (compared ignoring case), else the usual one.
QString StoreType();

// The configuration name the content of `appPath` is read from: the one
// selected in the hub for an empty path or for this program's own path, else
// the application's configuration of the display pad's type (empty: the
// type's general configuration).
QString ConfigFor(const QString& appPath);

// The content object for the application at `appPath` ("Type", "Time",
// "GroupNum", "GroupName", "KeyText").
Json::Value Build(int type, const QString& appPath);

// Builds the content and mails it to each connected display pad, in device
// list order; nothing is sent while none is connected.
void Update(int type, const QString& appPath);

} // namespace R79Display
