/*
 * Pins the button's colour arithmetic and the colour table that each colour scheme yields, with
 * fixed worked values. ShiftColor, LightenColor and TranslateColor are checked on their own first.
 * The scheme tests then read colors() after setting the scheme, the colour properties and soft
 * bevel, so each expected table follows from the properties set before that read. System-colour
 * references such as 0x8000000F are turned into RGB values before they enter the table.
 */
#include "button_fixture.h"

#include <gtest/gtest.h>

#include <QPalette>

using namespace vidmora;
using platform::gdi::RGB;
using vidmora::test::ShownButton;

TEST(ButtonColors, ShiftAndLightenWorkedExamples)
{
    Button b;
    // With the third argument true, blue moves by a different amount from red and green. Red and
    // green still clamp at 0, as 100 - 104 shows.
    EXPECT_EQ(b.ShiftColor(RGB(100, 100, 100), 48, true), RGB(148, 148, 125));
    EXPECT_EQ(b.ShiftColor(RGB(100, 100, 100), -104, true), RGB(0, 0, 46));
    // Without the flag, each channel moves by the amount and clamps to 0..255: 250 + 40 gives 255,
    // and 10 - 40 gives 0.
    EXPECT_EQ(b.ShiftColor(RGB(200, 10, 250), 40), RGB(240, 50, 255));
    EXPECT_EQ(b.ShiftColor(RGB(200, 10, 250), -40), RGB(160, 0, 210));
    EXPECT_EQ(b.ShiftColor(RGB(200, 10, 250), 0), RGB(200, 10, 250));
    // Soft bevel halves the amount, truncating toward zero, before the shift is applied.
    b.setSoftBevel(true);
    EXPECT_EQ(b.ShiftColor(RGB(100, 100, 100), -9), RGB(96, 96, 96));  // -9 halves to -4
    EXPECT_EQ(b.ShiftColor(RGB(100, 100, 100), 47), RGB(123, 123, 123)); // 47 halves to 23

    // The expected values fit c + (255 - c) * amount / 255 for each channel: 10 + 245 * 176 / 255
    // rounds to 179, and 255 stays at 255.
    EXPECT_EQ(Button::LightenColor(RGB(0, 0, 0), 176), RGB(176, 176, 176));
    EXPECT_EQ(Button::LightenColor(RGB(10, 36, 106), 176), RGB(179, 187, 208));
    EXPECT_EQ(Button::LightenColor(RGB(255, 255, 255), 176), RGB(255, 255, 255));

    // A value with the top bit set is read as a system-colour reference and looked up; an index
    // with no entry yields 0.
    EXPECT_EQ(Button::TranslateColor(0x80000010), RGB(128, 128, 128));
    EXPECT_EQ(Button::TranslateColor(0x80000077), 0u); // untranslatable: black
}

TEST(ButtonColors, CustomSchemeTable)
{
    Button b;
    b.setColorScheme(csCustom);
    b.setBackColor(RGB(100, 100, 100));
    b.setForeColor(RGB(1, 2, 3));
    b.setForeOver(RGB(4, 5, 6));
    // FaceColor and HotBackColor take the back colour, the two text colours take the fore colours,
    // and the bevel colours are offsets from the face.
    auto c = b.colors();
    EXPECT_EQ(c.FaceColor, RGB(100, 100, 100));
    EXPECT_EQ(c.ShadowColor, RGB(36, 36, 36));
    EXPECT_EQ(c.LightColor, RGB(131, 131, 131));
    EXPECT_EQ(c.HighlightColor, RGB(147, 147, 147));
    EXPECT_EQ(c.DarkShadowColor, RGB(0, 0, 0));
    EXPECT_EQ(c.HotColor, RGB(0, 0, 0));
    EXPECT_EQ(c.HotBackColor, RGB(100, 100, 100));
    EXPECT_EQ(c.TextColor, RGB(1, 2, 3));
    EXPECT_EQ(c.TextOverColor, RGB(4, 5, 6));
    EXPECT_EQ(c.BaseColor, RGB(148, 148, 148));
    EXPECT_EQ(c.MaskRGB, RGB(192, 192, 192));
    // Soft bevel halves those offsets from face 100: highlight +47 becomes +23, base +48 becomes
    // +24, and shadow -64 becomes -32.
    b.setSoftBevel(true);
    c = b.colors();
    EXPECT_EQ(c.ShadowColor, RGB(68, 68, 68));
    EXPECT_EQ(c.LightColor, RGB(115, 115, 115));
    EXPECT_EQ(c.HighlightColor, RGB(123, 123, 123));
    EXPECT_EQ(c.DarkShadowColor, RGB(4, 4, 4));
    EXPECT_EQ(c.HotColor, RGB(36, 36, 36));
    EXPECT_EQ(c.BaseColor, RGB(124, 124, 124));

    b.setBackColor(0x8000000F); // a system-colour reference becomes its RGB value
    EXPECT_EQ(b.colors().FaceColor, RGB(212, 208, 200));
}

TEST(ButtonColors, SystemSchemeAndEveryOtherValue)
{
    // Each value in this list, whether in range or not, yields the same system table. Its
    // HotBackColor is LightenColor(HotColor, 176), the worked example above.
    for (int scheme : {1, 0, 5, -3, 99}) {
        Button b;
        b.setColorScheme(scheme);
        const auto c = b.colors();
        EXPECT_EQ(c.FaceColor, RGB(212, 208, 200)) << scheme;
        EXPECT_EQ(c.ShadowColor, RGB(128, 128, 128));
        EXPECT_EQ(c.LightColor, RGB(212, 208, 200));
        EXPECT_EQ(c.HighlightColor, RGB(255, 255, 255));
        EXPECT_EQ(c.DarkShadowColor, RGB(64, 64, 64));
        EXPECT_EQ(c.TextColor, RGB(0, 0, 0));
        EXPECT_EQ(c.TextOverColor, RGB(0, 0, 0));
        EXPECT_EQ(c.HotColor, RGB(10, 36, 106));
        EXPECT_EQ(c.HotBackColor, RGB(179, 187, 208));
        EXPECT_EQ(c.BaseColor, RGB(255, 255, 248));
    }
}

TEST(ButtonColors, ClassicSchemeIgnoresTheColourProperties)
{
    Button b;
    // Classic uses a fixed table, so colour properties set after choosing it have no effect on
    // colors().
    b.setColorScheme(csClassic);
    b.setBackColor(RGB(1, 2, 3));
    b.setForeColor(RGB(4, 5, 6));
    b.setForeOver(RGB(7, 8, 9));
    auto c = b.colors();
    EXPECT_EQ(c.FaceColor, RGB(192, 192, 192));
    EXPECT_EQ(c.ShadowColor, RGB(128, 128, 128));
    EXPECT_EQ(c.LightColor, RGB(223, 223, 223));
    EXPECT_EQ(c.HighlightColor, RGB(255, 255, 255));
    EXPECT_EQ(c.DarkShadowColor, RGB(0, 0, 0));
    EXPECT_EQ(c.TextColor, RGB(0, 0, 0));
    EXPECT_EQ(c.TextOverColor, RGB(0, 0, 0));
    EXPECT_EQ(c.HotColor, RGB(0, 0, 128));
    EXPECT_EQ(c.HotBackColor, RGB(173, 173, 209));
    EXPECT_EQ(c.BaseColor, RGB(240, 240, 240));
    // Base is face 192 + 48 = 240, and with soft bevel it is 192 + 24 = 216, the same halving as
    // in the custom table.
    b.setSoftBevel(true);
    EXPECT_EQ(b.colors().BaseColor, RGB(216, 216, 216));
    EXPECT_EQ(b.colors().ShadowColor, RGB(128, 128, 128));
    b.setButtonType(btGradient);
    b.Refresh();
    EXPECT_EQ(b.colors().BaseColor, RGB(216, 216, 216)); // relative at blue 192 adds the same
}

TEST(ButtonColors, ContainerSchemeTakesTheContainersColours)
{
    // The container's palette supplies the face and text colours through the button's parent. The
    // bevel is derived as in the custom scheme (shadow 36 from face 100), and the hot colours come
    // from the system table.
    QWidget window;
    QPalette pal = window.palette();
    pal.setColor(window.backgroundRole(), QColor(100, 100, 100));
    pal.setColor(window.foregroundRole(), QColor(9, 8, 7));
    window.setPalette(pal);
    Button b(&window);
    b.setColorScheme(csContainer);
    const auto c = b.colors();
    EXPECT_EQ(c.FaceColor, RGB(100, 100, 100));
    EXPECT_EQ(c.ShadowColor, RGB(36, 36, 36));
    EXPECT_EQ(c.TextColor, RGB(9, 8, 7));
    EXPECT_EQ(c.TextOverColor, RGB(9, 8, 7));
    EXPECT_EQ(c.HotColor, RGB(10, 36, 106));
    EXPECT_EQ(c.HotBackColor, RGB(179, 187, 208));
}
