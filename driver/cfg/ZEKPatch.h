// A load of a settings file that differs in a few places from the text the
// document in force was read from (the configuration application's save
// changes a few members of a large file): only the new bytes of what
// changed are read, judged by the files' strict rule, and the new document
// shares with the one in force every application entry that did not change,
// so that two whole trees are never held at once.
#pragma once

#include "driver/cfg/ZEKDocument.h"

#include <QByteArray>
#include <memory>

namespace Drv {

// The document of `after`, a new text of the file, made from `now` (read
// from its text `now.source`, no writer's change over it). The rest of
// `after` is byte for byte a text read whole, so `after` is whole when what
// changed reads whole in its place. Null when that cannot be told so: the
// caller reads `after` whole by the common rule (which also keeps aside a
// damaged text).
std::shared_ptr<ZEKDocument> Patch(const ZEKDocument& now, const QByteArray& after);

} // namespace Drv
