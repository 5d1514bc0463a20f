// The pixel-format request as the system reads it: 40 bytes in the 32-bit
// layout, every one of them set.
#include <gtest/gtest.h>

#include <cstring>

#include "gl/pixel_format.h"

namespace {

// nSize 40, nVersion 1, dwFlags 0x25 (draw to window, OpenGL, double buffer),
// RGBA, 8 colour bits, no colour shifts, alpha or accumulation planes,
// 16 depth bits at offset 23, no stencil or aux buffers, main plane, no masks.
const unsigned char expectedBytes[40] = {
    0x28, 0x00, 0x01, 0x00, 0x25, 0x00, 0x00, 0x00, 0x00, 0x08,  //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
};

TEST(PixelFormatRequest, IsTheFortyBytesTheSystemReads) {
    ASSERT_EQ(sizeof(PIXELFORMATDESCRIPTOR), sizeof expectedBytes);
    PIXELFORMATDESCRIPTOR request;
    std::memset(&request, 0xA5, sizeof request);  // a field left unset shows as 0xA5
    fillPixelFormatRequest(&request);
    unsigned char bytes[sizeof request];
    std::memcpy(bytes, &request, sizeof request);
    for (unsigned i = 0; i < sizeof request; ++i) {
        EXPECT_EQ(bytes[i], expectedBytes[i]) << "byte " << i;
    }
}

}  // namespace
