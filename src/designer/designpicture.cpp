#include "designer/designpicture.h"

#include <fstream>
#include <memory>

#include "imaging/io/pixio.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/jpegimage.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/picture.h"
#include "platform/runtime/sysutils.h"

namespace {

// The graphic that reads files of this upper-cased extension, or none.
std::unique_ptr<TGraphic> GraphicFor(const std::string& extension) {
  if (extension == ".ICO") return std::make_unique<TIcon>();
  if (extension == ".WMF" || extension == ".EMF") return std::make_unique<TMetafile>();
  if (extension == ".JPG" || extension == ".JPEG") return std::make_unique<TJPEGImage>();
  return nullptr;
}

}  // namespace

void LoadPngPicture(TBitmap* bitmap, const std::string& path) {
  TBitmap read;
  TPixIO io(nullptr);
  io.SetAttachedBitmap(&read);
  io.LoadFromFilePNG(path);
  if (io.Aborting || read.GetEmpty()) throw EInvalidGraphic("无法读取PNG图片" + path);
  bitmap->Assign(&read);
}

void SavePngPicture(TBitmap* bitmap, const std::string& path) {
  TBitmap copy;
  copy.Assign(bitmap);
  copy.SetPixelFormat(pf24bit);
  TPixIO io(nullptr);
  io.SetAttachedBitmap(&copy);
  io.SaveToFilePNG(path);
  if (io.Aborting) throw EInvalidGraphic("无法写入PNG图片" + path);
}

void ReadPictureFile(TBitmap* bitmap, const std::string& path) {
  char head[8] = {};
  std::ifstream file(NativePath(path), std::ios::binary);
  if (!file) throw EInvalidGraphic("无法打开这个文件");
  file.read(head, sizeof head);
  const std::streamsize got = file.gcount();
  file.close();
  if (got == 0) throw EInvalidGraphic("文件是空的（0字节）");
  const std::string start(head, size_t(got));
  TBitmap read;
  if (start.rfind("\x89PNG\r\n\x1A\n", 0) == 0) {
    LoadPngPicture(&read, path);
  } else if (start.rfind("\xFF\xD8", 0) == 0) {
    TJPEGImage jpeg;
    jpeg.LoadFromFile(path);
    read.Assign(&jpeg);
  } else if (start.rfind("BM", 0) == 0) {
    read.LoadFromFile(path);
  } else {
    const std::string ext = UpperCase(ExtractFileExt(path));
    if (ext == ".BMP" || ext == ".JPG" || ext == ".JPEG" || ext == ".PNG")
      throw EInvalidGraphic("文件内容不是能读取的图片（BMP、JPEG或PNG）");
    // Icons, metafiles and the other kinds are known by their names.
    TPicture other;
    if (!LoadDesignPicture(&other, path)) other.LoadFromFile(path);
    PictureToBitmap(&other, &read);
  }
  if (read.GetEmpty()) throw EInvalidGraphic("图片中没有像素");
  bitmap->Assign(&read);
}

bool LoadDesignPicture(TPicture* picture, const std::string& path) {
  const std::string name = UpperCase(path);
  if (name.find(".BMP") != std::string::npos) {
    picture->LoadFromFile(path);
    return true;
  }
  if (ExtractFileExt(name) == ".PNG") {
    TBitmap bitmap;
    LoadPngPicture(&bitmap, path);
    picture->Assign(&bitmap);
    return true;
  }
  std::unique_ptr<TGraphic> graphic = GraphicFor(ExtractFileExt(name));
  if (!graphic) return false;
  graphic->LoadFromFile(path);
  TBitmap bitmap;
  bitmap.SetSize(graphic->GetWidth(), graphic->GetHeight());
  bitmap.GetCanvas()->Draw(0, 0, graphic.get());
  picture->Assign(&bitmap);
  return true;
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
