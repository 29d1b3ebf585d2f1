/*
 * Checks the base helpers for code page text, rounding and number formatting, and plane and space
 * geometry against fixed expected values, each test on its own with no shared state.
 */
#include <gtest/gtest.h>

#include "base/geometry.h"
#include "base/numbers.h"
#include "base/text.h"

TEST(Text, Cp866RoundTripOfCyrillic) {
    std::string s = base::cp866("Ферма Ёё №");
    // Ten characters give ten bytes, one each, although the UTF-8 source is longer; the fixed
    // indexes below rely on this size.
    ASSERT_EQ(s.size(), 10u);
    EXPECT_EQ(static_cast<unsigned char>(s[0]), 0x94);  // Ф
    EXPECT_EQ(static_cast<unsigned char>(s[6]), 0xF0);  // Ё
    EXPECT_EQ(static_cast<unsigned char>(s[9]), 0xFC);  // №
    EXPECT_EQ(base::Utf8FromCp866(s), "Ферма Ёё №");
}

TEST(Text, Cp1251Letters) {
    EXPECT_EQ(base::Cp1251FromCodepoint(U'ф'), 244);
    EXPECT_EQ(base::Cp1251FromCodepoint(U'А'), 192);
    EXPECT_EQ(base::Cp1251FromCodepoint(U'Ё'), 168);
    // The arrow has no place in the code page; -1 cannot be mistaken for a byte value.
    EXPECT_EQ(base::Cp1251FromCodepoint(U'→'), -1);
    EXPECT_EQ(base::Utf8FromCp1251("\xd4\xe5"), "Фе");
}

// Names from the disk: Latin letters with marks keep their plain letter,
// other characters outside the code page become '?'.
TEST(Text, LettersOutsideTheCodePage) {
    EXPECT_EQ(base::Cp866FromUtf8("Müller Łódź Ÿ ſ ÷ 文.rmk"), "Muller Lodz Y s ? ?.rmk");
    EXPECT_EQ(base::Cp866FromUtf8("Schéma ÀÆÇÑØÞß àæçñøþÿ"), "Schema AACNOTs aacnoty");
}

TEST(Text, InvalidUtf8BecomesQuestionMark) {
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \xff escape.
    EXPECT_EQ(base::cp866("a\xff"
                          "b"),
              "a?b");
    EXPECT_EQ(base::cp866("\xd0"), "?");  // cut in the middle of a character
}

TEST(Numbers, RoundingAndFormatting) {
    struct Case {
        double v;
        // Ties go to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2.
        long r;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {2.6, 3}, {-0.4, 0}};
    for (auto c : cases) EXPECT_EQ(base::RoundHalfEven(c.v), c.r) << c.v;
    EXPECT_EQ(base::FormatInt(0, 3), "  0");
    // The width is a minimum: a longer number is kept whole.
    EXPECT_EQ(base::FormatInt(12345, 3), "12345");
    EXPECT_EQ(base::FormatReal(2.2, 3, 1), "2.2");
    EXPECT_EQ(base::FormatReal(-3.25, 8, 2), "   -3.25");
    EXPECT_EQ(base::FormatReal(2.5, 4, 0), "   2");
}

TEST(Geometry, PolarAngleQuadrantsAndAxis) {
    const float pi = 3.14159265f;
    EXPECT_NEAR(base::PolarAngle(1, 0), pi / 2, 1e-6);
    EXPECT_NEAR(base::PolarAngle(-1, 0), 3 * pi / 2, 1e-6);
    // The zero vector has no direction; it gets the same angle as (-1, 0).
    EXPECT_NEAR(base::PolarAngle(0, 0), 3 * pi / 2, 1e-6);
    // The first argument acts as the sine and the second as the cosine: -pi/4 is brought into the
    // positive range as 7pi/4.
    EXPECT_NEAR(base::PolarAngle(-1, 1), 7 * pi / 4, 1e-6);
    EXPECT_NEAR(base::PolarAngle(0, -1), pi, 1e-6);
}

TEST(Geometry, LinesAndVectors) {
    float a, b, c, len;
    base::LineThroughPoints(0, 1, 4, 1, a, b, c, len);  // y = 1
    float a2, b2, c2, len2;
    base::LineThroughPoints(2, -3, 2, 5, a2, b2, c2, len2);  // x = 2
    float x, y;
    ASSERT_TRUE(base::IntersectLines(a, b, c, a2, b2, c2, x, y));
    EXPECT_NEAR(x, 2, 1e-6);
    EXPECT_NEAR(y, 1, 1e-6);
    // Equal a and b with another c make a parallel line, so there is no crossing point.
    EXPECT_FALSE(base::IntersectLines(a, b, c, a, b, c + 1, x, y));

    float zero[3] = {0, 0, 0};
    EXPECT_EQ(base::Normalize3(zero), 0);
    EXPECT_EQ(zero[0], 0);
    float u[3] = {1, 0, 0}, v[3] = {0, 2, 0}, n[3];
    // The result is the cross product's length before scaling: (0, 0, 2) gives 2 and n = (0, 0,
    // 1).
    EXPECT_NEAR(base::UnitNormal(u, v, n), 2, 1e-6);
    EXPECT_NEAR(n[2], 1, 1e-6);
}
