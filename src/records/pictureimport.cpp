// The picture type table, the field writer and the folder listing of the
// picture import.
#include "records/pictureimport.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "designer/mainshared.h"
#include "imaging/view/fieldimage.h"
#include "imaging/view/pix.h"
#include "platform/runtime/classes.h"
#include "platform/db/db.h"
#include "platform/runtime/sysutils.h"

// Lookup is by exact match on the lower-cased extension with its dot, so ".jpeg" and ".tiff" need
// entries of their own beside ".jpg" and ".tif" and give the same codes.
const std::vector<TPictureType> PictureTypeTable = {
    {".tif", ieftTIFF}, {".gif", ieftGIF}, {".jpg", ieftJPEG}, {".pcx", ieftPCX},   {".bmp", ieftBMP},
    {".ico", ieftICO},  {".cur", ieftCUR}, {".png", ieftPNG},  {".wmf", ieftWMF},   {".emf", ieftEMF},
    {".tga", ieftTGA},  {".pxm", ieftPXM}, {".jp2", ieftJP2},  {".j2k", ieftJ2K},   {".jpeg", ieftJPEG},
    {".tiff", ieftTIFF},
};

TIEFileType PictureTypeOfFile(const std::string& fileName) {
  // The extension is lower-cased before the table is searched, so "Photo.JPG" gives ".jpg" and
  // then ieftJPEG.
  const std::string extension = LowerCase(ExtractFileExt(fileName));
  for (const TPictureType& type : PictureTypeTable)
    if (extension == type.Extension) return type.Code;
  return ieftUnknown;
}

// Icons, cursors and metafiles are written as PNG; every other code is written as it came.
TIEFileType StoredPictureType(TIEFileType code) {
  switch (code) {
    case ieftICO:
    case ieftCUR:
    case ieftWMF:
    case ieftEMF: return ieftPNG;
    default: return code;
  }
}

void StorePictureStream(TPix* pix, TIEFileType code, TField* field, TMemoryStream* stream) {
  // Both checks raise before the stream is touched, so a wrong field or an empty picture leaves
  // the field as it was.
  auto* blob = dynamic_cast<TBlobField*>(field);
  if (blob == nullptr) throw Exception("图片字段不是二进制字段");
  if (pix->GetIsEmpty()) throw Exception("没有可存入的图片");
  stream->Clear();
  pix->SaveToStream(stream, StoredPictureType(code));
  // An aborted or empty save never reaches the field: the stream is cleared and the call raises
  // instead.
  if (pix->GetAborting() || stream->GetSize() == 0) {
    stream->Clear();
    throw Exception("无法保存图像文件");
  }
  // The field is loaded only from a non-empty stream, and the stream is emptied afterwards so it
  // can be used for the next picture.
  blob->LoadFromStream(stream);
  stream->Clear();
}

bool LoadPictureFile(TPix* pix, const std::string& fileName) {
  return LoadPictureFileChecked(pix, fileName) != plUnread;
}

TPictureLoad LoadPictureFileChecked(TPix* pix, const std::string& fileName) {
  const TIEFileType named = PictureTypeOfFile(fileName);
  // The extension gates the load, so a file whose extension is not in the table is never opened.
  if (named == ieftUnknown) return plUnread;
  // The content decides the reader, as the imaging library recognises
  // pictures (a PNG named .jpg reads as PNG); content it does not
  // recognise is read as its name says.
  const TIEFileType content = FindFileFormat(fileName, false);
  // For example, a PNG named "a.jpg" is found to be ieftPNG and read as PNG; if the content is not
  // recognised, the type from the extension is used.
  const TIEFileType code = content != ieftUnknown ? content : named;
  // Only the JPEG reader counts warnings: a count left by an earlier
  // picture would mark another kind as damaged.
  pix->GetIOParams()->JPEG_WarningCount = 0;
  try {
    pix->LoadFromFileFormat(fileName, code);
  } catch (const std::exception&) {
    // Decoder exceptions are turned into plUnread, so a caller running a batch goes on to the next
    // file.
    return plUnread;
  }
  if (pix->GetAborting() || pix->GetIsEmpty()) return plUnread;
  // The JPEG decoder finishes a cut-off or damaged file with warnings.
  return pix->GetIOParams()->JPEG_WarningCount > 0 ? plDamaged : plWhole;
}

bool LoadFieldPicture(TPix* pix, TField* field) {
  auto* blob = dynamic_cast<TBlobField*>(field);
  // A non-BLOB field or an empty one returns false without decoding anything.
  if (blob == nullptr || blob->BlobSize() == 0) return false;
  TMemoryStream stream;
  blob->SaveToStream(&stream);
  stream.SetPosition(0);
  // The position is rewound after writing and again after detection, so the format check and the
  // load each start at the first byte.
  TDataFieldImageFormat format = IEFieldImageFormat(FindStreamFormat(&stream), true);
  stream.SetPosition(0);
  if (format == ifUnknown && IESkipGraphicFieldHeader(&stream)) format = ifBitmap;
  try {
    return IELoadFieldImage(pix->GetPixIO(), &stream, format) && !pix->GetIsEmpty();
  } catch (const std::exception&) {
    return false;
  }
}

std::vector<std::string> PictureFolderListing(const std::string& folder) {
  namespace fs = std::filesystem;
  struct Entry {
    fs::file_time_type time;
    std::string name;
  };
  std::vector<Entry> entries;
  std::error_code ec;
  // If the folder cannot be opened or the walk fails, the loop stops and only the files already
  // gathered are kept; a failing entry is skipped on its own.
  for (fs::directory_iterator it(NativePath(folder), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entryError;
    if (!it->is_regular_file(entryError) || entryError) continue;
    const fs::file_time_type time = it->last_write_time(entryError);
    if (entryError) continue;
    entries.push_back({time, it->path().string()});
  }
  // Files are ordered by time, then by name: two files with equal times, "b.jpg" and "a.jpg", come
  // out with "a.jpg" first.
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return std::tie(a.time, a.name) < std::tie(b.time, b.name); });
  std::vector<std::string> files;
  files.reserve(entries.size());
  for (Entry& entry : entries) files.push_back(std::move(entry.name));
  return files;
}

// For example, " Li Ming" becomes "liming".
std::string PictureNameKey(const std::string& text) { return LowerCase(RemoveBlanks(text)); }

const char* const kPictureOpenFilter =
    "All graphics|*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.pcx;*.png;*.bmp;*.wmf;*.emf;*.ico;*.cur;*.avi|"
    "JPEG files (*.jpg;*.jpeg)|*.jpg;*.jpeg|GIF files (*.gif)|*.gif|TIFF files (*.tif;*.tiff)|*.tif;*.tiff|"
    "PCX files (*.pcx)|*.pcx|PNG files (*.png)|*.png|BMP files (*.bmp)|*.bmp|WMF files (*.wmf)|*.wmf|"
    "EMF files (*.emf)|*.emf|ICO files (*.ico)|*.ico|CUR files (*.cur)|*.cur|AVI files (*.avi)|*.avi";
