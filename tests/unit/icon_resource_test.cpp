// The program's icon group in the table its module carries: an .ico file
// whose directory and bitmap headers describe two 32 x 32 images, 16
// colours at 4 bits and 256 colours at 8 bits, each lying whole inside the
// data, and the 256-colour image as whole rows of pixels.
#include "res/resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/module_resources.h"

namespace {

struct ResourceBytes {
    const unsigned char* data;
    std::size_t size;
};

// The .ico file of icon group `id`, or {nullptr, 0} when there is none.
ResourceBytes findIconFile(int id)
{
    const IconGroupResource* group = findIconGroup(programResources, id);
    if (group == nullptr) {
        return {nullptr, 0};
    }
    return {group->file, group->fileSize};
}

std::uint32_t readWord(const unsigned char* p) { return p[0] | p[1] << 8; }

std::uint32_t readDword(const unsigned char* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

struct IconEntry {
    unsigned width, height, colourCount, planes, bitCount;
    std::uint32_t bytesInRes, imageOffset;
};

const std::size_t directorySize = 6;
const std::size_t entrySize = 16;
const std::size_t bitmapHeaderSize = 40;

std::vector<IconEntry> readDirectory(ResourceBytes file)
{
    std::vector<IconEntry> entries;
    unsigned count = readWord(file.data + 4);
    for (unsigned i = 0; i < count && directorySize + (i + 1) * entrySize <= file.size; ++i) {
        const unsigned char* e = file.data + directorySize + i * entrySize;
        entries.push_back({e[0], e[1], e[2], readWord(e + 4), readWord(e + 6), readDword(e + 8),
                           readDword(e + 12)});
    }
    return entries;
}

TEST(IconResource, groupIsAnIcoFileWithTwoImages)
{
    ResourceBytes file = findIconFile(VIEWER_ICON_GROUP);
    ASSERT_NE(file.data, nullptr);
    ASSERT_GE(file.size, directorySize + 2 * entrySize);
    EXPECT_EQ(readWord(file.data), 0u);      // reserved
    EXPECT_EQ(readWord(file.data + 2), 1u);  // 1: icon, 2 would be a cursor
    EXPECT_EQ(readWord(file.data + 4), 2u);
}

TEST(IconResource, imagesAre32By32At4And8Bits)
{
    struct Expected {
        unsigned bitCount;
        unsigned colourCount;  // as the directory stores it: 0 stands for 256
        unsigned tableEntries;
    };
    const Expected expected[] = {{4, 16, 16}, {8, 0, 256}};

    ResourceBytes file = findIconFile(VIEWER_ICON_GROUP);
    ASSERT_NE(file.data, nullptr);
    std::vector<IconEntry> entries = readDirectory(file);
    ASSERT_EQ(entries.size(), 2u);

    std::uint32_t endOfHeaders = directorySize + entries.size() * entrySize;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        const IconEntry& e = entries[i];
        EXPECT_EQ(e.width, 32u);
        EXPECT_EQ(e.height, 32u);
        EXPECT_EQ(e.colourCount, expected[i].colourCount);
        EXPECT_EQ(e.planes, 1u);
        EXPECT_EQ(e.bitCount, expected[i].bitCount);

        // The image lies inside the file, after the directory, overlapping no other.
        ASSERT_GE(e.imageOffset, endOfHeaders);
        ASSERT_LE(std::uint64_t{e.imageOffset} + e.bytesInRes, file.size);
        for (std::size_t j = 0; j < i; ++j) {
            bool apart = e.imageOffset >= entries[j].imageOffset + entries[j].bytesInRes ||
                         entries[j].imageOffset >= e.imageOffset + e.bytesInRes;
            EXPECT_TRUE(apart) << "overlaps image " << j;
        }

        // Its bitmap header agrees with the directory; the height counts the
        // colour rows and the transparency mask together.
        ASSERT_GE(e.bytesInRes, bitmapHeaderSize);
        const unsigned char* h = file.data + e.imageOffset;
        EXPECT_EQ(readDword(h), bitmapHeaderSize);
        EXPECT_EQ(static_cast<std::int32_t>(readDword(h + 4)), 32);
        EXPECT_EQ(static_cast<std::int32_t>(readDword(h + 8)), 64);
        EXPECT_EQ(readWord(h + 12), 1u);
        EXPECT_EQ(readWord(h + 14), expected[i].bitCount);
        EXPECT_EQ(readDword(h + 16), 0u);  // uncompressed
        std::uint32_t used = readDword(h + 32);
        EXPECT_TRUE(used == 0 || used == expected[i].tableEntries) << used;

        // Header, colour table, rows padded to 4 bytes, then the 1-bit mask.
        std::uint32_t rowBytes = (32 * expected[i].bitCount + 31) / 32 * 4;
        std::uint32_t maskRowBytes = 4;
        EXPECT_EQ(e.bytesInRes,
                  bitmapHeaderSize + 4 * expected[i].tableEntries + 32 * rowBytes + 32 * maskRowBytes);
    }
}

TEST(IconResource, noOtherGroupExists)
{
    for (int id : {0, 1, VIEWER_ICON_GROUP - 1, VIEWER_ICON_GROUP + 1, -VIEWER_ICON_GROUP, 32512,
                   65536 + VIEWER_ICON_GROUP}) {
        ResourceBytes file = findIconFile(id);
        EXPECT_EQ(file.data, nullptr) << id;
        EXPECT_EQ(file.size, 0u) << id;
    }
}

// What the window system is given: the 32 x 32 image as RGBA rows.
TEST(IconResource, imageIsWholeRgbaRows)
{
    const IconGroupResource* group = findIconGroup(programResources, VIEWER_ICON_GROUP);
    ASSERT_NE(group, nullptr);
    ASSERT_NE(group->pixels, nullptr);
    EXPECT_EQ(group->width, 32);
    EXPECT_EQ(group->height, 32);
    EXPECT_EQ(group->pixelsSize, 32u * 32u * 4u);
}

}  // namespace
