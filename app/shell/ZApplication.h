// The application object: watches the native mouse events that the floating
// keyboards need (hover updates and the check before a move).
#pragma once
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <functional>

class ZApplication : public QApplication, public QAbstractNativeEventFilter {
public:
    ZApplication(int& argc, char** argv, int flags = ApplicationFlags);
    ~ZApplication() override;

    // Never swallows an event.
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

    // Tells whether a keyboard window is visible; set by the keyboard windows.
    static void SetKeyboardVisibleQuery(std::function<bool()> query);
    static bool IsKeyboardVisible();
};

// Acts on one native event; returns 0.
long Mac_NativeEventFilter(const QByteArray& eventType, void* event, long* result);
