#include "platform/report/pdfjoin.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/report/pdfxref.h"

namespace {

// An object's dictionary is looked for in this much of its head.
constexpr qint64 kHeadBytes = 64 << 10;

bool IsWhite(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool IsDelimiter(char c) { return c != '\0' && std::strchr("()<>[]{}/%", c) != nullptr; }
bool IsRegular(char c) { return !IsWhite(c) && !IsDelimiter(c); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True when `bytes` begin with the header of object `number`.
bool HasHeader(const QByteArray& bytes, int number) {
  const QByteArray header = QByteArray::number(number) + " 0 obj";
  return bytes.startsWith(header) && (bytes.size() == header.size() || !IsRegular(bytes[header.size()]));
}

// True when an integer, white space and `keyword` ("R" or "obj") follow at
// `at` (just after an integer and its white space).
bool GenerationThen(const QByteArray& b, qsizetype at, const char* keyword) {
  const qsizetype n = b.size();
  qsizetype i = at;
  while (i < n && IsDigit(b[i])) ++i;
  if (i == at || i >= n || !IsWhite(b[i])) return false;
  while (i < n && IsWhite(b[i])) ++i;
  const qsizetype length = qsizetype(std::strlen(keyword));
  if (n - i < length || std::memcmp(b.constData() + i, keyword, size_t(length)) != 0) return false;
  return i + length == n || !IsRegular(b[i + length]);
}

// The object with its numbers shifted, up to its stream data if it has
// any; `dataAt` is where that data starts in `b` (-1: no stream met).
QByteArray ShiftedHead(const QByteArray& b, int shift, qsizetype& dataAt) {
  const qsizetype n = b.size();
  QByteArray out;
  out.reserve(n + 64);
  dataAt = -1;
  for (qsizetype i = 0; i < n;) {
    const char c = b[i];
    qsizetype j = i + 1;
    if (c == '(') {  // a string: balanced brackets, backslash escapes
      for (int depth = 1; j < n && depth > 0; ++j) {
        if (b[j] == '\\') ++j;
        else if (b[j] == '(') ++depth;
        else if (b[j] == ')') --depth;
      }
      j = std::min(j, n);
    } else if (c == '<' && i + 1 < n && b[i + 1] == '<') {
      j = i + 2;
    } else if (c == '<') {  // a hex string
      const qsizetype close = b.indexOf('>', i);
      j = close < 0 ? n : close + 1;
    } else if (c == '%') {  // a comment
      while (j < n && b[j] != '\n' && b[j] != '\r') ++j;
    } else if (c == '/') {  // a name: "/F7 0 R" has no reference in it
      while (j < n && IsRegular(b[j])) ++j;
    } else if (IsRegular(c)) {
      while (j < n && IsRegular(b[j])) ++j;
      const qsizetype length = j - i;
      int64_t number = 0;
      const auto [end, error] = std::from_chars(b.constData() + i, b.constData() + j, number);
      if (IsDigit(c) && error == std::errc() && end == b.constData() + j && number <= INT32_MAX && j < n &&
          IsWhite(b[j])) {
        qsizetype k = j;
        while (k < n && IsWhite(b[k])) ++k;
        if (GenerationThen(b, k, "R") || GenerationThen(b, k, "obj")) {
          out += QByteArray::number(number + shift);
          i = j;
          continue;
        }
      }
      if (length == 6 && std::memcmp(b.constData() + i, "stream", 6) == 0) {
        if (j + 1 < n && b[j] == '\r' && b[j + 1] == '\n') j += 2;
        else if (j < n && (b[j] == '\n' || b[j] == '\r')) j += 1;
        out.append(b.constData() + i, j - i);
        dataAt = j;
        return out;
      }
    }
    out.append(b.constData() + i, j - i);
    i = j;
  }
  return out;
}

// A part's table is read when it is opened and again when its objects are
// copied, and let go in between: a long document's runs never have all
// their tables in memory at once.
struct TPart {
  QFile in;
  TPdfXref xref;
  int size = 0;             // the table's entries
  qint64 headerEnd = 0;     // where the first object begins
  int shift = 0;
  int root = 0, pages = 0;
  std::optional<int> info;
  int64_t count = 0;

  bool LoadTable() {
    if (!ReadPdfXref(in, xref) || (size != 0 && xref.size != size)) return false;
    size = xref.size;
    headerEnd = xref.objects.front().first;
    return true;
  }
  void DropTable() { xref = TPdfXref(); }
};

// The bytes of object `number` of `part`, found through `places`; nothing
// when it has none.
std::optional<QByteArray> ReadObject(TPart& part, const TPdfObjectPlaces& places, int number) {
  const auto place = places.Find(number);
  if (!place || !part.in.seek(place->first)) return std::nullopt;
  const qint64 length = place->second - place->first;
  const QByteArray bytes = part.in.read(length);
  if (bytes.size() != length || !HasHeader(bytes, number)) return std::nullopt;
  return bytes;
}

bool OpenPart(const std::string& file, TPart& part) {
  part.in.setFileName(QString::fromStdString(file));
  if (!part.in.open(QIODevice::ReadOnly) || !part.LoadTable()) return false;
  const TPdfObjectPlaces places(part.xref);
  const std::optional<int> root = PdfReference(part.xref.trailer, "/Root");
  part.info = PdfReference(part.xref.trailer, "/Info");
  if (!root) return false;
  part.root = *root;
  const std::optional<QByteArray> catalog = ReadObject(part, places, part.root);
  const std::optional<int> pages = catalog ? PdfReference(*catalog, "/Pages") : std::nullopt;
  if (!pages) return false;
  part.pages = *pages;
  const std::optional<QByteArray> tree = ReadObject(part, places, part.pages);
  part.count = tree ? PdfDictNumber(*tree, "/Count") : -1;
  part.DropTable();
  return part.count >= 0;
}

// Copies object `number` of `part`, which lies at `place`, to `out`,
// shifted; `change` may alter its dictionary first. False when it is not
// the object the table says.
template <typename Change>
bool CopyObject(TPart& part, int number, TPdfObjectPlaces::TPlace place, QSaveFile& out, Change change) {
  const qint64 offset = place.first, length = place.second - offset;
  if (!part.in.seek(offset)) return false;
  QByteArray head = part.in.read(std::min(length, kHeadBytes));
  if (!HasHeader(head, number)) return false;
  qsizetype dataAt = -1;
  QByteArray shifted = ShiftedHead(head, part.shift, dataAt);
  if (dataAt < 0 && head.size() < length) {
    part.in.seek(offset);
    head = part.in.read(length);
    if (head.size() != length) return false;
    shifted = ShiftedHead(head, part.shift, dataAt);
  }
  if (!change(shifted) || out.write(shifted) != shifted.size()) return false;
  if (dataAt < 0) return true;
  return part.in.seek(offset + dataAt) && CopyPdfBytes(part.in, out, length - dataAt);
}

}  // namespace

QByteArray ShiftedPdfObject(const QByteArray& object, int shift) {
  qsizetype dataAt = -1;
  QByteArray out = ShiftedHead(object, shift, dataAt);
  if (dataAt >= 0) out.append(object.constData() + dataAt, object.size() - dataAt);
  return out;
}

bool JoinPdfFiles(const std::vector<std::string>& parts, const std::string& file,
                  const std::function<void()>& joined) {
  if (parts.empty()) return false;
  std::vector<std::unique_ptr<TPart>> runs;
  int total = 0;
  int64_t count = 0;
  for (const std::string& name : parts) {
    auto part = std::make_unique<TPart>();
    if (!OpenPart(name, *part)) return false;
    part->shift = total;
    total += part->size - 1;
    count += part->count;
    runs.push_back(std::move(part));
  }
  // The new root of the page tree; the first part's catalog points at it.
  const int tree = total + 1, size = total + 2;
  TPart& first = *runs.front();

  QSaveFile out(QString::fromStdString(file));
  if (!out.open(QIODevice::WriteOnly)) return false;
  first.in.seek(0);
  out.write(first.in.read(first.headerEnd));
  std::vector<qint64> offsets(size_t(size), 0);
  for (size_t p = 0; p < runs.size(); ++p) {
    TPart& part = *runs[p];
    if (!part.LoadTable()) {
      out.cancelWriting();
      return false;
    }
    for (size_t i = 0; i < part.xref.objects.size(); ++i) {
      const int number = part.xref.objects[i].second;
      // One catalog and one information dictionary for the whole.
      if (number == part.root && p > 0) continue;
      if (part.info && number == *part.info && p > 0) continue;
      offsets[size_t(number + part.shift)] = out.pos();
      const bool copied = CopyObject(part, number, PdfObjectPlace(part.xref, i), out, [&](QByteArray& object) {
        if (number == part.root) {
          const QByteArray old = "/Pages " + QByteArray::number(part.pages) + " 0 R";
          const qsizetype at = object.indexOf(old);
          if (at < 0) return false;
          object.replace(at, old.size(), "/Pages " + QByteArray::number(tree) + " 0 R");
        } else if (number == part.pages) {
          const qsizetype at = object.indexOf("<<");
          if (at < 0) return false;
          object.insert(at + 2, "\n/Parent " + QByteArray::number(tree) + " 0 R");
        }
        return true;
      });
      if (!copied) {
        out.cancelWriting();
        return false;
      }
    }
    part.DropTable();
    if (joined) joined();
  }
  offsets[size_t(tree)] = out.pos();
  QByteArray kids;
  for (const auto& part : runs) kids += QByteArray::number(part->pages + part->shift) + " 0 R\n";
  out.write(QByteArray::number(tree) + " 0 obj\n<<\n/Type /Pages\n/Kids [\n" + kids + "]\n/Count " +
            QByteArray::number(count) + "\n>>\nendobj\n");

  const qint64 start = out.pos();
  if (!WritePdfXrefTable(out, offsets)) {
    out.cancelWriting();
    return false;
  }
  QByteArray trailer = "trailer\n<<\n/Size " + QByteArray::number(size) + "\n";
  if (first.info) trailer += "/Info " + QByteArray::number(*first.info) + " 0 R\n";
  trailer += "/Root " + QByteArray::number(first.root) + " 0 R\n>>\n";
  out.write(trailer);
  out.write("startxref\n" + QByteArray::number(start) + "\n%%EOF\n");
  return out.commit();
}
