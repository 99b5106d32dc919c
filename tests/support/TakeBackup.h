// A device backup read and taken at once, on this thread: the store's two
// halves of an import without the files' landing (the tests of the store).
#pragma once

#include "settings/store/IEKeySetting.h"
#include "settings/vkeyboard/ZVKeyboardMng.h"

#include <QString>

namespace TestHelper {

inline bool ReadAndTakeBackup(const QString& dev, const QString& path)
{
    IEKeySetting::sBackup backup;
    if (!IEKeySetting::ReadBackup(dev, path, backup) || !IEKeySetting::TakeBackup(backup))
        return false;
    if (backup.hasKeyboards)
        ZVKeyboardMng::ResetDevVKeyboard(dev, backup.keyboards);
    return true;
}

} // namespace TestHelper
