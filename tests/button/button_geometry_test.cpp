/*
 * Checks the inner rectangle in which each button style lays out its content, and the clip region
 * each style cuts from its 20 x 10 rectangle, on buttons shown through the fixture. Style numbers
 * outside the named ones are expected to take the standard insets and the full, uncut rectangle.
 * Width and height must not change with the style.
 */
#include "button_fixture.h"

#include <gtest/gtest.h>

#include <utility>

using namespace vidmora;
using platform::gdi::RECT;
using vidmora::test::ShownButton;

TEST(ButtonGeometry, ContentRectangleByStyle)
{
    struct Case {
        int style;
        RECT rect;
    };
    // Insets are taken from each side of 75 x 23: standard's 4 gives right 71 = 75 - 4 and bottom
    // 19 = 23 - 4. Glossy moves only the top-left corner in, to 6, and 0 and 15 take the standard
    // rectangle.
    const Case cases[] = {{btGlossy, {6, 6, 71, 19}}, {btStandard, {4, 4, 71, 19}}, {btHotTrack, {3, 3, 72, 20}},
                          {btFramed, {4, 4, 71, 19}}, {btThin, {3, 3, 72, 20}},     {btOval, {3, 3, 72, 20}},
                          {0, {4, 4, 71, 19}},        {15, {4, 4, 71, 19}}};
    ShownButton s(75, 23);
    for (const Case &c : cases) {
        s.button->setButtonType(c.style);
        EXPECT_EQ(s.button->ContentRect(), c.rect) << c.style;
        EXPECT_EQ(s.button->W(), 75);
        EXPECT_EQ(s.button->H(), 23);
    }
}

TEST(ButtonGeometry, WindowRegionByStyle)
{
    ShownButton s(20, 10);
    Button &b = *s.button;
    // Points are in the button's own coordinates, 0..19 across by 0..9 down.
    auto in = [&](int x, int y) { return b.WindowRegion().contains(QPoint(x, y)); };

    // These styles cut three pixels from each corner, keeping 1,1 and the pixel two along each
    // edge. mask() must equal the region, so the widget is clipped to the same shape.
    for (int style : {btGradient, btRounded}) {
        b.setButtonType(style);
        EXPECT_TRUE(in(1, 1));
        for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {18, 0}, {19, 0}, {19, 1}, {0, 9}, {1, 9}, {0, 8},
                            {18, 9}, {19, 9}, {19, 8}})
            EXPECT_FALSE(in(x, y)) << style << ": " << x << "," << y;
        EXPECT_TRUE(in(2, 0));
        EXPECT_TRUE(in(0, 2));
        EXPECT_EQ(b.mask(), b.WindowRegion());
    }
    // Only the single outermost pixel of each corner is cut.
    for (int style : {btFramed, btGlossy}) {
        b.setButtonType(style);
        EXPECT_FALSE(in(0, 0));
        EXPECT_FALSE(in(19, 0));
        EXPECT_FALSE(in(0, 9));
        EXPECT_FALSE(in(19, 9));
        EXPECT_TRUE(in(1, 0));
        EXPECT_TRUE(in(0, 1));
    }
    // Soft cuts only the top-right and bottom-left corners.
    b.setButtonType(btSoft);
    EXPECT_TRUE(in(0, 0));
    EXPECT_TRUE(in(19, 9));
    EXPECT_FALSE(in(19, 0));
    EXPECT_FALSE(in(0, 9));
    for (int style : {int(btStandard), int(btLight3D), int(btSeeThrough), int(btFlat3D), 0, 20}) {
        b.setButtonType(style);
        EXPECT_EQ(b.WindowRegion(), QRegion(0, 0, 20, 10)) << style;
    }
    // The ellipse fills the box: it reaches the middle of each edge but no corner.
    b.setButtonType(btOval);
    EXPECT_FALSE(in(0, 0));
    EXPECT_FALSE(in(19, 9));
    EXPECT_TRUE(in(10, 5));
    EXPECT_TRUE(in(0, 5));
    EXPECT_TRUE(in(10, 0));
}
