// Named marker whose existence tells other processes that its creator runs.
#pragma once

#include "platform/ZShmSegment.h"

#include <QString>

class ZNameObj {
public:
    ZNameObj();
    ~ZNameObj();
    ZNameObj(const ZNameObj&) = delete;
    ZNameObj& operator=(const ZNameObj&) = delete;

    // Makes the object of `name` exist (joining an existing one) and keeps it.
    bool Create(const QString& name);
    // True when a live process holds the object of `name`; a marker left by
    // ended processes is removed.
    static bool IsExist(const QString& name);
    void Destroy();

private:
    ZShmSegment m_mem;
};
