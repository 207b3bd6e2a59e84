// Many small device-independent bitmaps in one memory-mapped file, one per
// 64 KB-aligned block, only a few counted as mapped at a time.
#include <algorithm>
#include <cstring>
#include <limits>

#include "imaging/core/iebitmap.h"
#include "imaging/core/iedrawdib.h"
#include "imaging/core/ievalues.h"
#include "imaging/core/ievirtual.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/graphics.h"

namespace {

// Every block size is rounded up to a multiple of this, and blocks are laid end to end from offset
// 0, so every block offset is a multiple of it too.
constexpr uint64_t kGranule = 65536;
// Each block starts with this header, bitmap info plus palette, and its pixel rows begin at this
// offset.
constexpr uint64_t kHeaderBytes = sizeof(TIEVirtualDIBHeader);

// Zeroing first leaves palette entry 0 black and entry 1 is set white, so 1-bit images get a
// black-and-white palette; 40 is the size of a BITMAPINFOHEADER, and a negative height marks rows
// stored top first.
void FillHeader(TIEVirtualDIBHeader& h, int32_t width, int32_t height, int32_t bitcount) {
  h = {};
  h.Header.biSize = 40;
  h.Header.biWidth = width;
  h.Header.biHeight = height;
  h.Header.biPlanes = 1;
  h.Header.biBitCount = uint16_t(bitcount);
  h.Palette[1] = RGBQUAD{255, 255, 255, 0};
}

int64_t RowLen(const BITMAPINFOHEADER& h) { return _BitmapRowLen(h.biWidth, h.biBitCount); }

// Row y (0 = top) of the picture in a block's bottom-up pixels.
uint8_t* BlockRow(uint8_t* view, const BITMAPINFOHEADER& h, int32_t y) {
  // Rows are stored bottom-up, so y counts back from the last row: with height 10, y = 0 lands at
  // the header plus 9 row lengths. The header's height must be positive.
  return view + kHeaderBytes + (int64_t(h.biHeight) - 1 - y) * RowLen(h);
}

// Any bit count other than 1 or 8 maps to 24-bit, the same way bit counts are read from platform
// bitmaps here.
TPixelFormat FormatFor(int32_t bitcount) {
  if (bitcount == 1) return pf1bit;
  if (bitcount == 8) return pf8bit;
  return pf24bit;
}

}  // namespace

// The first file of fileSize_ bytes is allocated and mapped at construction, so the list is usable
// at once.
TIEVirtualDIBList::TIEVirtualDIBList() : file_(std::make_unique<TIEMemoryMapped>()) { ReAllocateBits(); }

TIEVirtualDIBList::~TIEVirtualDIBList() { FreeBits(); }

// Blocks and mapping --------------------------------------------------------------

bool TIEVirtualDIBList::ReAllocateBits() {
  // Any reallocation empties the free list; after it, new blocks come only from usedEnd_ onward.
  free_.clear();
  bool ok;
  // Image views may point into whole_, so all are dropped before whole_ is unmapped and the file
  // resized; images keep their offsets and map again on next use.
  if (file_->IsAllocated()) {
    DiscardAll();
    file_->UnMap(whole_);
    ok = file_->ReAllocateFile(fileSize_);
  } else {
    // With no file yet, FreeBits also clears the image lists; on the call from the constructor
    // they are empty.
    FreeBits();
    ok = file_->AllocateFile("", fileSize_);
  }
  // The whole file in one view, made again only when the file grows:
  // unmapping a view stalls every core, and images come and go often.
  whole_ = file_->IsAllocated() ? static_cast<uint8_t*>(file_->Map(0, size_t(file_->Size()))) : nullptr;
  // The result reports only the file allocation: whole_ can still be null if the single map fails,
  // and MapImage then maps each image on its own.
  return ok;
}

// Images go from the back so no erase shifts the rest; fileSize_ is kept, so the next
// ReAllocateBits allocates the same size.
void TIEVirtualDIBList::FreeBits() {
  while (!images_.empty()) RemoveImageInfo(images_.size() - 1);
  mapped_.clear();
  free_.clear();
  handedOut_.clear();
  file_->DeAllocate();
  whole_ = nullptr;
  usedEnd_ = 0;
}

// mapped_ is kept in use order, least recently used at the front: an image already mapped only
// moves to the back, otherwise the oldest are discarded until one more fits under mappingLimit_.
// With whole_ present a view is just a pointer into it, so the limit then only counts images.
bool TIEVirtualDIBList::MapImage(PIEVirtualImageInfo image) {
  if (image->View) {
    // Most recently used goes last.
    mapped_.erase(std::find(mapped_.begin(), mapped_.end(), image));
    mapped_.push_back(image);
    return true;
  }
  while (mapped_.size() + 1 > mappingLimit_) DiscardOne();
  // A view of its own only when the whole file could not be mapped.
  image->View = whole_ ? whole_ + image->Offset
                       : static_cast<uint8_t*>(file_->Map(image->Offset, size_t(image->NeededSize)));
  // On a failed map the image stays unmapped and out of mapped_.
  if (!image->View) return false;
  mapped_.push_back(image);
  return true;
}

// A limit below 1 becomes 1, and lowering it discards the least recently used images at once.
void TIEVirtualDIBList::SetMappingLimit(int limit) {
  mappingLimit_ = size_t(std::max(limit, 1));
  while (mapped_.size() > mappingLimit_) DiscardOne();
}

void TIEVirtualDIBList::DiscardOne() {
  if (!mapped_.empty()) DiscardImage(mapped_.front());
}

// Only a view of its own is unmapped; a pointer into whole_ is just forgotten. Any image with a
// view is in mapped_, which the erase relies on.
void TIEVirtualDIBList::DiscardImage(PIEVirtualImageInfo image) {
  if (!image->View) return;
  if (!whole_) file_->UnMap(image->View);
  image->View = nullptr;
  mapped_.erase(std::find(mapped_.begin(), mapped_.end(), image));
}

void TIEVirtualDIBList::DiscardAll() {
  while (!mapped_.empty()) DiscardImage(mapped_.back());
}

// needed is the header plus all rows, rounded up to whole granules: 300000 bytes of rows with a
// header under 27680 bytes give a 327680-byte block, five granules. A freed block is tried first,
// else the block goes at usedEnd_, growing the file if needed. False means empty sizes, overflow
// or a failed resize, and then the image is left unchanged.
bool TIEVirtualDIBList::AllocImage(PIEVirtualImageInfo image, int32_t width, int32_t height, int32_t bitcount) {
  if (width <= 0 || height <= 0) return false;
  const int64_t rows = int64_t(height) * _BitmapRowLen(width, bitcount);
  const uint64_t needed = uint64_t(rows) + kHeaderBytes;
  const uint64_t block = (needed + kGranule - 1) / kGranule * kGranule;
  uint64_t offset = 0;
  bool fromFree = false;
  // First fit: the first freed block large enough is taken, and only the requested block size is
  // recorded for the image.
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    if (it->Size >= block) {
      offset = it->Offset;
      free_.erase(it);
      fromFree = true;
      break;
    }
  }
  if (!fromFree) {
    if (usedEnd_ > std::numeric_limits<uint64_t>::max() - block) return false;
    // growthStep_ only rises, to the last block's size plus this one: after a 65536-byte block, a
    // 131072-byte block with a smaller step sets it to 196608.
    if (growthStep_ < block) growthStep_ = lastBlockSize_ + block;
    lastBlockSize_ = block;
    offset = usedEnd_;
    // growthStep_ is at least block here, so the loop always ends: a full 1048576-byte file, a
    // 65536-byte block and a 131072-byte step give 1048576 + 1048576 = 2097152.
    if (usedEnd_ + block > fileSize_) {
      // One step may not reach far enough after blocks were freed. The
      // file at least doubles: every resize unmaps all images, so a file
      // grown a block at a time would unmap them at every add.
      while (usedEnd_ + block > fileSize_) fileSize_ += std::max(growthStep_, fileSize_);
      // Resizing discards every view and empties the free list.
      if (!ReAllocateBits()) return false;
    }
  }
  // The image is moving to another block, so its old view would point at the old pixels.
  if (image->View) DiscardImage(image);
  image->Offset = offset;
  image->NeededSize = needed;
  image->BlockSize = block;
  image->HandedOut = false;
  image->OriginalWidth = width;
  image->OriginalHeight = height;
  // Only an appended block moves the end of used space; a reused block already lies below it.
  if (!fromFree) usedEnd_ = offset + block;
  if (!MapImage(image)) return true;  // no header and no pixels, as a failed mapping leaves it
  TIEVirtualDIBHeader header;
  FillHeader(header, width, height, bitcount);
  // Only the header is written; the pixel bytes stay as the block already holds them.
  std::memcpy(image->View, &header, sizeof header);
  return true;
}

// Mapping also marks the image most recently used; null only when mapping fails.
const TIEVirtualDIBHeader* TIEVirtualDIBList::BlockHeader(PIEVirtualImageInfo image) {
  if (!MapImage(image)) return nullptr;
  return reinterpret_cast<const TIEVirtualDIBHeader*>(image->View);
}

TIEVirtualToReleaseBmp* TIEVirtualDIBList::HandedOutOf(PIEVirtualImageInfo image) {
  for (TIEVirtualToReleaseBmp& out : handedOut_)
    if (out.Image == image) return &out;
  return nullptr;
}

// The handed-out bitmap is deleted whatever its reference count, and the view is dropped while the
// image object still exists; the block is not returned to the free list here.
void TIEVirtualDIBList::RemoveImageInfo(size_t index) {
  PIEVirtualImageInfo image = images_[index].get();
  for (auto it = handedOut_.begin(); it != handedOut_.end(); ++it)
    if (it->Image == image) {
      delete it->Bitmap;
      handedOut_.erase(it);
      break;
    }
  DiscardImage(image);
  images_.erase(images_.begin() + std::ptrdiff_t(index));
}

// Adding and removing -------------------------------------------------------------

PIEVirtualImageInfo TIEVirtualDIBList::AddBlankImage(int32_t width, int32_t height, int32_t bitcount) {
  // images_ owns each image; the returned pointer stays valid until Delete or FreeBits removes it,
  // and a failed allocation frees the new image.
  auto image = std::make_unique<TIEVirtualImageInfo>();
  if (!AllocImage(image.get(), width, height, bitcount)) return nullptr;
  images_.push_back(std::move(image));
  return images_.back().get();
}

PIEVirtualImageInfo TIEVirtualDIBList::AddIEBitmap(TIEBaseBitmap* bitmap) {
  PIEVirtualImageInfo image = AddBlankImage(bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetBitCount());
  // An image whose mapping failed comes back with a block but no pixels copied.
  if (!image || !image->View) return image;
  const auto* h = reinterpret_cast<const TIEVirtualDIBHeader*>(image->View);
  const size_t rowLen = size_t(RowLen(h->Header));
  // Source row y, top first, goes to stored row height - 1 - y.
  for (int32_t y = bitmap->GetHeight() - 1; y >= 0; --y)
    std::memcpy(BlockRow(image->View, h->Header, y), bitmap->GetScanLine(y), rowLen);
  return image;
}

PIEVirtualImageInfo TIEVirtualDIBList::AddBitmap(TBitmap* bitmap) {
  TIEBitmap wrapper;
  wrapper.EncapsulateTBitmap(bitmap);
  return AddIEBitmap(&wrapper);
}

PIEVirtualImageInfo TIEVirtualDIBList::AddBitmapRect(TBitmap* bitmap, int32_t x, int32_t y, int32_t width,
                                                     int32_t height) {
  int32_t bits = 0;
  switch (bitmap->GetPixelFormat()) {
    case pf1bit: bits = 1; break;
    case pf8bit: bits = 8; break;
    default: bits = 24;
  }
  PIEVirtualImageInfo image = AddBlankImage(width, height, bits);
  if (!image || !image->View) return image;
  IEBitmapMapXCopy(image->View + kHeaderBytes, _BitmapRowLen(width, bits), bits, bitmap, 0, 0, x, y, width, height,
                   1);
  return image;
}

// Grows the file by count blocks of this image size in one reallocation, so the next count such
// adds need not each grow it; the reallocation result is not reported.
void TIEVirtualDIBList::PrepareSpaceFor(int32_t width, int32_t height, int32_t bitcount, int32_t count) {
  if (width <= 0 || height <= 0 || count <= 0) return;
  const uint64_t needed = uint64_t(int64_t(height) * _BitmapRowLen(width, bitcount)) + kHeaderBytes;
  const uint64_t block = (needed + kGranule - 1) / kGranule * kGranule;
  fileSize_ += block * uint64_t(count);
  ReAllocateBits();
}

void TIEVirtualDIBList::Delete(PIEVirtualImageInfo image) {
  const auto it = std::find_if(images_.begin(), images_.end(), [image](const auto& p) { return p.get() == image; });
  if (it == images_.end()) return;
  // The block goes back on the free list first; if this empties the list, ReAllocateBits clears
  // that entry again as usedEnd_ restarts at 0.
  free_.push_back({image->Offset, image->BlockSize});
  RemoveImageInfo(size_t(it - images_.begin()));
  if (images_.empty()) {
    // With no images left the file shrinks to growthStep_, the largest step reached.
    fileSize_ = growthStep_;
    usedEnd_ = 0;
    ReAllocateBits();
  }
}

// Reading --------------------------------------------------------------------------

int32_t TIEVirtualDIBList::GetImageWidth(PIEVirtualImageInfo image) {
  // A handed-out bitmap answers first, since edits to it reach the block only when written back; 0
  // means mapping failed.
  if (TIEVirtualToReleaseBmp* out = HandedOutOf(image)) return out->Bitmap->GetWidth();
  const TIEVirtualDIBHeader* h = BlockHeader(image);
  return h ? h->Header.biWidth : 0;
}

int32_t TIEVirtualDIBList::GetImageHeight(PIEVirtualImageInfo image) {
  if (TIEVirtualToReleaseBmp* out = HandedOutOf(image)) return out->Bitmap->GetHeight();
  const TIEVirtualDIBHeader* h = BlockHeader(image);
  return h ? h->Header.biHeight : 0;
}

int32_t TIEVirtualDIBList::GetImageBitCount(PIEVirtualImageInfo image) {
  if (TIEVirtualToReleaseBmp* out = HandedOutOf(image))
    return out->Bitmap->GetPixelFormat() == pf1bit ? 1 : out->Bitmap->GetPixelFormat() == pf8bit ? 8 : 24;
  const TIEVirtualDIBHeader* h = BlockHeader(image);
  return h ? h->Header.biBitCount : 0;
}

uint8_t* TIEVirtualDIBList::GetImageBits(PIEVirtualImageInfo image) {
  // For a handed-out bitmap this is its top row; for a block it is the bottom row, rows being
  // stored bottom-up.
  if (TIEVirtualToReleaseBmp* out = HandedOutOf(image)) return out->Bitmap->ScanLine(0);
  if (!MapImage(image)) return nullptr;
  return image->View + kHeaderBytes;
}

BITMAPINFOHEADER* TIEVirtualDIBList::GetImageInfoHeader(PIEVirtualImageInfo image) {
  // The header returned here lives in headerBuffer_, so the next such call overwrites it.
  if (TIEVirtualToReleaseBmp* out = HandedOutOf(image)) {
    // The platform bitmap keeps its rows top first.
    FillHeader(headerBuffer_, out->Bitmap->GetWidth(), -out->Bitmap->GetHeight(), GetImageBitCount(image));
    return &headerBuffer_.Header;
  }
  if (!MapImage(image)) return nullptr;
  // The header inside the mapped block is returned, so writing through it changes the stored
  // image.
  return reinterpret_cast<BITMAPINFOHEADER*>(image->View);
}

void TIEVirtualDIBList::CopyToIEBitmap(PIEVirtualImageInfo image, TIEBitmap* bitmap) {
  if (TIEVirtualToReleaseBmp* out = HandedOutOf(image)) return bitmap->CopyFromTBitmap(out->Bitmap);
  const TIEVirtualDIBHeader* h = BlockHeader(image);
  if (!h) return;
  const BITMAPINFOHEADER header = h->Header;
  // 1-bit blocks become ie1g and all others ie24RGB; rows are copied only for 1- and 24-bit
  // blocks.
  bitmap->Allocate(header.biWidth, header.biHeight, header.biBitCount == 1 ? ie1g : ie24RGB);
  if (header.biBitCount != 1 && header.biBitCount != 24) return;
  const size_t rowLen = size_t(RowLen(header));
  for (int32_t y = 0; y < header.biHeight; ++y)
    std::memcpy(bitmap->GetScanLine(y), BlockRow(image->View, header, y), rowLen);
}

// Reads the block even while a bitmap is handed out, and reshapes the target only on a size or
// format mismatch, changing the format while it is 1 by 1 pixel before setting the full size.
void TIEVirtualDIBList::DirectCopyToBitmap(PIEVirtualImageInfo image, TBitmap* bitmap) {
  const TIEVirtualDIBHeader* h = BlockHeader(image);
  if (!h) return;
  const BITMAPINFOHEADER header = h->Header;
  const TPixelFormat format = header.biBitCount == 1 ? pf1bit : pf24bit;
  if (bitmap->GetWidth() != header.biWidth || bitmap->GetHeight() != header.biHeight ||
      bitmap->GetPixelFormat() != format) {
    bitmap->SetSize(1, 1);
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(header.biWidth, header.biHeight);
  }
  if (header.biBitCount != 1 && header.biBitCount != 24) return;
  const size_t rowLen = size_t(RowLen(header));
  for (int32_t y = 0; y < header.biHeight; ++y)
    std::memcpy(bitmap->ScanLine(y), BlockRow(image->View, header, y), rowLen);
}

void TIEVirtualDIBList::CopyFromBitmap(PIEVirtualImageInfo image, TBitmap* bitmap) {
  const int32_t bits = bitmap->GetPixelFormat() == pf1bit ? 1 : bitmap->GetPixelFormat() == pf8bit ? 8 : 24;
  const TIEVirtualDIBHeader* h = BlockHeader(image);
  if (!h || h->Header.biWidth != bitmap->GetWidth() || h->Header.biHeight != bitmap->GetHeight() ||
      h->Header.biBitCount != bits) {
    // AllocImage overwrites the original size fields, so they are saved and restored and a block
    // refitted to an edited bitmap keeps its first dimensions.
    const int32_t originalWidth = image->OriginalWidth, originalHeight = image->OriginalHeight;
    if (!AllocImage(image, bitmap->GetWidth(), bitmap->GetHeight(), bits)) return;
    image->OriginalWidth = originalWidth;
    image->OriginalHeight = originalHeight;
    h = BlockHeader(image);
    if (!h) return;
  }
  // A handed-out bitmap stays out while it is written back.
  image->HandedOut = HandedOutOf(image) != nullptr;
  // bits comes from the format, so this fails only for a format that is none of 1, 8 or 24 bit,
  // leaving the block with just its header.
  if (bitmap->GetPixelFormat() != FormatFor(bits)) return;
  const BITMAPINFOHEADER header = h->Header;
  const size_t rowLen = size_t(RowLen(header));
  for (int32_t y = 0; y < header.biHeight; ++y)
    std::memcpy(BlockRow(image->View, header, y), bitmap->ScanLine(y), rowLen);
}

// Each image has at most one handed-out bitmap; later calls share it and raise its count. A new
// one is filled from the block and owned by this list until its last release or the image's
// removal.
TBitmap* TIEVirtualDIBList::GetBitmap(PIEVirtualImageInfo image) {
  if (TIEVirtualToReleaseBmp* out = HandedOutOf(image)) {
    ++out->RefCount;
    return out->Bitmap;
  }
  if (!MapImage(image)) return nullptr;
  auto* bitmap = new TBitmap();
  DirectCopyToBitmap(image, bitmap);
  handedOut_.push_back({image, bitmap, 1});
  image->HandedOut = true;
  return bitmap;
}

// Each call drops one reference, and a write-back happens on every call asking for it, even while
// others still hold the bitmap. At zero the bitmap is deleted, so callers' pointers to it are
// dangling; an unknown bitmap is ignored.
void TIEVirtualDIBList::ReleaseBitmap(TBitmap* bitmap, bool writeback) {
  const auto it = std::find_if(handedOut_.begin(), handedOut_.end(),
                               [bitmap](const TIEVirtualToReleaseBmp& out) { return out.Bitmap == bitmap; });
  if (it == handedOut_.end()) return;
  --it->RefCount;
  if (writeback) CopyFromBitmap(it->Image, bitmap);
  if (it->RefCount > 0) return;
  it->Image->HandedOut = false;
  handedOut_.erase(it);
  delete bitmap;
}

void TIEVirtualDIBList::ReleaseBitmapByImage(PIEVirtualImageInfo image, bool writeback) {
  if (TIEVirtualToReleaseBmp* out = HandedOutOf(image)) ReleaseBitmap(out->Bitmap, writeback);
}

void TIEVirtualDIBList::RenderTo(PIEVirtualImageInfo image, TCanvas* canvas, HDRAWDIB drawdib, int xDst, int yDst,
                                 int dxDst, int dyDst, int xSrc, int ySrc, int dxSrc, int dySrc) {
  // Drawing reads the block, so changes in a handed-out bitmap show only after write-back.
  if (!MapImage(image)) return;
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(image->View);
  IEDrawDibDraw(drawdib, canvas->GetHandle(), xDst, yDst, dxDst, dyDst, header, image->View + kHeaderBytes, xSrc,
                ySrc, dxSrc, dySrc, 0);
}
