// Key holder of the update service's message signing. No key pair is built
// into the program: both keys are empty texts and the codecs do nothing.
#pragma once

#include "common/base/ZMemery.h"

#include <QByteArray>

class ZRSA {
public:
    static QByteArray PEM_GetPublicKey() { return QByteArray(); }
    static QByteArray PEM_GetPrivateKey() { return QByteArray(); }
    static bool RSA_Encode(const unsigned char*, unsigned, ZMemery&) { return false; }
    static bool RSA_Decode(const unsigned char*, unsigned, ZMemery&) { return false; }
};
