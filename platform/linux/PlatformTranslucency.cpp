#include "platform/PlatformTranslucency.h"

#include <QByteArray>
#include <QGuiApplication>
#include <atomic>
#include <qpa/qplatformnativeinterface.h>
// Last: its macros clash with names in Qt's headers.
#include <X11/Xlib.h>

namespace Platform {
namespace Translucency {
namespace {
// -1: ask the window system; 0 or 1: a test's answer.
std::atomic<int> g_simulated{-1};

// A compositing manager owns the selection "_NET_WM_CM_S<screen>".
bool X11CompositorRuns()
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    auto* display = native ? static_cast<Display*>(native->nativeResourceForIntegration("display")) : nullptr;
    if (!display)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const Atom selection = XInternAtom(display, name.constData(), False);
    return selection != None && XGetSelectionOwner(display, selection) != None;
}
} // namespace

bool Supported()
{
    const int simulated = g_simulated;
    if (simulated >= 0)
        return simulated == 1;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    // Other window systems (and pictures drawn off screen) blend by themselves.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    return X11CompositorRuns();
}

void Simulate(bool supported) { g_simulated = supported ? 1 : 0; }
void Reset() { g_simulated = -1; }

} // namespace Translucency
} // namespace Platform
