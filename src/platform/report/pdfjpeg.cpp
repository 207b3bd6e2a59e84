/*
 * Finds the small image objects that JpegStandIn pictures become in a written PDF, and rewrites
 * the file with each one replaced by a DCTDecode image object holding the JPEG's own bytes. A
 * picture is recognised by its dictionary (an 8 by 1 FlateDecode image) and by its inflated
 * pixels: the mark, eight hex digits of the JPEG's number, then the mark again. Every other object
 * is copied byte for byte through a QSaveFile. The new offsets are collected by object number so
 * that a fresh cross-reference table can follow. The file is committed only when each of the
 * `count` JPEGs was put in.
 */
#include "platform/report/pdfjpeg.h"

#include "platform/report/pdfxref.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>

namespace {

// Eight RGB pixels hold exactly the 24 bytes of mark, digits and mark.
constexpr int kStandInWidth = 8;
constexpr char kMark[] = "CWJPEG<>";  // 8 bytes before and after the number
// Bytes of a stand-in's pixels as the PDF keeps them (RGB).
constexpr int kStandInBytes = kStandInWidth * 3;
// An image object of a stand-in is short; anything longer is not one.
constexpr qint64 kMostStandInObject = 1024;

// Number 255 gives the mark, "000000FF" and the mark: 24 bytes, three to a pixel.
std::string StandInBytes(uint32_t number) {
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08X", number);
  return std::string(kMark, 8) + digits + std::string(kMark, 8);
}

// Number of the stand-in whose inflated pixels are `pixels`; -1 if none.
int64_t StandInNumber(const QByteArray& pixels) {
  // The pixels must be exactly 24 bytes, with the mark at bytes 0 to 7 and again at 16 to 23; any
  // other size or mark is an ordinary picture.
  if (pixels.size() != kStandInBytes || std::memcmp(pixels.constData(), kMark, 8) != 0 ||
      std::memcmp(pixels.constData() + 16, kMark, 8) != 0)
    return -1;
  uint32_t number = 0;
  const char* digits = pixels.constData() + 8;
  // A parse that stops before the eighth digit leaves `end` short of digits + 8 and gives -1.
  auto [end, error] = std::from_chars(digits, digits + 8, number, 16);
  return error == std::errc() && end == digits + 8 ? int64_t(number) : -1;
}

// The stand-in number an object holds; -1 when it is no stand-in.
int64_t StandInOfObject(const QByteArray& object) {
  // The cheap dictionary checks come first, so only 8 by 1 flate images are ever inflated.
  if (!object.contains("/Subtype /Image") || PdfDictNumber(object, "/Width") != kStandInWidth ||
      PdfDictNumber(object, "/Height") != 1 || !object.contains("/FlateDecode"))
    return -1;
  const std::optional<QByteArray> pixels = PdfStreamData(object);
  return pixels ? StandInNumber(*pixels) : -1;
}

QByteArray JpegObject(int number, const TPdfJpeg& jpeg) {
  QByteArray object = QByteArray::number(number) + " 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width " +
                      QByteArray::number(jpeg.Width) + "\n/Height " + QByteArray::number(jpeg.Height) +
                      "\n/BitsPerComponent 8\n/ColorSpace " +
                      (jpeg.Components == 1 ? "/DeviceGray" : "/DeviceRGB") + "\n/Filter /DCTDecode\n/Length " +
                      QByteArray::number(qsizetype(jpeg.Bytes->size())) + "\n>>\nstream\n";
  object.append(jpeg.Bytes->data(), qsizetype(jpeg.Bytes->size()));
  object.append("\nendstream\nendobj\n");
  return object;
}

}  // namespace

QImage JpegStandIn(uint32_t number) {
  const std::string bytes = StandInBytes(number);
  QImage image(kStandInWidth, 1, QImage::Format_RGB32);
  // Format_RGB32 keeps each pixel as one QRgb, so bytes 3i to 3i+2 become pixel i's red, green and
  // blue.
  auto* row = reinterpret_cast<QRgb*>(image.scanLine(0));
  for (int i = 0; i < kStandInWidth; ++i)
    row[i] = qRgb(uint8_t(bytes[size_t(3 * i)]), uint8_t(bytes[size_t(3 * i + 1)]), uint8_t(bytes[size_t(3 * i + 2)]));
  return image;
}

bool PutJpegsIntoPdf(const std::string& file, const std::vector<TPdfJpeg>& jpegs, const std::string& into) {
  return PutJpegsIntoPdf(
      file, jpegs.size(), [&jpegs](size_t number, std::string&) { return jpegs[number]; }, into);
}

bool PutJpegsIntoPdf(const std::string& file, size_t count, const TPdfJpegSource& jpegOf, const std::string& into) {
  QFile in(QString::fromStdString(file));
  if (!in.open(QIODevice::ReadOnly)) return false;
  TPdfXref xref;
  if (!ReadPdfXref(in, xref)) return false;

  QSaveFile out(QString::fromStdString(into.empty() ? file : into));
  if (!out.open(QIODevice::WriteOnly)) return false;
  // Indexed by object number; entries left at 0 are written as free by WritePdfXrefTable.
  std::vector<qint64> offsets(size_t(xref.size), 0);
  // What comes before the first object (the header) stays as it is.
  in.seek(0);
  out.write(in.read(xref.objects.begin()->first));
  std::vector<bool> replaced(count, false);
  std::string bytes;
  for (size_t i = 0; i < xref.objects.size(); ++i) {
    const int objectNumber = xref.objects[i].second;
    const auto [start, end] = PdfObjectPlace(xref, i);
    // Offsets point into the new file, which shifts once any earlier object has grown into a JPEG.
    offsets[size_t(objectNumber)] = out.pos();
    in.seek(start);
    // Only short objects are read whole and examined; longer ones are streamed across unexamined.
    if (end - start <= kMostStandInObject) {
      const QByteArray object = in.read(end - start);
      const int64_t number = StandInOfObject(object);
      if (number >= 0) {
        // A number at or past `count` has no JPEG to fetch, so the whole rewrite is abandoned and
        // QSaveFile discards it.
        if (size_t(number) >= count) return false;
        bytes.clear();
        TPdfJpeg jpeg = jpegOf(size_t(number), bytes);
        // A null Bytes means the source filled `bytes`; a source may instead point at a string of
        // its own.
        if (jpeg.Bytes == nullptr) jpeg.Bytes = &bytes;
        out.write(JpegObject(objectNumber, jpeg));
        replaced[size_t(number)] = true;
      } else {
        out.write(object);
      }
      continue;
    }
    if (!CopyPdfBytes(in, out, end - start)) return false;
  }
  // Where the new table begins, for startxref.
  const qint64 start = out.pos();
  if (!WritePdfXrefTable(out, offsets)) return false;
  out.write(xref.trailer);
  out.write("startxref\n" + QByteArray::number(start) + "\n%%EOF\n");
  // Every JPEG has its stand-in in the file, or the file is not what was
  // drawn.
  if (std::find(replaced.begin(), replaced.end(), false) != replaced.end()) {
    out.cancelWriting();
    return false;
  }
  return out.commit();
}
