// Delivery of platform callbacks on the main thread, the way the driver
// expects device and Bluetooth callbacks to arrive.
//
// A callback is posted together with a gate; closing the gate (from any
// thread) guarantees that no callback behind it runs afterwards: Close()
// waits for one that is running on the main thread at that moment, unless
// Close() is called from inside that very callback.
#pragma once

#include <QRecursiveMutex>
#include <functional>
#include <memory>

class ZSimGate {
public:
    bool IsOpen();
    void Close();
    // Runs `fn` while the gate is open, holding it so that Close() waits.
    void Run(const std::function<void()>& fn);
private:
    QRecursiveMutex m_mutex;
    bool m_open = true;
};

using ZSimGatePtr = std::shared_ptr<ZSimGate>;

class ZSimMainQueue {
public:
    // Runs `fn` on the main thread after pending ones, when the gate is still open.
    static void Post(const ZSimGatePtr& gate, std::function<void()> fn);
    // The same after `delayMs` milliseconds.
    static void PostDelayed(int delayMs, const ZSimGatePtr& gate, std::function<void()> fn);
    // Runs the posted callbacks that are due, when called on the main thread (tests).
    static void Drain(int waitMs = 0);
};
