// Reading back a PDF file as the platform's PDF writer lays it out: one
// cross-reference table with one section from object 0, then the trailer;
// streams plain or compressed with Flate.
#pragma once

#include <QByteArray>
#include <QFile>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

struct TPdfXref {
  qint64 start = 0;                // where "xref" begins
  // (offset, object number) in the order of their offsets, one an offset:
  // a long document has a million objects, kept in 16 bytes each (the
  // table is read a piece at a time and sorted in place).
  std::vector<std::pair<qint64, int>> objects;
  int size = 0;                    // entries, the free one included
  QByteArray trailer;              // "trailer" up to "startxref"
};

// Reads the table the file's last "startxref" points at. False when it is
// not there or not laid out as above.
bool ReadPdfXref(QFile& in, TPdfXref& xref);

// The most a stream's data may inflate to: far above any object the
// platform's writer reads back (character maps, stand-in pictures).
inline constexpr qsizetype kMostPdfStreamBytes = 16 << 20;

// The data of the stream object `object` ("N 0 obj ... endobj"), inflated
// when it is compressed with Flate; nothing when it has no stream, another
// filter or predictor parameters, or its data does not inflate (whole and
// within kMostPdfStreamBytes).
std::optional<QByteArray> PdfStreamData(const QByteArray& object);

// The object number of the indirect reference "N 0 R" after `key` in
// `object`; nothing when `key` is not followed by one.
std::optional<int> PdfReference(const QByteArray& object, const QByteArray& key);

// Where each object of the table lies, found by its number: its first
// byte and the byte after it (the next object's start, or the table's). It
// reads `xref`, which must outlive it, and keeps 4 bytes an entry.
class TPdfObjectPlaces {
 public:
  using TPlace = std::pair<qint64, qint64>;
  TPdfObjectPlaces() = default;
  explicit TPdfObjectPlaces(const TPdfXref& xref);
  std::optional<TPlace> Find(int number) const;

 private:
  const TPdfXref* xref_ = nullptr;
  std::vector<uint32_t> at_;  // by number: 1 + its index in xref.objects, 0 for none
};

// Object `index` of `xref.objects`: where it lies, up to the next object.
TPdfObjectPlaces::TPlace PdfObjectPlace(const TPdfXref& xref, size_t index);

// The integer after `key` in `object` ("/Count 12" gives 12); -1 if none.
int64_t PdfDictNumber(const QByteArray& object, const char* key);

// Writes the cross-reference table ("xref" up to the trailer) of objects
// written at `offsets`, indexed by object number (0 marks a free entry),
// a piece at a time; false when a write failed.
bool WritePdfXrefTable(QIODevice& out, const std::vector<qint64>& offsets);

// Copies `length` bytes from `in`'s position to `out`, a piece at a time;
// false on a short read or write.
bool CopyPdfBytes(QIODevice& in, QIODevice& out, qint64 length);
