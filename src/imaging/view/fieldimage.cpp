/*
 * Converts between field formats and the I/O component's file type codes through one table, and
 * routes loads and saves of a field image through the I/O component. Each load or save reports
 * success as the I/O's Aborting flag being clear after the call. The graphic-field header check
 * only looks at the stream and rewinds it when the header is absent.
 */
#include "imaging/view/fieldimage.h"

#include <array>

#include "imaging/io/pixio.h"
#include "platform/runtime/classes.h"

namespace {

// The order follows TDataFieldImageFormat from ifBitmap to ifPXM, so an index is a format: index 6
// is ifTGA and index 7 is ifPXM.
constexpr std::array<TIEFileType, 8> kFileTypes{ieftBMP, ieftJPEG, ieftGIF, ieftPCX,
                                               ieftTIFF, ieftPNG, ieftTGA, ieftPXM};

}  // namespace

TDataFieldImageFormat IEFieldImageFormat(TIEFileType code, bool withTgaPxm) {
  for (size_t i = 0; i < kFileTypes.size(); ++i) {
    if (kFileTypes[i] != code) continue;
    // The position where the code was found is the format itself, so a code missing from the table
    // falls through to ifUnknown.
    auto format = TDataFieldImageFormat(i);
    if ((format == ifTGA || format == ifPXM) && !withTgaPxm) return ifUnknown;
    return format;
  }
  return ifUnknown;
}

TIEFileType IEFieldImageFileType(TDataFieldImageFormat format) {
  // ifUnknown, and any value outside the table's eight entries, gives ieftUnknown instead of
  // indexing past the table.
  return format >= ifBitmap && format < ifUnknown ? kFileTypes[size_t(format)] : ieftUnknown;
}

bool IELoadFieldImage(TPixIO* io, TStream* stream, TDataFieldImageFormat format) {
  const TIEFileType code = IEFieldImageFileType(format);
  if (code == ieftUnknown) return false;
  io->LoadFromStreamFormat(stream, code);
  return !io->Aborting;
}

bool IESaveFieldImage(TPixIO* io, TStream* stream, TDataFieldImageFormat format) {
  const TIEFileType code = IEFieldImageFileType(format);
  if (code == ieftUnknown) return false;
  // Cleared first, so only a failure of this save makes it answer false.
  io->Aborting = false;
  io->SaveToStream(stream, code);
  return !io->Aborting;
}

bool IELoadFieldImageFile(TPixIO* io, const std::string& name, TDataFieldImageFormat format) {
  const TIEFileType code = IEFieldImageFileType(format);
  if (code == ieftUnknown) return false;
  io->LoadFromFileFormat(name, code);
  return !io->Aborting;
}

bool IESaveFieldImageFile(TPixIO* io, const std::string& name, TDataFieldImageFormat format) {
  io->Aborting = false;
  switch (format) {
    case ifBitmap: io->SaveToFileBMP(name); break;
    case ifJpeg: io->SaveToFileJpeg(name); break;
    case ifGif: io->SaveToFileGif(name); break;
    case ifPCX: io->SaveToFilePCX(name); break;
    case ifTIFF: io->SaveToFileTIFF(name); break;
    case ifPNG: io->SaveToFilePNG(name); break;
    case ifTGA: io->SaveToFileTGA(name); break;
    case ifPXM: io->SaveToFilePXM(name); break;
    case ifUnknown: return false;
  }
  return !io->Aborting;
}

bool IESkipGraphicFieldHeader(TStream* stream) {
  const int64_t start = stream->GetPosition();
  uint8_t head[8];
  // Bytes 1,0 and 0,1 are the count 1 and the type 0x0100 in little-endian order; all eight bytes
  // are consumed, so the size is skipped too. A short read or any other start rewinds the stream.
  if (stream->Read(head, 8) == 8 && head[0] == 1 && head[1] == 0 && head[2] == 0 && head[3] == 1) return true;
  stream->SetPosition(start);
  return false;
}
