// Simulated hot-key backend: grabs live in a process-wide table; tests press
// combinations and let "other programs" hold combinations exclusively.
#pragma once
#include "platform/PlatformHotKeys.h"
#include <map>
#include <set>
#include <utility>

class ZSimHotKeys : public Platform::HotKeys::Backend {
public:
    using Combo = std::pair<unsigned, unsigned>;   // modifiers (bits 1..8), mac key code
    ~ZSimHotKeys() override;
    int Register(unsigned modifiers, unsigned macKeyCode, quint32 id, quintptr* handle) override;
    void Unregister(quintptr handle) override;
    QString Name() const override { return QStringLiteral("simulated"); }

    // Presses the combination; true when a grab took it (its id was dispatched).
    static bool Press(unsigned modifiers, unsigned macKeyCode);
    // Another program holds (or releases) the combination.
    static void HoldElsewhere(unsigned modifiers, unsigned macKeyCode, bool hold);
    // Combinations grabbed now.
    static std::set<Combo> Grabbed();
    static void Reset();

private:
    struct Grab {
        Combo combo;
        quint32 id;
    };
    static std::map<quintptr, Grab>& Grabs();
    static std::set<Combo>& Held();
};
