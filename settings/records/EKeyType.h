// Kind of key in the key-map operations of the settings records and store.
#pragma once

enum EKeyType : int {
    EKeyType_HKey = 0,   // express keys, "HKeys"
    EKeyType_SKey = 1,   // touch-strip keys, "SKeys"
    EKeyType_PenKey = 2, // pen buttons, "PenKeys"
};
