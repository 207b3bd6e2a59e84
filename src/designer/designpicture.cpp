#include "designer/designpicture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

#include "imaging/core/iebitmap.h"
#include "imaging/io/ieformats.h"
#include "imaging/io/ioparams.h"
#include "imaging/io/pixio.h"
#include "imaging/proc/ieresample.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture.h"
#include "platform/runtime/sysutils.h"
#include "records/lzwcoders.h"

void SavePngPicture(TBitmap* bitmap, const std::string& path) {
  TBitmap copy;
  copy.Assign(bitmap);
  copy.SetPixelFormat(pf24bit);
  TPixIO io(nullptr);
  io.SetAttachedBitmap(&copy);
  io.SaveToFilePNG(path);
  if (io.Aborting) throw EInvalidGraphic("无法写入PNG图片" + path);
}

namespace {

// A two-colour picture in the colours its file gives them (the library
// keeps 1-bit pictures as black and white, their colours aside).
void ColourTwoColours(TIEBitmap* pixels, const TRGB* colours) {
  TIEBitmap coloured;
  coloured.Allocate(pixels->Width, pixels->Height, ie24RGB);
  std::vector<uint8_t> row(size_t(pixels->Width) * 3);
  for (int y = 0; y < pixels->Height; ++y) {
    const uint8_t* bits = pixels->GetScanLine(y);
    for (int x = 0; x < pixels->Width; ++x) {
      const TRGB c = colours[(bits[x >> 3] >> (7 - (x & 7))) & 1];
      row[3 * size_t(x)] = c.b;
      row[3 * size_t(x) + 1] = c.g;
      row[3 * size_t(x) + 2] = c.r;
    }
    std::copy(row.begin(), row.end(), coloured.GetScanLine(y));
  }
  pixels->Assign(&coloured);
}

// The picture in the file by the format its bytes are, read by the imaging
// library's own codec. A JPEG larger than `fit` is decoded at the smallest
// reduction that still covers it.
void ReadByContent(TBitmap* read, const std::string& path, TIEFileType format, TSize fit) {
  InstallLZWCoders();  // GIF pictures read also before any form installed them
  TIEBitmap pixels;
  TPixIO io(nullptr);
  io.SetAttachedIEBitmap(&pixels);
  if (fit.cx > 0 && fit.cy > 0) {
    io.IOParams->JPEG_Scale = ioJPEG_AUTOCALC;
    io.IOParams->Width = fit.cx;
    io.IOParams->Height = fit.cy;
  }
  io.LoadFromFileFormat(path, format);
  if (io.Aborting || pixels.Width <= 0 || pixels.Height <= 0)
    throw EInvalidGraphic("文件是" + IEFileFormatGetInfo(format)->FullName + "图片，但内容不完整或已损坏");
  if (pixels.PixelFormat == ie1g && io.IOParams->ColorMapCount >= 2)
    ColourTwoColours(&pixels, io.IOParams->ColorMap);
  else if (pixels.PixelFormat != ie24RGB)
    pixels.ConvertToPixelFormat(ie24RGB);
  pixels.CopyToTBitmap(read);
}

// Every form a file holds (1, 4 and 8 bits with their palette, grey, 16
// bits) as colours, so each item and every copy of it shows and prints the
// same pixels.
void ToColours(TBitmap* read) {
  const TPixelFormat format = read->GetPixelFormat();
  if (format != pf24bit && format != pf32bit) read->SetPixelFormat(pf24bit);
}

// A picture far larger than `fit` scaled down once to cover it, so that
// nothing after the read works on more pixels than the card shows.
void ScaleDownToCover(TBitmap* read, TSize fit) {
  if (fit.cx <= 0 || fit.cy <= 0) return;
  const int w = read->GetWidth(), h = read->GetHeight();
  if (w <= 2 * fit.cx || h <= 2 * fit.cy) return;
  const double scale = std::max(double(fit.cx) / w, double(fit.cy) / h);
  TBitmap source;
  source.Assign(read);
  source.SetPixelFormat(pf24bit);
  TBitmap scaled;
  scaled.SetPixelFormat(pf24bit);
  scaled.SetSize(std::max(1, int(std::lround(w * scale))), std::max(1, int(std::lround(h * scale))));
  _ResampleLinear(&source, &scaled);
  read->Assign(&scaled);
}

}  // namespace

// A bitmap file shorter than its header says is cut: its codec would show
// the rows that are there and leave the rest black.
bool BitmapCut(const std::string& head, std::streamoff size) {
  if (head.size() < 6) return false;
  const uint32_t stated = uint32_t(uint8_t(head[2])) | uint32_t(uint8_t(head[3])) << 8 |
                          uint32_t(uint8_t(head[4])) << 16 | uint32_t(uint8_t(head[5])) << 24;
  return stated > uint64_t(size);
}

void ReadPictureFile(TBitmap* bitmap, const std::string& path, TSize fit) {
  char head[6] = {};
  std::streamoff size = 0;
  {
    std::ifstream file(NativePath(path), std::ios::binary | std::ios::ate);
    if (!file) throw EInvalidGraphic("无法打开这个文件");
    size = file.tellg();
    file.seekg(0);
    file.read(head, sizeof head);
    if (file.gcount() == 0) throw EInvalidGraphic("文件是空的（0字节）");
  }
  TBitmap read;
  const TIEFileType format = FindFileFormat(path, false);
  if (format == ieftBMP && BitmapCut(std::string(head, sizeof head), size))
    throw EInvalidGraphic("位图文件不完整：比它的文件头所说的短");
  if (format != ieftUnknown && format != ieftWMF && format != ieftEMF) {
    ReadByContent(&read, path, format, fit);
  } else {
    // Metafiles carry no mark every one of them starts with: known by name.
    const std::string ext = UpperCase(ExtractFileExt(path));
    if (format == ieftUnknown && ext != ".WMF" && ext != ".EMF") throw EInvalidGraphic("文件内容不是能读取的图片");
    TMetafile metafile;
    metafile.LoadFromFile(path);
    read.SetSize(metafile.GetWidth(), metafile.GetHeight());
    read.GetCanvas()->Draw(0, 0, &metafile);
  }
  if (read.GetEmpty()) throw EInvalidGraphic("图片中没有像素");
  ToColours(&read);
  ScaleDownToCover(&read, fit);
  bitmap->Assign(&read);
}

void LoadDesignPicture(TPicture* picture, const std::string& path) {
  TBitmap bitmap;
  ReadPictureFile(&bitmap, path);
  picture->Assign(&bitmap);
}

std::string PictureRefusedText(const std::string& path, const std::exception& why) {
  const std::string reason = why.what();
  return "无法装入图像文件\n" + path + (reason.empty() ? std::string() : "：" + reason);
}

void PictureToBitmap(TPicture* picture, TBitmap* bitmap) {
  TGraphic* graphic = picture->GetGraphic();
  if (auto* source = dynamic_cast<TBitmap*>(graphic)) {
    bitmap->Assign(source);
  } else if (graphic == nullptr || graphic->GetEmpty()) {
    bitmap->Assign(nullptr);
  } else {
    bitmap->SetSize(graphic->GetWidth(), graphic->GetHeight());
    bitmap->GetCanvas()->Draw(0, 0, graphic);
  }
}
