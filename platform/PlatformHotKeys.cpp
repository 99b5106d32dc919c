/*
 * Keeps the process's one hot-key backend and its press handler, both made on first use.
 */
#include "platform/PlatformHotKeys.h"

#include "platform/PlatformBackend.h"

namespace Platform {
namespace HotKeys {
namespace {
std::unique_ptr<Backend>& Slot()
{
    static std::unique_ptr<Backend> backend;
    return backend;
}
std::function<void(quint32)>& Handler()
{
    static std::function<void(quint32)> handler;
    return handler;
}
} // namespace

Backend& Current()
{
    std::unique_ptr<Backend>& slot = Slot();
    if (!slot)
        slot = CreateX11();
    // Must give a backend, since the slot is dereferenced next.
    if (!slot)
        slot = Platform::Backend::FallbackHotKeys();
    return *slot;
}

void SetCurrent(std::unique_ptr<Backend> backend)
{
    // Destroys the previous backend, so references obtained from Current() end here.
    Slot() = std::move(backend);
}

void SetHandler(std::function<void(quint32)> handler)
{
    Handler() = std::move(handler);
}

void Dispatch(quint32 id)
{
    // Presses without a handler are dropped.
    if (Handler())
        Handler()(id);
}

} // namespace HotKeys
} // namespace Platform
