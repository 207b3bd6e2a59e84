// JPEG pictures in a PDF file as their own bytes. The PDF painter would
// decode and compress every picture again; a JPEG printed as it is is drawn
// as a small numbered stand-in instead, and once the file is written each
// stand-in's image object is replaced by the JPEG's bytes (DCTDecode), the
// cross-reference table following the new offsets.
#pragma once

#include <QImage>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The stand-in of JPEG number `number`: a tiny picture carrying a mark and
// the number in its pixels, to be drawn losslessly.
QImage JpegStandIn(uint32_t number);

struct TPdfJpeg {
  const std::string* Bytes;  // the JPEG file's bytes
  int Width, Height, Components;
};

// Replaces the image object of every stand-in in the PDF file with JPEG
// `jpegs[number]`, writing the result over the file or, when `into` is
// given, as that file. False, with the files left as they were, when the
// file is not laid out as expected or a stand-in has no JPEG.
bool PutJpegsIntoPdf(const std::string& file, const std::vector<TPdfJpeg>& jpegs, const std::string& into = {});

// The same for `count` JPEGs fetched one at a time as their stand-ins come
// up: `jpegOf(number, bytes)` puts JPEG `number`'s bytes into `bytes` and
// answers the rest of it. A long document's JPEGs need not all be in
// memory at once.
using TPdfJpegSource = std::function<TPdfJpeg(size_t number, std::string& bytes)>;
bool PutJpegsIntoPdf(const std::string& file, size_t count, const TPdfJpegSource& jpegOf,
                     const std::string& into = {});
