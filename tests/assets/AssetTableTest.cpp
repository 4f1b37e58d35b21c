/*
 * Pins the embedded asset table to a list worked out from the geometry constants: names, pixel
 * sizes, PNG format and original file names. expectedTable builds that list, readPngHeader reads
 * the facts from the raw bytes without decoding the image, and the lookup tests probe
 * getNamedResource with names just inside and just outside the table. The maker logo is checked
 * apart, because it lives in its own namespace and must not be found through BinaryData.
 */
#include "assets/BinaryData.h"
#include "assets/MakerLogo.h"
#include "assets/PrumaArtGeometry.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace
{
using namespace pruma::art;

struct Expected
{
    std::string name;
    int width, height;
};

std::string frameName (const Filmstrip& strip, int frame)
{
    char name[32];
    // Room for 31 characters and the terminator; snprintf would cut a longer name short, and it
    // would then match no table entry.
    std::snprintf (name, sizeof (name), strip.nameFormat, frame);
    return name;
}

// The strips give 91, 61 and 21 frames, and three caps and two collars bring the total to the 178
// asserted below. A new image family has to be added both here and to that number.
std::vector<Expected> expectedTable()
{
    std::vector<Expected> table;
    for (const auto* strip : { &heroKnob, &smallKnob, &coalRing })
        for (int f = 0; f < strip->frames; ++f)
            table.push_back ({ frameName (*strip, f), strip->pixelSize, strip->pixelSize });
    for (const auto* cap : { "button_up_png", "button_lit_png", "button_down_png" })
        table.push_back ({ cap, capPixelSize, capPixelSize });
    table.push_back ({ "collar_small_png", smallCollarPixelSize, smallCollarPixelSize });
    table.push_back ({ "collar_hero_png", heroCollarPixelSize, heroCollarPixelSize });
    return table;
}

struct PngHeader
{
    bool valid = false;
    int width = 0, height = 0, bitDepth = 0, colourType = 0;
};

// A PNG opens with an 8-byte signature, then the IHDR chunk: 4 bytes of length, 4 of type, 13 of
// data and 4 of checksum, 33 in all. Checking the size first keeps every later read inside the
// data. Anything else returns the default header, whose valid is false.
PngHeader readPngHeader (const char* data, int size)
{
    static const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (data == nullptr || size < 33 || std::memcmp (data, signature, sizeof (signature)) != 0
        || std::memcmp (data + 12, "IHDR", 4) != 0)
        return {};
    const auto* b = reinterpret_cast<const unsigned char*> (data);
    // PNG integers are big-endian: the bytes 0, 0, 1, 0 give 256. Reading through unsigned char
    // keeps bytes from 0x80 up from turning negative.
    const auto be32 = [b] (int at)
    { return int ((unsigned (b[at]) << 24) | (unsigned (b[at + 1]) << 16) | (unsigned (b[at + 2]) << 8) | b[at + 3]); };
    return { true, be32 (16), be32 (20), b[24], b[25] };
}

TEST (AssetTable, HoldsExactlyTheFamiliesWithTheirSizesAsEightBitRgba)
{
    const auto expected = expectedTable();
    ASSERT_EQ (BinaryData::namedResourceListSize, 178);
    ASSERT_EQ (expected.size(), 178u);

    // Sets ignore the order of the table. They also swallow duplicates, but with both counts fixed
    // at 178, a name embedded twice would leave a wanted one missing.
    std::set<std::string> embedded;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
        embedded.insert (BinaryData::namedResourceList[i]);
    std::set<std::string> wanted;
    for (const auto& e : expected)
        wanted.insert (e.name);
    EXPECT_EQ (embedded, wanted);

    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.name);
        int size = -1;
        const auto* data = BinaryData::getNamedResource (e.name.c_str(), size);
        ASSERT_NE (data, nullptr);
        const auto header = readPngHeader (data, size);
        ASSERT_TRUE (header.valid);
        EXPECT_EQ (header.width, e.width);
        EXPECT_EQ (header.height, e.height);
        EXPECT_EQ (header.bitDepth, 8);
        // Colour type 6 is truecolour with alpha.
        EXPECT_EQ (header.colourType, 6);

        // The source file name is the resource name with its last underscore turned back into a dot.
        auto file = e.name;
        file[file.rfind ('_')] = '.';
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (e.name.c_str()), file.c_str());
    }
}

// EXPECT_EQ on char pointers compares addresses, so the lookup must return the very array the
// constant names, not an equal copy.
TEST (AssetTable, NamedConstantsAreTheTableEntries)
{
    int size = 0;
    EXPECT_EQ (BinaryData::getNamedResource ("button_up_png", size), BinaryData::button_up_png);
    EXPECT_EQ (size, BinaryData::button_up_pngSize);
    EXPECT_EQ (BinaryData::getNamedResource ("collar_small_png", size), BinaryData::collar_small_png);
    EXPECT_EQ (size, BinaryData::collar_small_pngSize);
}

struct Lookup
{
    const char* name;
    bool found;
};

// GoogleTest finds this by argument type when it prints a parameter. The null case needs its own
// text, as streaming a null char pointer is undefined.
void PrintTo (const Lookup& l, std::ostream* os) { *os << (l.name == nullptr ? "(null)" : l.name); }

class AssetLookup : public ::testing::TestWithParam<Lookup>
{
};

TEST_P (AssetLookup, FindsTableNamesAndNothingElse)
{
    // A value no miss may leave behind: a failed lookup has to write 0 itself.
    int size = 12345;
    const auto* data = BinaryData::getNamedResource (GetParam().name, size);
    if (GetParam().found)
    {
        EXPECT_NE (data, nullptr);
        EXPECT_GT (size, 0);
    }
    else
    {
        EXPECT_EQ (data, nullptr);
        EXPECT_EQ (size, 0);
    }
}

// Each strip is tried at its last frame and one past it, such as 090 and 091. The other misses are
// an empty name, a null one, wrong case, a dot for the underscore, and the logo.
INSTANTIATE_TEST_SUITE_P (Names, AssetLookup,
                          ::testing::Values (Lookup { "knob_hero_000_png", true }, Lookup { "knob_hero_090_png", true },
                                             Lookup { "knob_small_060_png", true }, Lookup { "coal_020_png", true },
                                             Lookup { "collar_hero_png", true }, Lookup { "knob_hero_091_png", false },
                                             Lookup { "knob_small_061_png", false }, Lookup { "coal_021_png", false },
                                             Lookup { "", false }, Lookup { nullptr, false },
                                             Lookup { "Button_up_png", false }, Lookup { "button_up.png", false },
                                             Lookup { "maker_logo_png", false }));

TEST (MakerLogo, IsItsOwnRgbaImageOutsideTheTable)
{
    const auto header = readPngHeader (MakerLogo::maker_logo_png, MakerLogo::maker_logo_pngSize);
    ASSERT_TRUE (header.valid);
    EXPECT_EQ (header.width, logoWidth);
    EXPECT_EQ (header.height, logoHeight);
    EXPECT_EQ (header.colourType, 6);
    EXPECT_EQ (MakerLogo::namedResourceListSize, 1);
}
} // namespace
