// Hot keys as passive key grabs on the root window of an X11 display. Its
// own display connection is read from the Qt event loop.
#pragma once
#include "platform/PlatformHotKeys.h"
#include <QSocketNotifier>
#include <map>
#include <memory>

typedef struct _XDisplay Display;

class ZX11HotKeys : public Platform::HotKeys::Backend {
public:
    // Null when the display cannot be opened.
    static std::unique_ptr<ZX11HotKeys> Open(const QString& display);
    ~ZX11HotKeys() override;
    int Register(unsigned modifiers, unsigned macKeyCode, quint32 id, quintptr* handle) override;
    void Unregister(quintptr handle) override;
    QString Name() const override { return QStringLiteral("x11"); }

    // X11 modifier mask of the program's modifier bits (Command is Super).
    static unsigned X11Modifiers(unsigned modifiers);

private:
    struct Grab {
        int keycode;
        unsigned mask;
        quint32 id;
    };
    explicit ZX11HotKeys(Display* display);
    bool GrabAll(int keycode, unsigned mask);
    void UngrabAll(int keycode, unsigned mask);
    void ReadEvents();

    Display* m_display;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::map<quintptr, Grab> m_grabs;
    quintptr m_nextHandle = 1;
};
