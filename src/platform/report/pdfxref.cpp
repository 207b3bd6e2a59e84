/*
 * Reads and writes the cross-reference parts of PDF files laid out as the platform's writer lays
 * them out: one table from object 0 with fixed 20-byte entries, then a trailer, then startxref
 * near the end. ReadPdfXref gives the objects sorted by offset. From that list, PdfObjectPlace
 * takes each object's span as running to the next object's offset, and TPdfObjectPlaces turns it
 * into a lookup by object number. PdfStreamData, PdfReference and PdfDictNumber pick values out of
 * one object's bytes, inflating flate streams within a size bound. WritePdfXrefTable and
 * CopyPdfBytes serve files being rewritten.
 */
#include "platform/report/pdfxref.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include <zlib.h>

namespace {

// The zlib data `data` inflated; nothing when it does not inflate whole or
// would pass kMostPdfStreamBytes (a few bytes can inflate a thousandfold).
std::optional<QByteArray> Inflated(const QByteArray& data) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  z.avail_in = uInt(data.size());
  QByteArray out;
  char piece[1 << 16];
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(piece);
    z.avail_out = sizeof piece;
    result = inflate(&z, Z_NO_FLUSH);
    const qsizetype got = qsizetype(sizeof piece - z.avail_out);
    // Z_MEM_ERROR here only marks that the bound was passed; it ends the loop, and since it is not
    // Z_STREAM_END nothing is returned.
    if (out.size() + got > kMostPdfStreamBytes) result = Z_MEM_ERROR;
    else out.append(piece, got);
    // With no input left and no output made, inflate can never reach Z_STREAM_END, so this stops
    // the loop on cut-off data.
    if (result == Z_OK && got == 0 && z.avail_in == 0) result = Z_BUF_ERROR;  // cut off
  }
  inflateEnd(&z);
  if (result != Z_STREAM_END) return std::nullopt;
  return out;
}

}  // namespace

bool ReadPdfXref(QFile& in, TPdfXref& xref) {
  const qint64 length = in.size();
  // startxref and its number sit in the last bytes, so only the final 1024 are searched, and
  // lastIndexOf takes the last one.
  const qint64 tailStart = std::max<qint64>(0, length - 1024);
  in.seek(tailStart);
  const QByteArray tail = in.read(length - tailStart);
  const qsizetype at = tail.lastIndexOf("startxref");
  if (at < 0) return false;
  bool ok = false;
  // The number is the first line after the keyword: "startxref\n12345\n%%EOF" gives 12345.
  xref.start = tail.mid(at + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
  if (!ok || xref.start <= 0 || xref.start >= length) return false;
  in.seek(xref.start);
  const QByteArray head = in.read(64);
  const QList<QByteArray> lines = head.split('\n');
  if (lines.size() < 3 || lines[0].trimmed() != "xref") return false;
  const QList<QByteArray> range = lines[1].trimmed().split(' ');
  if (range.size() != 2 || range[0] != "0") return false;
  xref.size = range[1].toInt(&ok);
  if (!ok || xref.size < 1 || xref.size > 100000000) return false;
  // Entries begin after the two header lines, each "\n" counted as one byte; a "\r" stays within
  // its line's size.
  const qint64 entries = xref.start + lines[0].size() + 1 + lines[1].size() + 1;
  // The table is read whole: its declared entries must be in the file.
  if (qint64(xref.size) * 20 > length - entries) return false;
  // Read a piece at a time: a long document's table is tens of megabytes.
  constexpr int kPieceEntries = 1 << 14;
  auto& objects = xref.objects;
  objects.clear();
  objects.reserve(size_t(xref.size - 1));
  in.seek(entries);
  for (int first = 0; first < xref.size; first += kPieceEntries) {
    const int count = std::min(kPieceEntries, xref.size - first);
    const QByteArray piece = in.read(qint64(count) * 20);
    if (piece.size() != qsizetype(count) * 20) return false;
    // Object 0 heads the free list and is skipped; entry byte 17 is 'n' for objects in use and
    // anything else is passed over.
    for (int k = first == 0 ? 1 : 0; k < count; ++k) {
      const char* entry = piece.constData() + qsizetype(k) * 20;
      if (entry[17] != 'n') continue;
      qint64 offset = 0;
      const auto [end, error] = std::from_chars(entry, entry + 10, offset);
      // An object in use must lie after the file's first byte and before the table.
      if (error != std::errc() || end != entry + 10 || offset <= 0 || offset >= xref.start) return false;
      objects.emplace_back(offset, first + k);
    }
  }
  // By offset; of two objects at one offset the later number holds it.
  // Sorted in place (the writer's order is nearly that already).
  if (!std::is_sorted(objects.begin(), objects.end())) std::sort(objects.begin(), objects.end());
  size_t kept = 0;
  for (size_t i = 0; i < objects.size(); ++i) {
    // Pairs sort by offset, then by number, so the higher number at an equal offset overwrites the
    // one kept, leaving one object per offset.
    if (kept > 0 && objects[kept - 1].first == objects[i].first) {
      objects[kept - 1] = objects[i];
    } else {
      objects[kept++] = objects[i];
    }
  }
  objects.resize(kept);
  in.seek(entries + qint64(xref.size) * 20);
  // The trailer dictionary follows the entries and is kept up to, but not including, startxref,
  // ready to be written again.
  xref.trailer = in.read(length - in.pos());
  const qsizetype end = xref.trailer.indexOf("startxref");
  if (!xref.trailer.startsWith("trailer") || end < 0) return false;
  xref.trailer.truncate(end);
  return !xref.objects.empty();
}

std::optional<QByteArray> PdfStreamData(const QByteArray& object) {
  // The first "stream\n" is the one after the dictionary; the end is found from the back, so the
  // data may itself hold the word.
  const qsizetype start = object.indexOf("stream\n");
  const qsizetype end = object.lastIndexOf("endstream");
  if (start < 0 || end < start + 7) return std::nullopt;
  const QByteArray dictionary = object.left(start);
  // The data, less the line break the writer puts before its end.
  QByteArray data = object.mid(start + 7, end - start - 7);
  if (data.endsWith('\n')) data.chop(1);
  if (dictionary.contains("/Filter")) {
    // Only a bare FlateDecode is undone; predictors or other filters give nothing.
    if (!dictionary.contains("/Filter /FlateDecode") || dictionary.contains("/DecodeParms")) return std::nullopt;
    std::optional<QByteArray> inflated = Inflated(data);
    if (!inflated) return std::nullopt;
    data = std::move(*inflated);
  }
  return data;
}

std::optional<int> PdfReference(const QByteArray& object, const QByteArray& key) {
  qsizetype at = object.indexOf(key);
  if (at < 0) return std::nullopt;
  at += key.size();
  while (at < object.size() && object[at] == ' ') ++at;
  const char* end = object.constData() + object.size();
  int number = 0;
  const auto [rest, error] = std::from_chars(object.constData() + at, end, number);
  // Only generation 0 references count: "/ToUnicode 12 0 R" gives 12.
  if (error != std::errc() || number <= 0 || end - rest < 4 || std::memcmp(rest, " 0 R", 4) != 0)
    return std::nullopt;
  return number;
}

TPdfObjectPlaces::TPlace PdfObjectPlace(const TPdfXref& xref, size_t index) {
  // An object runs to the next one's offset, or to the table for the last, so its span includes
  // the whitespace after endobj.
  const qint64 end = index + 1 < xref.objects.size() ? xref.objects[index + 1].first : xref.start;
  return {xref.objects[index].first, end};
}

// at_[number] holds index + 1, leaving 0 for numbers with no object in use.
TPdfObjectPlaces::TPdfObjectPlaces(const TPdfXref& xref) : xref_(&xref), at_(size_t(std::max(xref.size, 0)), 0) {
  for (size_t i = 0; i < xref.objects.size(); ++i) {
    const int number = xref.objects[i].second;
    if (number > 0 && number < xref.size) at_[size_t(number)] = uint32_t(i + 1);
  }
}

std::optional<TPdfObjectPlaces::TPlace> TPdfObjectPlaces::Find(int number) const {
  if (!xref_ || number <= 0 || size_t(number) >= at_.size() || at_[size_t(number)] == 0) return std::nullopt;
  return PdfObjectPlace(*xref_, at_[size_t(number)] - 1);
}

int64_t PdfDictNumber(const QByteArray& object, const char* key) {
  const qsizetype at = object.indexOf(key);
  if (at < 0) return -1;
  qsizetype i = at + qsizetype(std::strlen(key));
  while (i < object.size() && (object[i] == ' ' || object[i] == '\n' || object[i] == '\r' || object[i] == '\t')) ++i;
  int64_t value = -1;
  std::from_chars(object.constData() + i, object.constData() + object.size(), value);
  return value;
}

bool WritePdfXrefTable(QIODevice& out, const std::vector<qint64>& offsets) {
  QByteArray piece = "xref\n0 " + QByteArray::number(qsizetype(offsets.size())) + "\n0000000000 65535 f \n";
  char entry[21];
  for (size_t n = 1; n < offsets.size(); ++n) {
    // Ten digits hold offsets up to 9999999999; past that the table cannot be written.
    if (offsets[n] >= 10000000000LL) return false;  // past what ten digits hold
    // snprintf writes 20 characters plus a terminator into the 21-byte buffer, and only the 20 are
    // appended; an offset of 0 becomes a free entry.
    if (offsets[n] > 0) std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offsets[n]));
    else std::memcpy(entry, "0000000000 65535 f \n", sizeof entry);
    piece.append(entry, 20);
    // The table goes out in 64 KiB pieces, so millions of entries are never built whole in memory.
    if (piece.size() >= (1 << 16)) {
      if (out.write(piece) != piece.size()) return false;
      piece.truncate(0);
    }
  }
  return out.write(piece) == piece.size();
}

bool CopyPdfBytes(QIODevice& in, QIODevice& out, qint64 length) {
  for (qint64 left = length; left > 0;) {
    const QByteArray chunk = in.read(std::min<qint64>(left, 1 << 20));
    // An empty read means the input ended or failed before `length` bytes were copied.
    if (chunk.isEmpty() || out.write(chunk) != chunk.size()) return false;
    left -= chunk.size();
  }
  return true;
}
