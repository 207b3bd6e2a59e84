// TPixProc's Fourier images: made from the picture or a stretched copy,
// and turned back into the picture.
#include "imaging/proc/ieresample.h"
#include "imaging/proc/pixproc.h"
#include "platform/graphics/graphics.h"

// Returns null when there is no 24-bit picture, when it has no pixels, or when the asked size
// works out to nothing. When both sizes are negative, the picture is transformed as it is; when
// only one is negative, it is taken from the other with the picture's proportions.
std::unique_ptr<TIEFtImage> TPixProc::FTCreateImage(TIEFtImageType ImageType, int NewWidth, int NewHeight) {
  TBitmap* picture = GetWorkingBitmap();
  if (!picture || picture->GetPixelFormat() != pf24bit) return nullptr;
  const int width = picture->GetWidth(), height = picture->GetHeight();
  if (width <= 0 || height <= 0) return nullptr;
  auto image = std::make_unique<TIEFtImage>();
  // Progress goes on to the component's own handler, with the component as sender.
  image->OnProgress = [this](TObject*, int per) {
    if (OnProgress) OnProgress(this, per);
  };
  if (NewWidth < 0 && NewHeight < 0) {
    image->BuildFT(picture, ImageType);
    return image;
  }
  // For a 400x200 picture with NewWidth -1 and NewHeight 100: 100 * 400 / 200 = 200. The int64_t
  // product keeps large sizes from overflowing int.
  if (NewWidth < 0) NewWidth = int(int64_t(NewHeight) * width / height);
  if (NewHeight < 0) NewHeight = int(int64_t(NewWidth) * height / width);
  // A copy stretched to nothing has nothing to transform.
  if (NewWidth <= 0 || NewHeight <= 0) return nullptr;
  TBitmap copy;
  copy.SetPixelFormat(pf24bit);
  copy.SetSize(NewWidth, NewHeight);
  _IEBmpStretch(picture, &copy);
  image->BuildFT(&copy, ImageType);
  return image;
}

void TPixProc::FTConvertFrom(const TIEFtImage& FtImage) {
  if (TBitmap* picture = GetWorkingBitmap()) {
    // Both conversions write into the working picture and then call Update.
    FtImage.BuildBitmap(picture);
    Update();
  }
}

void TPixProc::FTDisplayFrom(const TIEFtImage& FtImage) {
  if (TBitmap* picture = GetWorkingBitmap()) {
    FtImage.GetFTImage(picture);
    Update();
  }
}
