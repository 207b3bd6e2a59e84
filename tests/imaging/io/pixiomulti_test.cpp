// Multi-page TIFF files through the front end's free routines.
#include <gtest/gtest.h>

#include "imaging/core/iebitmap.h"
#include "imaging/io/pixio.h"
#include "imaging/io/pixiomulti.h"
#include "platform/runtime/classes.h"
#include "support/streambytes.h"
#include "support/testenv.h"
#include "tifmaker.h"

namespace {

using cwtest::TTifMaker;

// Three identical pages go into one TIFF, which is counted once as a file on disk and once as a
// memory stream. Under TIFF tag numbering, tags 256 and 257 make each page one pixel wide and
// tall, and tag 258 gives it 8 bits.
TEST(PixIOMulti, CountsTheTiffPagesOfFilesAndStreams) {
  TTifMaker three;
  for (int i = 0; i < 3; ++i) three.Page().Long(256, {1}).Long(257, {1}).Short(258, {8}).Short(262, {1}).Strip({1});
  const cwtest::Bytes bytes = three.Build();
  cwtest::TempDir dir;
  const std::string path = dir.file("three.tif");
  {
    // The stream lives only in this block, so it is closed before EnumTIFFIm opens the same path.
    TFileStream file(path, fmCreate);
    file.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  }
  EXPECT_EQ(EnumTIFFIm(path), 3);
  TMemoryStream stream;
  cwtest::Fill(stream, bytes);
  EXPECT_EQ(EnumTIFFStream(&stream), 3);
  // A path that does not exist raises EFOpenError instead of returning a count.
  EXPECT_THROW(EnumTIFFIm(dir.file("missing.tif")), EFOpenError);
}

// The front end's page routines hand their arguments on in the right
// order: the page taken out, the page removed and where pages go in are
// told apart by each page's own gray value.
TEST(PixIOMulti, PageRoutinesTakeOutRemoveAndMergeTheNamedPages) {
  TTifMaker three;
  for (uint8_t v : {10, 20, 30}) three.Page().Long(256, {1}).Long(257, {1}).Short(258, {8}).Short(262, {1}).Strip({v});
  const cwtest::Bytes bytes = three.Build();
  cwtest::TempDir dir;
  const std::string path = dir.file("three.tif"), one = dir.file("one.tif"), merged = dir.file("merged.tif");
  {
    TFileStream file(path, fmCreate);
    file.WriteBuffer(bytes.data(), int64_t(bytes.size()));
  }
  // Loads page `page` of `name` into a fresh bitmap. It returns -1 if the load aborted, else the
  // red channel of pixel (0,0), which on these grey pages is the page's own value.
  auto grayOf = [](const std::string& name, int page) {
    TIEBitmap picture;
    TPixIO io(nullptr);
    io.SetAttachedIEBitmap(&picture);
    io.IOParams->TIFF_ImageIndex = page;
    io.LoadFromFileTIFF(name);
    return io.Aborting ? -1 : int(picture.GetPixels(0, 0).r);
  };

  // Page index 2 is the third page, so the one-page file must hold gray 30.
  EXPECT_EQ(ExtractTIFFImageFile(path, one, 2), 1);
  EXPECT_EQ(EnumTIFFIm(one), 1);
  EXPECT_EQ(grayOf(one, 0), 30);
  // Putting that single page in at index 1 gives pages 10, 30, 20, 30, so index 1 reads 30 and
  // index 2 reads 20.
  EXPECT_EQ(InsertTIFFImageFile(path, one, merged, 1), 4);
  EXPECT_EQ(grayOf(merged, 1), 30);
  EXPECT_EQ(grayOf(merged, 2), 20);
  // Removing page 0 leaves 30, 20, 30 in the file.
  EXPECT_EQ(DeleteTIFFIm(merged, 0), 4);
  EXPECT_EQ(EnumTIFFIm(merged), 3);
  EXPECT_EQ(grayOf(merged, 0), 30);

  TMemoryStream source, page, output;
  cwtest::Fill(source, bytes);
  EXPECT_EQ(ExtractTIFFImageStream(&source, &page, 0), 1);
  // Index 3 is just past the last of the three source pages, so the page is appended, making four.
  EXPECT_EQ(InsertTIFFImageStream(&source, &page, &output, 3), 4);
  // The count is taken from the start of the output stream.
  output.SetPosition(0);
  EXPECT_EQ(EnumTIFFStream(&output), 4);
  // Index 7 names no page of a three-page stream, and the call returns 0.
  EXPECT_EQ(ExtractTIFFImageStream(&source, &page, 7), 0);
}

}  // namespace
