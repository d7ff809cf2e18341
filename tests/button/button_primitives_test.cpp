/*
 * Checks the button's drawing primitives pixel by pixel on a shown button's surface. DrawFrame
 * paints two rings of four colours, inset by an offset, or only the outer ring. DrawFocus toggles
 * a dotted rectangle, but only while the button has focus and the focus switch is on. Each check
 * first fills the surface with DrawRect so that untouched pixels keep a known colour.
 */
#include "button_fixture.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace vidmora;
using platform::gdi::COLORREF;
using platform::gdi::RGB;
using vidmora::test::ShownButton;

TEST(ButtonPrimitives, FrameRingsWithOffset)
{
    ShownButton s(10, 10, btTransparent);
    Button &b = *s.button;
    const COLORREF C1 = RGB(1, 0, 0), C2 = RGB(2, 0, 0), C3 = RGB(3, 0, 0), C4 = RGB(4, 0, 0), K = RGB(9, 9, 9);
    b.DrawRect(0, 0, 10, 10, K);
    // With offset -1 on a 10x10 button, the outer ring lies on rows and columns 1 and 8 and the
    // inner ring on 2 and 7, so the border at 0 and 9 keeps K.
    b.DrawFrame(C1, C2, C3, C4, -1, false);
    auto px = [&](int x, int y) { return s.px(x, y); };
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(px(0, i), K);
        EXPECT_EQ(px(9, i), K);
        EXPECT_EQ(px(i, 0), K);
        EXPECT_EQ(px(i, 9), K);
    }
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(px(1, i), C1) << i; // outer left, top
        EXPECT_EQ(px(i, 1), C1) << i;
    }
    for (int i = 2; i <= 8; ++i) {
        EXPECT_EQ(px(8, i), C2) << i; // outer right, bottom (corners included)
        EXPECT_EQ(px(i, 8), C2) << i;
    }
    // The corners shared by the left and bottom edges, and by the top and right edges, take the
    // right/bottom colour.
    EXPECT_EQ(px(1, 8), C2);
    EXPECT_EQ(px(8, 1), C2);
    for (int i = 2; i <= 6; ++i) {
        EXPECT_EQ(px(2, i), C3) << i;
        EXPECT_EQ(px(i, 2), C3) << i;
    }
    for (int i = 3; i <= 7; ++i) {
        EXPECT_EQ(px(7, i), C4) << i;
        EXPECT_EQ(px(i, 7), C4) << i;
    }
    EXPECT_EQ(px(2, 7), C4);
    EXPECT_EQ(px(7, 2), C4);
    EXPECT_EQ(px(3, 3), K);

    b.DrawRect(0, 0, 10, 10, K);
    // With offset 0 the outer ring lands on the very edge, rows and columns 0 and 9.
    b.DrawFrame(C1, C2, C3, C4, 0, true);
    EXPECT_EQ(px(0, 0), C1);
    EXPECT_EQ(px(0, 9), C2);
    EXPECT_EQ(px(9, 0), C2);
    EXPECT_EQ(px(9, 9), C2);
    EXPECT_EQ(px(1, 1), K); // outer only
}

TEST(ButtonPrimitives, FocusRectangleNeedsFocusAndTheSwitch)
{
    ShownButton s(30, 20, btTransparent);
    Button &b = *s.button;
    b.DrawRect(0, 0, 30, 20, RGB(200, 200, 200));
    // A deep copy, so that later drawing on the surface cannot alter the reference image.
    const QImage before = b.surface().copy();
    b.DrawFocus(); // no focus
    EXPECT_EQ(b.surface(), before);
    b.UserControl_GotFocus();
    // Repainted after the focus change so that the comparison sees only what DrawFocus adds.
    b.DrawRect(0, 0, 30, 20, RGB(200, 200, 200));
    b.DrawFocus();
    EXPECT_NE(b.surface(), before);
    b.DrawFocus(); // twice removes it
    EXPECT_EQ(b.surface(), before);
    // With the switch off, DrawFocus leaves the surface untouched even though the button has
    // focus.
    b.setShowFocusRect(false);
    b.DrawRect(0, 0, 30, 20, RGB(200, 200, 200));
    b.DrawFocus();
    EXPECT_EQ(b.surface(), before);
}

TEST(ButtonPrimitives, FocusDotsAreBlackOnTheSystemFace)
{
    ShownButton s(40, 20, btFramed);
    Button &b = *s.button;
    b.UserControl_GotFocus();
    // The dots start black at the content rectangle's top-left pixel, then alternate with the face
    // colour one pixel at a time.
    const auto r = b.ContentRect();
    // along the top edge of the content rectangle: black and face alternate
    EXPECT_EQ(s.px(r.left, r.top), RGB(0, 0, 0));
    EXPECT_EQ(s.px(r.left + 1, r.top), RGB(212, 208, 200));
    EXPECT_EQ(s.px(r.left + 2, r.top), RGB(0, 0, 0));
}
