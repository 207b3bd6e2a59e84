// TPixIO: the load and save templates every format goes through, the
// per-format operations, the parameter readers and the registry path.
#include <algorithm>

#include "imaging/core/iebitmap.h"
#include "platform/runtime/savestream.h"
#include "imaging/core/iemask.h"
#include "imaging/core/ieview.h"
#include "imaging/io/bmpfilt.h"
#include "imaging/io/iej2000.h"
#include "imaging/io/giffilter.h"
#include "imaging/io/ietgafil.h"
#include "imaging/io/ieexif.h"
#include "imaging/io/jpegfilt.h"
#include "imaging/io/pcxfilter.h"
#include "imaging/io/pixio.h"
#include "imaging/io/pngfilt.h"
#include "imaging/io/pixioregistry.h"
#include "imaging/io/pxmfilt.h"
#include "imaging/io/tiffilt.h"

namespace {

// Marker codes that ReadJpegMetadata and StoreJpegIPTC look up in JPEG_MarkerList; one index per
// code is used.
constexpr uint8_t kIPTCMarker = 0xED;  // APP13
constexpr uint8_t kEXIFMarker = 0xE1;  // APP1

// Runs body and fires the event once afterwards, also when body raises.
template <class Body>
void WithFinish(TPixIO& io, Body body) {
  // The exception is rethrown unchanged after the event, so callers still see the failure.
  try {
    body();
  } catch (...) {
    if (io.OnFinishWork) io.OnFinishWork(&io);
    throw;
  }
  if (io.OnFinishWork) io.OnFinishWork(&io);
}

}  // namespace

namespace {
// Fill the second value of the TLoadKind initialisers; the third value is true only for the JPEG
// loads.
constexpr bool kAlpha = true;
constexpr bool kNoAlpha = false;
}  // namespace

// Gives the codec a pointer to the Aborting member, so the codec and the component see the same
// flag; the record refers to this object and must not outlive it.
TProgressRec TPixIO::MakeProgress() {
  TProgressRec progress;
  progress.OnProgress = OnProgress;
  progress.Sender = this;
  progress.Aborting = &Aborting;
  return progress;
}

void TPixIO::FinishWork() {
  if (OnFinishWork) OnFinishWork(this);
}

// Must run before IEBitmap's size or format is read, which is why each load and save entry calls
// it first.
void TPixIO::Rewrap() {
  // The owner of the platform bitmap may have resized it since.
  if (Bitmap) IEBitmap->EncapsulateTBitmap(Bitmap);
}

void TPixIO::SetViewDPI() {
  if (AttachedPix) AttachedPix->SetDPI(IOParams->DPIX, IOParams->DPIY);
}

// Runs before each read so that a format without transparency leaves no earlier alpha behind. With
// a view, the view's channel is dropped and alphaMask_ forgotten; without one, an existing mask is
// resized to the picture and filled with 255, fully opaque.
void TPixIO::PrepareAlpha() {
  if (AttachedPix) {
    AttachedPix->RemoveAlphaChannel();
    alphaMask_ = nullptr;
    return;
  }
  if (alphaMask_) {
    alphaMask_->AllocateBits(IEBitmap->Width, IEBitmap->Height, 8);
    alphaMask_->Fill(255);
  }
  IEBitmap->RemoveAlphaChannel();
}

// Settles who owns the mask the reader filled. A picture the component does not own gets the mask
// copied into its alpha channel. A view receives the mask unless it already holds that same one.
// Without a view, only a mask that existed before the read is kept.
void TPixIO::CompleteAlpha(TIEMask* mask, bool maskExisted) {
  if (!OwnIEBitmap && mask) IEBitmap->GetAlphaChannel()->CopyFromTIEMask(mask);
  if (AttachedPix) {
    if (!mask) {
      AttachedPix->RemoveAlphaChannel();
    } else if (!AttachedPix->GetHasAlphaChannel() || AttachedPix->GetAlphaChannel() != mask) {
      AttachedPix->SetAlphaChannel(mask);  // the view owns it from here
    }
    alphaMask_ = mask;
    return;
  }
  // For example, GetAlphaChannel returned null, the reader allocated a mask, so maskExisted is
  // false: the mask is deleted and alphaMask_ becomes null.
  if (!maskExisted && mask) {
    // Made by this read for a picture that keeps no transparency.
    delete mask;
    mask = nullptr;
  }
  alphaMask_ = mask;
}

// The reader gets the mask pointer by reference and may replace it. CompleteAlpha runs on both the
// normal and the exception path so the mask's ownership is settled either way; FileName, FileType
// and DPI adjustment happen only after a successful read.
void TPixIO::RunLoad(TStream* stream, const std::string& fileName, const TLoadKind& kind,
                     const TCodecRead& read) {
  TProgressRec progress = MakeProgress();
  PrepareAlpha();
  // Without alpha the mask stays null and CompleteAlpha is skipped entirely.
  TIEMask* mask = kind.Alpha ? GetAlphaChannel() : nullptr;
  const bool maskExisted = mask != nullptr;
  try {
    read(stream, progress, mask);
  } catch (...) {
    if (kind.Alpha) CompleteAlpha(mask, maskExisted);
    throw;
  }
  if (kind.Alpha) CompleteAlpha(mask, maskExisted);
  if (AutoAdjustDPI) AdjustDPI();
  IOParams->FileName = fileName;
  IOParams->FileType = kind.FileType;
}

void TPixIO::LoadFileWith(const std::string& name, const TLoadKind& kind, const TCodecRead& read) {
  // When StartAsync takes the call, this returns at once; the lambda holds copies of name, kind
  // and read so it can run later.
  if (StartAsync(ieLoadSaveFile, [this, name, kind, read] { LoadFileWith(name, kind, read); })) return;
  Aborting = false;
  // With no picture the finish event still fires, so listeners always see the end of the call.
  if (!IEBitmap) return FinishWork();
  WithFinish(*this, [&] {
    Rewrap();
    // Clears the previous file's parameters so nothing from it survives a read that does not set
    // them.
    IOParams->ResetInfo();
    // The file is closed when the lambda exits, also when the read throws.
    TFileStream file(name, fmOpenRead | fmShareDenyWrite);
    RunLoad(&file, name, kind, read);
    SetViewDPI();
    Update();
  });
}

// Same path as LoadFileWith, except that FileName becomes empty, the view's DPI is set only when
// the kind's third value is true, and the stream is left wherever the reader stops.
void TPixIO::LoadStreamWith(TStream* stream, const TLoadKind& kind, const TCodecRead& read) {
  if (StartAsync(ieLoadSaveStream, [this, stream, kind, read] { LoadStreamWith(stream, kind, read); }))
    return;
  Aborting = false;
  if (!IEBitmap) return FinishWork();
  WithFinish(*this, [&] {
    Rewrap();
    IOParams->ResetInfo();
    RunLoad(stream, "", kind, read);
    if (kind.StreamSetsViewDPI) SetViewDPI();
    Update();
  });
}

// ienull is left as it is. For example, an 8-bit paletted picture is turned into 24-bit RGB and
// stays 24-bit after the save.
void TPixIO::PrepareSave() {
  Rewrap();
  // Writers take 24-bit or 1-bit pictures; the attached picture itself is
  // converted so that what is saved is what the caller sees afterwards.
  const TIEPixelFormat format = IEBitmap->PixelFormat;
  if (format != ie24RGB && format != ie1g && format != ienull)
    IEBitmap->ConvertToPixelFormat(ie24RGB);
}

void TPixIO::SaveFileWith(const std::string& name, const TCodecWrite& write) {
  if (StartAsync(ieLoadSaveFile, [this, name, write] { SaveFileWith(name, write); })) return;
  Aborting = false;
  if (!IEBitmap) return FinishWork();
  WithFinish(*this, [&] {
    PrepareSave();
    TProgressRec progress = MakeProgress();
    // An aborted or failed write leaves the file that was there.
    TSaveFileStream file(name);
    write(&file, progress);
    if (!Aborting) file.Commit();
  });
}

void TPixIO::SaveStreamWith(TStream* stream, const TCodecWrite& write) {
  if (StartAsync(ieLoadSaveStream, [this, stream, write] { SaveStreamWith(stream, write); })) return;
  Aborting = false;
  if (!IEBitmap) return FinishWork();
  WithFinish(*this, [&] {
    PrepareSave();
    TProgressRec progress = MakeProgress();
    // A stream has no commit step, so an aborted or failed write leaves its partial data in the
    // stream.
    write(stream, progress);
  });
}

// Registry path: formats added at run time with their own functions --------------

void TPixIO::LoadThroughRegistry(const std::string& fileName, TStream* stream,
                                 PIEFileFormatInfo entry) {
  // The async kind depends on whether a stream was given, so a worker knows which form it replays.
  if (StartAsync(stream ? ieLoadSaveStreamFormat : ieLoadSaveFileFormat,
                 [this, fileName, stream, entry] { LoadThroughRegistry(fileName, stream, entry); }))
    return;
  Aborting = false;
  if (!IEBitmap) return FinishWork();
  WithFinish(*this, [&] {
    Rewrap();
    // The file exists only when no stream was given; stream then points at it until the lambda
    // ends.
    std::unique_ptr<TFileStream> file;
    if (!stream) {
      file = std::make_unique<TFileStream>(fileName, fmOpenRead | fmShareDenyWrite);
      stream = file.get();
    }
    IOParams->FileName = fileName;
    IOParams->FileType = entry->FileType;
    TProgressRec progress = MakeProgress();
    // The last argument is false for a full read; ReadParamsOnly passes true to read parameters
    // only.
    entry->ReadFunction(stream, IEBitmap, *IOParams, progress, false);
    if (AutoAdjustDPI) AdjustDPI();
    SetViewDPI();
    Update();
  });
}

void TPixIO::SaveThroughRegistry(const std::string& fileName, TStream* stream,
                                 PIEFileFormatInfo entry) {
  // Copied, not referenced: a worker may run it after this call returned.
  const auto write = [this, fileName, entry](TStream* target, TProgressRec& progress) {
    // An empty name, as on the stream path, keeps the FileName already in the parameters.
    if (!fileName.empty()) IOParams->FileName = fileName;
    IOParams->FileType = entry->FileType;
    entry->WriteFunction(target, IEBitmap, *IOParams, progress);
  };
  if (stream)
    SaveStreamWith(stream, write);
  else
    SaveFileWith(fileName, write);
}

// BMP ----------------------------------------------------------------------------

void TPixIO::LoadFromFileBMP(const std::string& name) {
  LoadFileWith(name, {ieftBMP, kNoAlpha, false}, [&](TStream* s, TProgressRec& p, TIEMask*&) {
    BMPReadStream(s, IEBitmap, s->GetSize(), *IOParams, p, false);
  });
}

void TPixIO::LoadFromStreamBMP(TStream* stream) {
  LoadStreamWith(stream, {ieftBMP, kNoAlpha, false}, [&](TStream* s, TProgressRec& p, TIEMask*&) {
    BMPReadStream(s, IEBitmap, 0, *IOParams, p, false);
  });
}

void TPixIO::SaveToFileBMP(const std::string& name) {
  SaveFileWith(name, [&](TStream* s, TProgressRec& p) { BMPWriteStream(s, IEBitmap, *IOParams, p); });
}

void TPixIO::SaveToStreamBMP(TStream* stream) {
  SaveStreamWith(stream,
                 [&](TStream* s, TProgressRec& p) { BMPWriteStream(s, IEBitmap, *IOParams, p); });
}

// Icons and cursors ----------------------------------------------------------------

void TPixIO::LoadFromFileICO(const std::string& name) {
  // ICO and CUR loads ask for alpha, so the reader may fill or create a mask through m.
  LoadFileWith(name, {ieftICO, kAlpha, false}, [&](TStream* s, TProgressRec& p, TIEMask*& m) {
    ICOReadStream(s, IEBitmap, *IOParams, false, p, m, false);
  });
}

void TPixIO::LoadFromStreamICO(TStream* stream) {
  LoadStreamWith(stream, {ieftICO, kAlpha, false}, [&](TStream* s, TProgressRec& p, TIEMask*& m) {
    ICOReadStream(s, IEBitmap, *IOParams, false, p, m, false);
  });
}

void TPixIO::LoadFromFileCUR(const std::string& name) {
  LoadFileWith(name, {ieftCUR, kAlpha, false}, [&](TStream* s, TProgressRec& p, TIEMask*& m) {
    CURReadStream(s, IEBitmap, *IOParams, false, p, m, false);
  });
}

void TPixIO::LoadFromStreamCUR(TStream* stream) {
  LoadStreamWith(stream, {ieftCUR, kAlpha, false}, [&](TStream* s, TProgressRec& p, TIEMask*& m) {
    CURReadStream(s, IEBitmap, *IOParams, false, p, m, false);
  });
}

// JPEG -----------------------------------------------------------------------------

void TPixIO::ReadJpegMetadata() {
  // IPTC is loaded whenever its marker is present; the DPI is touched only when an EXIF block
  // exists and parses.
  TIEMarkerList* markers = IOParams->JPEG_MarkerList;
  const int iptc = markers->IndexOf(kIPTCMarker);
  if (iptc >= 0)
    IOParams->IPTC_InfoList->LoadFromStandardBuffer(markers->GetMarkerData(iptc),
                                                    markers->GetMarkerLength(iptc));
  const int exif = markers->IndexOf(kEXIFMarker);
  if (exif < 0 || !LoadEXIFFromStandardBuffer(markers->GetMarkerData(exif),
                                              markers->GetMarkerLength(exif), *IOParams))
    return;
  // A JFIF density of 1 x 1 says nothing; the camera's resolution holds.
  if (IOParams->DPIX == 1 && IOParams->DPIY == 1) {
    // EXIF unit 3 is centimetres; any other unit is taken as inches. For example, 118 per cm times
    // 2.54 gives 299.72, truncated to 299 DPI.
    const double f = IOParams->EXIF_ResolutionUnit == 3 ? 2.54 : 1;
    IOParams->DPIX = static_cast<int32_t>(IOParams->EXIF_XResolution * f);
    IOParams->DPIY = static_cast<int32_t>(IOParams->EXIF_YResolution * f);
  }
}

void TPixIO::StoreJpegIPTC() {
  TIEIPTCInfoList* iptc = IOParams->IPTC_InfoList;
  // An unmodified list leaves the markers as they were read, so the file keeps its original IPTC
  // block.
  if (!iptc->Modified) return;
  const std::vector<uint8_t> block = iptc->SaveToStandardBuffer();
  TIEMarkerList* markers = IOParams->JPEG_MarkerList;
  const int at = markers->IndexOf(kIPTCMarker);
  const auto length = static_cast<int32_t>(block.size());
  // An existing IPTC marker is replaced in place; otherwise one is appended.
  if (at >= 0)
    markers->SetMarker(at, kIPTCMarker, block.data(), length);
  else
    markers->AddMarker(kIPTCMarker, block.data(), length);
}

void TPixIO::LoadFromFileJpeg(const std::string& name) {
  LoadFileWith(name, {ieftJPEG, kNoAlpha, true}, [&](TStream* s, TProgressRec& p, TIEMask*&) {
    ReadJPegStream(s, IEBitmap, *IOParams, p, false);
    ReadJpegMetadata();
  });
}

void TPixIO::LoadFromStreamJpeg(TStream* stream) {
  LoadStreamWith(stream, {ieftJPEG, kNoAlpha, true}, [&](TStream* s, TProgressRec& p, TIEMask*&) {
    int32_t length = 0;
    const int64_t start = s->GetPosition();
    // The header is optional: without the magic, headed is false and the stream stays where the
    // JPEG reader ends.
    const bool headed = IEReadStreamHeader(s, IEJpegStreamMagic, length);
    ReadJPegStream(s, IEBitmap, *IOParams, p, false);
    ReadJpegMetadata();
    // Leave the stream after the announced picture so that the next one
    // can be read; never beyond the end.
    if (headed)
      s->SetPosition(std::min(start + int64_t{sizeof(TStreamJpegHeader)} + length, s->GetSize()));
  });
}

void TPixIO::SaveToFileJpeg(const std::string& name) {
  SaveFileWith(name, [&](TStream* s, TProgressRec& p) {
    StoreJpegIPTC();
    WriteJPegStream(s, IEBitmap, *IOParams, p);
  });
}

void TPixIO::SaveToStreamJpeg(TStream* stream) {
  SaveStreamWith(stream, [&](TStream* s, TProgressRec& p) {
    StoreJpegIPTC();
    // Without StreamHeaders the bare JPEG is written; otherwise IEBeginStreamHeader reserves the
    // header and returns its position for IEFinishStreamHeader.
    if (!StreamHeaders) return WriteJPegStream(s, IEBitmap, *IOParams, p);
    const int64_t start = IEBeginStreamHeader(s, Aborting);
    WriteJPegStream(s, IEBitmap, *IOParams, p);
    // After an aborted write the header stays zero, so no reader takes
    // the partial data for a picture.
    IEFinishStreamHeader(s, start, IEJpegStreamMagic, Aborting);
  });
}

// Parameters only --------------------------------------------------------------------

void TPixIO::ParamsFromFileFormat(const std::string& name, TIEFileType code) {
  // The type is set before the read; an exception or Aborting turns it into ieftUnknown. The
  // finish event fires in every case, and FileName is set only when no exception occurred.
  IOParams->FileType = code;
  try {
    IOParams->ResetInfo();
    Aborting = false;
    TFileStream file(name, fmOpenRead | fmShareDenyWrite);
    ReadParamsOnly(&file, code, file.GetSize());
    if (Aborting) IOParams->FileType = ieftUnknown;
    IOParams->FileName = name;
  } catch (...) {
    IOParams->FileType = ieftUnknown;
  }
  FinishWork();
}

void TPixIO::ParamsFromStreamFormat(TStream* stream, TIEFileType code) {
  IOParams->FileType = code;
  try {
    IOParams->ResetInfo();
    Aborting = false;
    ReadParamsOnly(stream, code, stream->GetSize());
    if (Aborting) IOParams->FileType = ieftUnknown;
  } catch (...) {
    IOParams->FileType = ieftUnknown;
  }
  FinishWork();
}

// If FindFileFormat throws, ParamsFromFileFormat never runs, so no finish event fires and only the
// file type is reset.
void TPixIO::ParamsFromFile(const std::string& name) {
  try {
    ParamsFromFileFormat(name, FindFileFormat(name, true));
  } catch (...) {
    IOParams->FileType = ieftUnknown;
  }
}

void TPixIO::ParamsFromStream(TStream* stream) {
  try {
    ParamsFromStreamFormat(stream, FindStreamFormat(stream));
  } catch (...) {
    IOParams->FileType = ieftUnknown;
  }
}

void TPixIO::ReadParamsOnly(TStream* stream, TIEFileType code, int64_t size) {
  // The record has no OnProgress or Sender, so reading parameters reports no progress, yet it can
  // still be aborted.
  TProgressRec progress;
  progress.Aborting = &Aborting;
  // The readers take a target they do not fill.
  TIEBitmap scratch;
  // Without a picture, a local bitmap stands in and is discarded on return.
  TIEBitmap* target = IEBitmap ? IEBitmap : &scratch;
  TIEMask* mask = nullptr;
  switch (code) {
    case ieftJPEG:
      ReadJPegStream(stream, target, *IOParams, progress, true);
      ReadJpegMetadata();
      return;
    case ieftBMP: return BMPReadStream(stream, target, size, *IOParams, progress, true);
    case ieftICO:
      ICOReadStream(stream, target, *IOParams, true, progress, mask, true);
      return;
    case ieftCUR:
      CURReadStream(stream, target, *IOParams, true, progress, mask, true);
      return;
    case ieftPCX: return ReadPcxStream(stream, target, *IOParams, size, progress, true);
    case ieftTGA: return ReadTGAStream(stream, target, *IOParams, progress, true, mask, true);
    case ieftPXM: return PXMReadStream(stream, target, *IOParams, progress, true);
    case ieftPNG: return ReadPNGStream(stream, target, *IOParams, progress, true, mask, false);
    case ieftJP2:
    case ieftJ2K: return J2KReadStream(stream, target, *IOParams, progress, true);
    case ieftGIF: {
      int32_t frames = 0;
      ReadGifStream(stream, target, frames, *IOParams, progress, true, mask, true);
      return;
    }
    case ieftTIFF: {
      int32_t pages = 0;
      TIFFReadStream(target, stream, pages, IOParams, progress, true, mask, true, true);
      return;
    }
    default: break;
  }
  // Codes without a case above go to the registry; a built-in code with no case here, or an entry
  // without a real reader, ends with Aborting set.
  PIEFileFormatInfo entry = IEFileFormatGetInfo(code);
  if (IEIsBuiltinFileType(code) || !IEHasRealReader(entry)) {
    Aborting = true;  // nothing here can read it
    return;
  }
  entry->ReadFunction(stream, target, *IOParams, progress, true);
}
