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
  // a long document has a million objects, kept in 16 bytes each.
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

// Where each object of the table lies: object number -> its first byte and
// the byte after it (the next object's start, or the table's), in the
// order of their numbers.
class TPdfObjectPlaces {
 public:
  using TEntry = std::pair<int, std::pair<qint64, qint64>>;
  using const_iterator = std::vector<TEntry>::const_iterator;
  TPdfObjectPlaces() = default;
  explicit TPdfObjectPlaces(std::vector<TEntry> entries) : entries_(std::move(entries)) {}
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  const_iterator find(int number) const;
  // Throws std::out_of_range for a number the table does not hold.
  const std::pair<qint64, qint64>& at(int number) const;

 private:
  std::vector<TEntry> entries_;
};
TPdfObjectPlaces PdfObjectPlaces(const TPdfXref& xref);

// The integer after `key` in `object` ("/Count 12" gives 12); -1 if none.
int64_t PdfDictNumber(const QByteArray& object, const char* key);

// The cross-reference table ("xref" up to the trailer) of objects written
// at `offsets`, indexed by object number; 0 marks a free entry.
QByteArray PdfXrefTable(const std::vector<qint64>& offsets);

// Copies `length` bytes from `in`'s position to `out`, a piece at a time;
// false on a short read or write.
bool CopyPdfBytes(QIODevice& in, QIODevice& out, qint64 length);
