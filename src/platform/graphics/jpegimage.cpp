#include "platform/graphics/jpegimage.h"

#include <turbojpeg.h>

#include <cstring>
#include <memory>

#include "platform/graphics/canvas.h"
#include "platform/graphics/jpegsize.h"

namespace {

// Pictures above this many pixels are refused rather than allocated.
constexpr int64_t kMaxPixels = int64_t(1) << 28;
// The framework's default settings for pictures it compresses.
constexpr int kDefaultQuality = 90;

struct TTurboHandle {
  explicit TTurboHandle(tjhandle h) : handle(h) {}
  ~TTurboHandle() {
    if (handle) tjDestroy(handle);
  }
  tjhandle handle;
};

// Whether the picture carries the APP14 marker of the print tools: their
// CMYK and YCCK samples are stored inverted (255 is no ink).
bool InvertedInks(const std::vector<uint8_t>& data) {
  size_t at = 2;
  while (at + 4 <= data.size() && data[at] == 0xFF) {
    const uint8_t marker = data[at + 1];
    if (marker == 0xDA || marker == 0xD9) break;
    const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
    if (marker == 0xEE && length >= 7 && at + 9 <= data.size() && std::memcmp(&data[at + 4], "Adobe", 5) == 0)
      return true;
    at += 2 + length;
  }
  return false;
}

// A four-ink picture (CMYK, or YCCK which the decoder turns into CMYK) as
// the colours it prints: each channel is what the ink and the black leave
// of white.
QImage DecodeInks(tjhandle tj, const std::vector<uint8_t>& data, int width, int height) {
  std::vector<uint8_t> inks(size_t(width) * size_t(height) * 4);
  if (tjDecompress2(tj, data.data(), data.size(), inks.data(), width, width * 4, height, TJPF_CMYK,
                    TJFLAG_LIMITSCANS) != 0 &&
      tjGetErrorCode(tj) == TJERR_FATAL)
    throw EInvalidGraphic(std::string("JPEG图像无效：") + tjGetErrorStr2(tj));
  QImage image(width, height, QImage::Format_BGR888);
  if (image.isNull()) throw EInvalidGraphic("内存不足，无法容纳JPEG图像");
  const bool inverted = InvertedInks(data);
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = inks.data() + size_t(y) * size_t(width) * 4;
    uint8_t* out = image.scanLine(y);
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
      // Stored as what is left of white when inverted, as ink otherwise.
      auto left = [inverted](uint8_t v) { return inverted ? int(v) : 255 - int(v); };
      const int k = left(in[3]);
      out[0] = uint8_t((left(in[2]) * k + 127) / 255);  // yellow leaves blue
      out[1] = uint8_t((left(in[1]) * k + 127) / 255);  // magenta leaves green
      out[2] = uint8_t((left(in[0]) * k + 127) / 255);  // cyan leaves red
    }
  }
  return image;
}

// Decodes JPEG bytes into a 24-bit image; raises EInvalidGraphic.
QImage Decode(const std::vector<uint8_t>& data) {
  TTurboHandle tj(tjInitDecompress());
  if (!tj.handle) throw EInvalidGraphic("JPEG decoder not available");
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (data.empty() ||
      tjDecompressHeader3(tj.handle, data.data(), data.size(), &width, &height, &subsampling, &colorspace) != 0)
    throw EInvalidGraphic("JPEG图像无效");
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPixels)
    throw EInvalidGraphic("JPEG图像过大");
  // A header announcing far more than its data could fill is damaged.
  if (!JpegDataCanFill(width, height, int64_t(data.size()))) throw EInvalidGraphic("JPEG图像无效");
  if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) return DecodeInks(tj.handle, data, width, height);
  QImage image(width, height, QImage::Format_BGR888);
  if (image.isNull()) throw EInvalidGraphic("内存不足，无法容纳JPEG图像");
  // The scan limit stops crafted progressive files that would run for ever.
  if (tjDecompress2(tj.handle, data.data(), data.size(), image.bits(), width, int(image.bytesPerLine()), height,
                    TJPF_BGR, TJFLAG_LIMITSCANS) != 0 &&
      tjGetErrorCode(tj.handle) == TJERR_FATAL)
    throw EInvalidGraphic(std::string("JPEG图像无效：") + tjGetErrorStr2(tj.handle));
  return image;
}

std::vector<uint8_t> Encode(const QImage& source) {
  QImage image = source.convertToFormat(QImage::Format_BGR888);
  TTurboHandle tj(tjInitCompress());
  if (!tj.handle) throw EInvalidGraphic("JPEG encoder not available");
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (tjCompress2(tj.handle, image.constBits(), image.width(), int(image.bytesPerLine()), image.height(), TJPF_BGR,
                  &out, &size, TJSAMP_420, kDefaultQuality, 0) != 0) {
    tjFree(out);
    throw EInvalidGraphic(std::string("无法压缩JPEG图像：") + tjGetErrorStr2(tj.handle));
  }
  std::vector<uint8_t> bytes(out, out + size);
  tjFree(out);
  return bytes;
}

}  // namespace

TJPEGImage::TJPEGImage() : bitmap_(new TBitmap) {}
TJPEGImage::~TJPEGImage() { delete bitmap_; }

int TJPEGImage::GetWidth() const { return bitmap_->GetWidth(); }
int TJPEGImage::GetHeight() const { return bitmap_->GetHeight(); }

void TJPEGImage::Changed() {
  if (OnChange) OnChange(this);
}

void TJPEGImage::LoadFromStream(TStream* stream) {
  int64_t size = stream->GetSize() - stream->GetPosition();
  if (size <= 0) throw EInvalidGraphic("JPEG图像无效");
  if (size > (int64_t(1) << 31)) throw EInvalidGraphic("JPEG图像过大");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  stream->ReadBuffer(bytes.data(), size);
  QImage image = Decode(bytes);
  data_ = std::move(bytes);
  bitmap_->SetImage(image);
  Changed();
}

void TJPEGImage::SaveToStream(TStream* stream) {
  if (!data_.empty()) stream->WriteBuffer(data_.data(), int64_t(data_.size()));
}

void TJPEGImage::Assign(TPersistent* source) {
  if (source == nullptr) {
    data_.clear();
    bitmap_->Assign(nullptr);
    Changed();
  } else if (auto* jpeg = dynamic_cast<TJPEGImage*>(source)) {
    if (jpeg == this) return;
    data_ = jpeg->data_;
    bitmap_->Assign(jpeg->bitmap_);
    Changed();
  } else if (auto* bitmap = dynamic_cast<TBitmap*>(source)) {
    if (bitmap->GetEmpty()) return Assign(nullptr);
    std::vector<uint8_t> bytes = Encode(bitmap->Image());
    // What is drawn from now on is what a reader of the bytes gets.
    QImage decoded = Decode(bytes);
    data_ = std::move(bytes);
    bitmap_->SetImage(decoded);
    Changed();
  } else {
    TGraphic::Assign(source);
  }
}

void TJPEGImage::AssignTo(TPersistent* dest) {
  if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
    bitmap->Assign(bitmap_);
    return;
  }
  TGraphic::AssignTo(dest);
}

void TJPEGImage::Draw(TCanvas* canvas, const TRect& rect) { canvas->StretchDraw(rect, bitmap_); }
