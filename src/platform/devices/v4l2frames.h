// Frames as capture devices deliver them, turned into 24-bit bitmaps:
// packed YUYV (4:2:2, ITU-R BT.601 studio range), Motion JPEG, packed RGB
// and, through the video conversion library, any format it knows. All
// check every size against the bytes they get and leave `into` alone when
// the frame does not fit.
#pragma once

#include <cstddef>
#include <cstdint>

class TBitmap;

bool CameraYuyvToBitmap(const uint8_t* data, size_t size, int width, int height, int bytesPerLine, TBitmap* into);
// Frames of cameras often leave out the Huffman tables; the decoder then
// takes the standard ones.
bool CameraMjpegToBitmap(const uint8_t* data, size_t size, TBitmap* into);

// Red, green, blue bytes, `bytesPerLine` a row.
bool CameraRgb24ToBitmap(const uint8_t* data, size_t size, int width, int height, int bytesPerLine, TBitmap* into);
// A frame of the V4L2 pixel format `pixelFormat` (a fourcc such as YUYV,
// UYVY, YU12, RGBP, BGR3, GREY or MJPG) converted by the video conversion
// library; false for a format it does not know or bytes it cannot convert.
bool CameraConvertFrame(uint32_t pixelFormat, int width, int height, int bytesPerLine, const uint8_t* data,
                        size_t size, TBitmap* into);
