/*
 * Turns camera frame bytes into a TBitmap holding 24-bit RGB. The YUYV and RGB24 paths check the
 * stride and byte count against the given size, then fill a QImage row by row. The MJPEG path
 * checks the JPEG start marker and lets Qt decode the data. CameraConvertFrame passes any other
 * pixel format to libv4lconvert through a stub device that answers only the capability query, then
 * sends the RGB24 output back through CameraRgb24ToBitmap.
 */
#include "platform/devices/v4l2frames.h"

#include <libv4l-plugin.h>
#include <libv4lconvert.h>
#include <linux/videodev2.h>

#include <QImage>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/graphics/graphics.h"

namespace {

uchar Clip(int v) { return uchar(std::clamp(v, 0, 255)); }

void YuvToRgb(int y, int u, int v, uchar* out) {
  // Fixed-point conversion scaled by 256; adding 128 before the shift rounds to nearest. For
  // example, y=235 with u=v=128 gives c=298*219=65262, and (65262+128)>>8 = 255, which is white.
  const int c = 298 * (y - 16), d = u - 128, e = v - 128;
  out[0] = Clip((c + 409 * e + 128) >> 8);
  out[1] = Clip((c - 100 * d - 208 * e + 128) >> 8);
  out[2] = Clip((c + 516 * d + 128) >> 8);
}

}  // namespace

bool CameraYuyvToBitmap(const uint8_t* data, size_t size, int width, int height, int bytesPerLine, TBitmap* into) {
  if (!data || !into || width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
  // Pixels come in pairs sharing U and V: an odd width still has its pair.
  const int64_t rowBytes = (int64_t(width) + 1) / 2 * 4;
  if (bytesPerLine < rowBytes) return false;
  // The last row needs only rowBytes, not a full stride. For example, width 640 gives rowBytes
  // 1280; with stride 1280 and height 480 it needs 1280*479+1280 = 614400 bytes.
  if (int64_t(bytesPerLine) * (height - 1) + rowBytes > int64_t(size)) return false;
  QImage image(width, height, QImage::Format_RGB888);
  if (image.isNull()) return false;
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = data + int64_t(bytesPerLine) * y;
    uchar* out = image.scanLine(y);
    for (int x = 0; x < width; x += 2, in += 4) {
      // Each 4-byte group holds Y0 U Y1 V, and both pixels share in[1] and in[3]. With an odd
      // width, the second pixel of the last group is skipped.
      YuvToRgb(in[0], in[1], in[3], out + 3 * x);
      if (x + 1 < width) YuvToRgb(in[2], in[1], in[3], out + 3 * (x + 1));
    }
  }
  into->SetImage(image);
  return true;
}

bool CameraMjpegToBitmap(const uint8_t* data, size_t size, TBitmap* into) {
  if (!data || !into || size < 4 || size > (size_t(64) << 20)) return false;
  // A JPEG stream begins with FF D8; anything else is refused before decoding.
  if (data[0] != 0xFF || data[1] != 0xD8) return false;
  QImage image;
  // The 64 MiB cap above keeps this int cast from overflowing.
  if (!image.loadFromData(data, static_cast<int>(size), "JPG")) return false;
  into->SetImage(image.convertToFormat(QImage::Format_RGB888));
  return true;
}

bool CameraRgb24ToBitmap(const uint8_t* data, size_t size, int width, int height, int bytesPerLine, TBitmap* into) {
  if (!data || !into || width <= 0 || height <= 0 || width > 16384 || height > 16384) return false;
  const int64_t rowBytes = int64_t(width) * 3;
  // With width 640, rowBytes is 1920; a stride below that is refused, while a larger stride is
  // allowed and its padding is skipped by the per-row copy.
  if (bytesPerLine < rowBytes || int64_t(bytesPerLine) * (height - 1) + rowBytes > int64_t(size)) return false;
  QImage image(width, height, QImage::Format_RGB888);
  if (image.isNull()) return false;
  for (int y = 0; y < height; ++y)
    std::memcpy(image.scanLine(y), data + int64_t(bytesPerLine) * y, static_cast<size_t>(rowBytes));
  into->SetImage(image);
  return true;
}

namespace {

// The conversion library asks its device what it is; a frame built in
// memory has none, so it is told of a plain capture device and nothing
// else.
int NoDeviceIoctl(void*, int, unsigned long request, void* arg) {
  if (request == VIDIOC_QUERYCAP) {
    auto* cap = static_cast<v4l2_capability*>(arg);
    *cap = v4l2_capability{};
    std::memcpy(cap->driver, "frames", 7);
    std::memcpy(cap->card, "frames", 7);
    cap->capabilities = cap->device_caps = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    return 0;
  }
  errno = EINVAL;
  return -1;
}

}  // namespace

bool CameraConvertFrame(uint32_t pixelFormat, int width, int height, int bytesPerLine, const uint8_t* data,
                        size_t size, TBitmap* into) {
  // The 256 MiB cap keeps size within int for v4lconvert_convert. The stride-times-height test
  // only sets a lower bound, and a stride of 0, as compressed formats may report, passes it.
  if (!data || !into || width <= 0 || height <= 0 || width > 16384 || height > 16384 || bytesPerLine < 0 ||
      size > (size_t(256) << 20) || int64_t(bytesPerLine) * height > int64_t(size))
    return false;
  // Built once and shared. Only ioctl is set, so the converter's other device operations stay
  // null.
  static const libv4l_dev_ops ops = [] {
    libv4l_dev_ops o{};
    o.ioctl = NoDeviceIoctl;
    return o;
  }();
  // A new converter is made for every frame and is destroyed below on every path that follows.
  v4lconvert_data* converter = v4lconvert_create_with_dev_ops(-1, nullptr, &ops);
  if (!converter) return false;
  v4l2_format source{}, target{};
  source.type = target.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
  source.fmt.pix.width = target.fmt.pix.width = static_cast<uint32_t>(width);
  source.fmt.pix.height = target.fmt.pix.height = static_cast<uint32_t>(height);
  source.fmt.pix.pixelformat = pixelFormat;
  source.fmt.pix.field = target.fmt.pix.field = V4L2_FIELD_NONE;
  source.fmt.pix.bytesperline = static_cast<uint32_t>(bytesPerLine);
  source.fmt.pix.sizeimage = static_cast<uint32_t>(size);
  target.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
  target.fmt.pix.bytesperline = static_cast<uint32_t>(width) * 3;
  target.fmt.pix.sizeimage = target.fmt.pix.bytesperline * static_cast<uint32_t>(height);
  std::vector<uint8_t> rgb(target.fmt.pix.sizeimage);
  const int made = v4lconvert_convert(converter, &source, &target, const_cast<uint8_t*>(data),
                                      static_cast<int>(size), rgb.data(), static_cast<int>(rgb.size()));
  v4lconvert_destroy(converter);
  // Any result short of a full RGB24 frame counts as failure, including a negative error.
  if (made != static_cast<int>(rgb.size())) return false;
  return CameraRgb24ToBitmap(rgb.data(), rgb.size(), width, height, width * 3, into);
}
