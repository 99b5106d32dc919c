// The one test of well-formed UTF-8, for the reader of the files the
// programs rewrite and for their writer.
#pragma once

namespace ZUtf8 {

// The length (1 to 4) of the well-formed UTF-8 sequence at `p`, 0 when the
// bytes there are none (an overlong form, a surrogate, beyond U+10FFFF, cut
// short by `end`). `p` < `end`.
inline int SequenceAt(const unsigned char* p, const unsigned char* end)
{
    const unsigned char b = *p;
    int more = 0;
    unsigned cp = 0;
    unsigned least = 0;
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF)
        more = 1, cp = b & 0x1F, least = 0x80;
    else if (b >= 0xE0 && b <= 0xEF)
        more = 2, cp = b & 0x0F, least = 0x800;
    else if (b >= 0xF0 && b <= 0xF4)
        more = 3, cp = b & 0x07, least = 0x10000;
    else
        return 0;
    if (end - p <= more)
        return 0;
    for (int i = 1; i <= more; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return more + 1;
}

} // namespace ZUtf8
