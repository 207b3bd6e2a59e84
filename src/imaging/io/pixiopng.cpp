// TPixIO: the PNG operations.
#include "imaging/core/iebitmap.h"
#include "imaging/core/iemask.h"
#include "imaging/core/ievalues.h"
#include "imaging/io/pixio.h"
#include "imaging/io/pngfilt.h"

namespace {
constexpr bool kWithAlpha = true;
constexpr bool kStreamSetsViewDPI = true;
}  // namespace

// Without a view, a caller's bitmap or a mask held before, the mask a read
// makes is freed right after it: the reader is spared making it.
void TPixIO::ReadPNGForLoad(TStream* stream, TProgressRec& progress, TIEMask*& mask) {
  if (AttachedPix || !OwnIEBitmap || mask)
    ReadPNGStream(stream, IEBitmap, *IOParams, progress, false, mask, false);
  else
    ReadPNGStreamDroppingAlpha(stream, IEBitmap, *IOParams, progress);
}

void TPixIO::LoadFromFilePNG(const std::string& name) {
  LoadFileWith(name, {ieftPNG, kWithAlpha, kStreamSetsViewDPI},
               [this](TStream* s, TProgressRec& p, TIEMask*& m) {
                 IOParams->PNG_Background = TColor2TRGB(GetReBackground());
                 ReadPNGForLoad(s, p, m);
                 SetReBackground(TRGB2TColor(IOParams->PNG_Background));
               });
}

void TPixIO::LoadFromStreamPNG(TStream* stream) {
  LoadStreamWith(stream, {ieftPNG, kWithAlpha, kStreamSetsViewDPI},
                 [this](TStream* s, TProgressRec& p, TIEMask*& m) {
                   ReadPNGForLoad(s, p, m);
                   SetReBackground(TRGB2TColor(IOParams->PNG_Background));
                 });
}

// A caller's bitmap carries its transparency itself; otherwise the mask
// exchanged with the view (or held here) is the alpha channel.
void TPixIO::WritePNGWithAlpha(TStream* stream, TProgressRec& progress) {
  if (!OwnIEBitmap && IEBitmap->GetHasAlphaChannel()) {
    TIEMask alpha;
    IEBitmap->GetAlphaChannel()->CopyToTIEMask(&alpha);
    return WritePNGStream(stream, IEBitmap, *IOParams, progress, &alpha);
  }
  WritePNGStream(stream, IEBitmap, *IOParams, progress, GetAlphaChannel());
}

void TPixIO::SaveToFilePNG(const std::string& name) {
  SaveFileWith(name, [&](TStream* s, TProgressRec& p) { WritePNGWithAlpha(s, p); });
}

void TPixIO::SaveToStreamPNG(TStream* stream) {
  SaveStreamWith(stream, [&](TStream* s, TProgressRec& p) { WritePNGWithAlpha(s, p); });
}
