// Reads the native events Qt hands to native event filters.
#pragma once
#include <QByteArray>

namespace Platform {
namespace NativeEvents {

enum class Mouse { Other, Moved, LeftDown };

// What a native event of type `eventType` is, for the mouse events the
// application watches; Other for everything else and for unknown types.
Mouse Classify(const QByteArray& eventType, const void* message);

} // namespace NativeEvents
} // namespace Platform
