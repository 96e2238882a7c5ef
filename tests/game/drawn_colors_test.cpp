// What the rule colours are drawn as: the colour itself, or in the colour-blind-safe mode the
// palette's colour of the same name, found through the tables by the exact rule colour.
#include "game/core/drawn_colors.h"

#include <gtest/gtest.h>

#include "game/core/color_blind_palette.h"
#include "game/core/object_colors.h"
#include "game/core/object_colors_container.h"

namespace {

const engine::Color32 kRed{230, 57, 70, 255}, kGreen{82, 184, 74, 255}, kTeal{35, 172, 144, 255},
    kMaroon{97, 2, 32, 255};

TEST(DrawnColors, TheModeDrawsThePalettesColourOfTheSameNameAndLeavesTheRestAlone) {
    ObjectColors tomato, apple;
    tomato.objectName = "Tomato";
    tomato.colorNames = {"Red", "Green"};
    tomato.colors = {kRed, kGreen};
    apple.objectName = "Apple";
    apple.colorNames = {"Pink", "Red"};
    apple.colors = {engine::Color32{255, 111, 181, 255}, kRed};
    ColorBlindPalette palette;
    palette.colorNames = {"Green", "Red"};
    palette.colors = {kTeal, kMaroon};
    ObjectColorsContainer tables;
    tables.objectColorsAsset = {&tomato, &apple};

    // Without a palette, or with the mode off, everything is drawn as it is.
    EXPECT_EQ(DrawnColors::Drawn(&tables, kRed, true), kRed);
    tables.colorBlindPalette = &palette;
    EXPECT_EQ(DrawnColors::Drawn(&tables, kRed, false), kRed);
    EXPECT_EQ(DrawnColors::Drawn(nullptr, kRed, true), kRed);

    EXPECT_EQ(DrawnColors::NameOf(tables, kRed), "Red");
    EXPECT_EQ(DrawnColors::Drawn(&tables, kRed, true), kMaroon);
    EXPECT_EQ(DrawnColors::Drawn(&tables, kGreen, true), kTeal);
    // A colour that the palette doesn't name, one no table has (the knife before its first line),
    // and a value one byte off a table's colour: drawn as they are.
    EXPECT_EQ(DrawnColors::Drawn(&tables, apple.colors[0], true), apple.colors[0]);
    EXPECT_EQ(DrawnColors::NameOf(tables, engine::Color32{}), "");
    EXPECT_EQ(DrawnColors::Drawn(&tables, engine::Color32{}, true), engine::Color32{});
    const engine::Color32 almostRed{230, 57, 70, 254};
    EXPECT_EQ(DrawnColors::Drawn(&tables, almostRed, true), almostRed);
    // A palette with fewer colours or symbols than names draws nothing it doesn't have.
    palette.colors.pop_back();
    EXPECT_EQ(DrawnColors::Drawn(&tables, kRed, true), kRed);
    EXPECT_EQ(DrawnColors::Symbol(&tables, kRed), nullptr);
}

}  // namespace
