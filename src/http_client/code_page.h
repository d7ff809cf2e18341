#pragma once

#include <QString>
#include <QStringView>

namespace vidmora::CodePage {

// The Western single-byte code page (Windows-1252), the 8-bit code page the
// programs speak to the network in: where it differs from Latin-1, the bytes
// 0x80-0x9F are letters and signs. The five bytes it leaves undefined (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stay the control characters of the same value.
// A table of our own, not Qt's converter: Qt has this code page only where it
// is built with ICU, and the table lets a page be rewritten in place.
inline constexpr char16_t kWesternHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

// The character of byte `byte` in that code page.
constexpr char16_t westernCharacter(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0x9F ? kWesternHigh[byte - 0x80] : char16_t(byte);
}

// `text` as 8-bit text in that code page, one character (0-255) per byte, for
// a socket that sends a character as its byte. A character the code page
// lacks becomes "?": one "?" for each, a surrogate pair being one character.
QString toWestern(QStringView text);

} // namespace vidmora::CodePage
