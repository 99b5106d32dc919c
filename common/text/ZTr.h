// The translation of a source text spelled in UTF-8.
#pragma once

#include "common/text/ZTextConvert.h"

#include <QString>

namespace ZTr {

inline QString Tr(const char* source) { return ZTextConvert::Text(QString::fromUtf8(source)); }

} // namespace ZTr
