/*
 * Installs the application object as its own native event filter and turns mouse events into bus
 * commands while a keyboard window is visible. Visibility comes from a query function handed in
 * from outside, which keeps this code independent of the keyboard windows.
 */
#include "app/shell/ZApplication.h"
#include "common/bus/ZCmd.h"
#include "platform/PlatformNativeEvents.h"

namespace {
std::function<bool()>& KeyboardQuery()
{
    static std::function<bool()> query;
    return query;
}
} // namespace

ZApplication::ZApplication(int& argc, char** argv, int flags) : QApplication(argc, argv, flags)
{
    installNativeEventFilter(this);
}

ZApplication::~ZApplication()
{
    removeNativeEventFilter(this);
}

bool ZApplication::nativeEventFilter(const QByteArray& eventType, void* message, long* result)
{
    Mac_NativeEventFilter(eventType, message, result);
    return false;
}

void ZApplication::SetKeyboardVisibleQuery(std::function<bool()> query)
{
    KeyboardQuery() = std::move(query);
}

bool ZApplication::IsKeyboardVisible()
{
    // Calling an empty std::function would throw, so until a query is set the answer is false.
    return KeyboardQuery() && KeyboardQuery()();
}

long Mac_NativeEventFilter(const QByteArray& eventType, void* event, long* result)
{
    using Platform::NativeEvents::Mouse;
    const Mouse kind = Platform::NativeEvents::Classify(eventType, event);
    // The kind is tested first, so the query runs only for mouse events.
    if (kind == Mouse::Other || !ZApplication::IsKeyboardVisible())
        return 0;
    if (kind == Mouse::Moved) {
        ZCmd::PostCmd(QStringLiteral("UpdateButtonsMouseEnterAndLeaveStatus"));
    } else {
        sCmdParam param;
        ZCmd::SendCmd(QStringLiteral("CheckIsEnableMove"), param);
    }
    return 0;
}
