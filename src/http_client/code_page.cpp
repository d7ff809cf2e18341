#include "http_client/code_page.h"

namespace vidmora::CodePage {
namespace {

// The byte of `c` in the code page, or '?' when it has none.
char16_t westernByte(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (char16_t b = 0x80; b <= 0x9F; ++b) {
        if (kWesternHigh[b - 0x80] == c)
            return b;
    }
    return u'?';
}

} // namespace

QString toWestern(QStringView text)
{
    QString bytes(text.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(bytes.data());
    qsizetype w = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Both halves of a pair are one character, and it is not in the code page.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        out[w++] = westernByte(c);
    }
    bytes.truncate(w);
    return bytes;
}

} // namespace vidmora::CodePage
