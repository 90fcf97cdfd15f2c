// test_font_match.cpp - the fonts' lookup by fontconfig name: the face picked, its family, stand-ins and refusals.
#include <gtest/gtest.h>

#include <string>

#include "platform/fonts/font_match.h"

namespace {

class FontMatch : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library), 0); }
    void TearDown() override {
        FT_Done_FreeType(library);
        EndFontMatching();
    }
    FT_Library library = nullptr;
};

}  // namespace

// The family asked for, or fontconfig's stand-in for a family the system lacks; the art
// maker tells them apart by the family, the display service takes either.
TEST_F(FontMatch, OpensTheFacePickedAndNamesItsFamily) {
    const struct {
        const char *name;
        const char *family;  // nullptr: any family but the one asked for
        const char *style;
    } cases[] = {
        {"DejaVu Sans:bold", "DejaVu Sans", "Bold"},
        {"DejaVu Serif:bold", "DejaVu Serif", "Bold"},
        {"Velkaroshin No Such Family", nullptr, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FT_Face face = nullptr;
        std::string family = "unset";
        ASSERT_TRUE(OpenMatchedFace(library, c.name, &face, &family));
        ASSERT_NE(face, nullptr);
        if (c.family) {
            EXPECT_EQ(family, c.family);
            EXPECT_STREQ(face->style_name, c.style);
        } else {
            EXPECT_NE(family, "unset");
            EXPECT_NE(family, c.name);
        }
        FT_Done_Face(face);
    }
}

TEST_F(FontMatch, RefusesNoNameOrNoLibraryAndStartsAgainAfterTheEnd) {
    FT_Face face = nullptr;
    EXPECT_FALSE(OpenMatchedFace(library, nullptr, &face, nullptr));
    EXPECT_FALSE(OpenMatchedFace(nullptr, "DejaVu Sans", &face, nullptr));
    EXPECT_EQ(face, nullptr);
    EndFontMatching();
    EndFontMatching();  // a second end does nothing
    ASSERT_TRUE(OpenMatchedFace(library, "DejaVu Sans", &face, nullptr));
    FT_Done_Face(face);
}
