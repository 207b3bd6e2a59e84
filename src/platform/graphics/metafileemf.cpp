// Enhanced metafiles (EMF): the header, the framing of the records and
// the records that are played; all other records are skipped.
#include <algorithm>
#include <cmath>

#include "platform/graphics/metafileplay.h"

namespace {

// Compared with the 32-bit value at offset 40 of the first record, where the header keeps its
// signature.
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
// Type 1 must open the file and type 14 closes it: both the header walk and playback stop at the
// first type 14 record.
constexpr uint32_t kEmrHeader = 1, kEmrEof = 14;
// The header fields read below reach offset 87 (the reference device's millimetre size at 80 and
// 84), so a shorter header is refused before any of them is read.
constexpr size_t kHeaderMin = 88;

QPointF PointL(const TMetaBytes& r, size_t at) { return QPointF(r.S32(at), r.S32(at + 4)); }
QPointF PointS(const TMetaBytes& r, size_t at) { return QPointF(r.S16(at), r.S16(at + 2)); }
// The four values are left, top, right and bottom. Built from two corners, a rectangle whose right
// is less than its left gets a negative width, so the player normalises it before use.
QRectF RectL(const TMetaBytes& r, size_t at) {
  QPointF a = PointL(r, at), b = PointL(r, at + 8);
  return QRectF(a, b);
}
// The stored colour keeps red in its lowest byte and blue in the third, the reverse of QRgb, and
// the top byte is dropped. Example: 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF.
QRgb ColourRef(const TMetaBytes& r, size_t at) {
  uint32_t c = r.U32(at);
  return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// A count of items of `itemSize` bytes at `at` that must fit in the record.
void CheckFits(const TMetaBytes& r, size_t at, uint64_t count, size_t itemSize) {
  // Dividing the room left by the item size means a crafted count is never multiplied, and testing
  // `at` first keeps the subtraction from wrapping. Example: a 100-byte record with 8-byte items
  // at offset 28 holds at most 72 / 8 = 9 items.
  if (at > r.Size() || count > (r.Size() - at) / itemSize) throw EInvalidGraphic("Metafile record count is too large");
}

// The count is checked before reserve, so an oversized count throws instead of allocating; `small`
// selects 4-byte points, otherwise 8-byte ones.
std::vector<QPointF> Points(const TMetaBytes& r, size_t at, uint32_t count, bool small) {
  const size_t item = small ? 4 : 8;
  CheckFits(r, at, count, item);
  std::vector<QPointF> points;
  points.reserve(count);
  for (uint32_t i = 0; i < count; ++i)
    points.push_back(small ? PointS(r, at + i * item) : PointL(r, at + i * item));
  return points;
}

// EMR_POLYPOLYLINE and EMR_POLYPOLYGON in both point sizes.
std::vector<std::vector<QPointF>> PolyPoints(const TMetaBytes& r, bool small) {
  // Layout after the bounds: the number of polygons at 24, the total of points at 28, one 32-bit
  // count per polygon from 32, then all the points.
  const uint32_t polys = r.U32(24), total = r.U32(28);
  CheckFits(r, 32, polys, 4);
  const size_t pointsAt = 32 + size_t(polys) * 4;
  CheckFits(r, pointsAt, total, small ? 4 : 8);
  std::vector<QPointF> all = Points(r, pointsAt, total, small);
  std::vector<std::vector<QPointF>> result;
  size_t next = 0;
  for (uint32_t i = 0; i < polys; ++i) {
    const uint32_t count = r.U32(32 + size_t(i) * 4);
    // next never passes all.size(), so the subtraction cannot wrap. Example: 5 points split as 3
    // and 3 throws on the second polygon; points beyond the sum of the counts are left unused.
    if (count > all.size() - next) throw EInvalidGraphic("Metafile polygon counts exceed the points");
    result.emplace_back(all.begin() + next, all.begin() + next + count);
    next += count;
  }
  return result;
}

// Six 32-bit floats in the order m11, m12, m21, m22, dx, dy; a NaN or infinity throws, so no such
// value reaches the drawing state.
QTransform XForm(const TMetaBytes& r, size_t at) {
  double m[6];
  for (int i = 0; i < 6; ++i) {
    m[i] = r.F32(at + 4 * i);
    if (!std::isfinite(m[i])) throw EInvalidGraphic("Metafile transform is not valid");
  }
  return QTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
}

// The DIB a record carries at the offsets it names.
std::optional<QImage> RecordDib(const TMetaBytes& r, size_t offBmiAt, size_t cbBmiAt, size_t offBitsAt,
                                size_t cbBitsAt) {
  // All four values are offsets and sizes inside the record itself, counted from its first byte.
  const uint32_t offBmi = r.U32(offBmiAt), cbBmi = r.U32(cbBmiAt);
  const uint32_t offBits = r.U32(offBitsAt), cbBits = r.U32(cbBitsAt);
  if (cbBmi == 0) return std::nullopt;
  return DecodeMetaDib(r.Sub(offBmi, cbBmi), r.Sub(offBits, cbBits));
}

// Source rectangle of StretchDIBits, whose y counts from the bottom of a
// bottom-up DIB, in top-down picture rows.
QRectF DibSource(const QImage& picture, const TMetaBytes& info, double x, double y, double w, double h) {
  // A positive height marks a bottom-up DIB. The core header (size 12) keeps it as 16 bits at 6,
  // longer headers as 32 bits at 8. Example: in a picture 100 rows high, y 10 and h 20 become
  // top-down y 100 - 10 - 20 = 70.
  const bool bottomUp = info.U32(0) == 12 ? info.S16(6) > 0 : info.S32(8) > 0;
  if (bottomUp) y = picture.height() - y - h;
  return QRectF(x, y, w, h);
}

// Each pair of bytes, low byte first, becomes one QChar; the count is in characters, so it is
// checked as items of 2 bytes.
QString WideText(const TMetaBytes& r, uint32_t offset, uint32_t chars) {
  CheckFits(r, offset, chars, 2);
  const uint8_t* p = r.At(offset, size_t(chars) * 2);
  QString s;
  s.reserve(chars);
  for (uint32_t i = 0; i < chars; ++i) s.append(QChar(char16_t(p[2 * i] | p[2 * i + 1] << 8)));
  return s;
}

void ExtTextOut(const TMetaBytes& r, TMetaPlayer& player, bool wide) {
  // Fields of the text record: reference point at 36, character count at 44, string offset at 48,
  // options at 52, clip rectangle at 56 to 71, and advance-array offset at 72.
  const QPointF at = PointL(r, 36);
  const uint32_t chars = r.U32(44), offString = r.U32(48), options = r.U32(52);
  const QRectF rect = RectL(r, 56);
  const uint32_t offDx = r.U32(72);
  std::vector<double> advances;
  if (offDx != 0) {
    // With this flag each entry is an x and y pair of 8 bytes, so twice as many 32-bit values are
    // checked, but only the x of each pair is kept.
    const bool pairs = options & 0x2000;  // ETO_PDY: x and y advances
    const uint64_t count = uint64_t(chars) * (pairs ? 2 : 1);
    CheckFits(r, offDx, count, 4);
    for (uint32_t i = 0; i < chars; ++i) advances.push_back(r.S32(offDx + size_t(i) * (pairs ? 8 : 4)));
  }
  QString text;
  if (wide) {
    text = WideText(r, offString, chars);
  } else {
    // Single-byte text goes through MetaAnsiText, which decodes it and regroups the per-byte
    // advances by decoded character.
    CheckFits(r, offString, chars, 1);
    text = MetaAnsiText(std::string_view(reinterpret_cast<const char*>(r.At(offString, chars)), chars), advances);
  }
  std::optional<QRectF> box;
  // The rectangle is passed only when ETO_OPAQUE (2) or ETO_CLIPPED (4) is set.
  if (options & 6) box = rect;
  player.TextOut(at, text, options, box, advances);
}

// Each record begins with its type and size, so fields start at 8. The point records keep bounds
// at 8 to 23, the count at 24 and the points from 28. Types not listed change nothing.
void PlayRecord(uint32_t type, const TMetaBytes& r, TMetaPlayer& player) {
  using P = TMetaPlayer;
  switch (type) {
    case 2: player.PolyBezier(Points(r, 28, r.U32(24), false), false); break;
    case 3: player.Polygon(Points(r, 28, r.U32(24), false)); break;
    case 4: player.Polyline(Points(r, 28, r.U32(24), false)); break;
    case 5: player.PolyBezier(Points(r, 28, r.U32(24), false), true); break;
    case 6: player.PolylineTo(Points(r, 28, r.U32(24), false)); break;
    case 7: player.PolyPolyline(PolyPoints(r, false)); break;
    case 8: player.PolyPolygon(PolyPoints(r, false)); break;
    case 9: player.SetWindowExt(r.S32(8), r.S32(12)); break;
    case 10: player.SetWindowOrg(r.S32(8), r.S32(12)); break;
    case 11: player.SetViewportExt(r.S32(8), r.S32(12)); break;
    case 12: player.SetViewportOrg(r.S32(8), r.S32(12)); break;
    case 15: player.SetPixel(PointL(r, 8), ColourRef(r, 16)); break;
    case 17: player.SetMapMode(int(r.U32(8))); break;
    case 18: player.SetBkMode(int(r.U32(8))); break;
    case 19: player.SetPolyFillMode(int(r.U32(8))); break;
    case 22: player.SetTextAlign(r.U32(8)); break;
    case 24: player.SetTextColour(ColourRef(r, 8)); break;
    case 25: player.SetBkColour(ColourRef(r, 8)); break;
    case 27: player.MoveTo(PointL(r, 8)); break;
    case 29: player.ExcludeClipRect(RectL(r, 8)); break;
    case 30: player.IntersectClipRect(RectL(r, 8)); break;
    case 31: player.ScaleViewportExt(r.S32(8), r.S32(12), r.S32(16), r.S32(20)); break;
    case 32: player.ScaleWindowExt(r.S32(8), r.S32(12), r.S32(16), r.S32(20)); break;
    case 33: player.SaveDC(); break;
    case 34: player.RestoreDC(r.S32(8)); break;
    case 35: player.SetWorldTransform(XForm(r, 8)); break;
    case 36: player.ModifyWorldTransform(XForm(r, 8), r.U32(32)); break;
    case 37: player.SelectObject(r.U32(8)); break;
    case 38: {  // EMR_CREATEPEN
      P::TObject o;
      o.Kind = P::TObject::Pen;
      // Handle at 8, style at 12, width from the x of the point at 16, colour at 24; the point's y
      // at 20 is not read.
      o.PenDef = {r.U32(12), double(r.S32(16)), ColourRef(r, 24)};
      player.PutObject(r.U32(8), o);
      break;
    }
    case 39: {  // EMR_CREATEBRUSHINDIRECT
      P::TObject o;
      o.Kind = P::TObject::Brush;
      o.BrushDef.Style = r.U32(12);
      o.BrushDef.Colour = ColourRef(r, 16);
      o.BrushDef.Hatch = r.U32(20);
      // Only solid (0), null (1) and hatched (2) are kept; any other style becomes solid, since
      // pattern brushes come only from the DIB brush records.
      if (o.BrushDef.Style > 2) o.BrushDef.Style = 0;
      player.PutObject(r.U32(8), o);
      break;
    }
    case 40: player.DeleteObject(r.U32(8)); break;
    case 42: player.Ellipse(RectL(r, 8)); break;
    case 43: player.Rectangle(RectL(r, 8)); break;
    case 44: player.RoundRect(RectL(r, 8), r.S32(24), r.S32(28)); break;
    case 45: player.Arc(P::akArc, RectL(r, 8), PointL(r, 24), PointL(r, 32)); break;
    case 46: player.Arc(P::akChord, RectL(r, 8), PointL(r, 24), PointL(r, 32)); break;
    case 47: player.Arc(P::akPie, RectL(r, 8), PointL(r, 24), PointL(r, 32)); break;
    case 54: player.LineTo(PointL(r, 8)); break;
    case 59: player.BeginPath(); break;
    case 60: player.EndPath(); break;
    case 61: player.CloseFigure(); break;
    case 62: player.DrawCurrentPath(true, false); break;
    case 63: player.DrawCurrentPath(true, true); break;
    case 64: player.DrawCurrentPath(false, true); break;
    case 68: player.DrawCurrentPath(false, false); break;  // abort: the path is dropped
    case 75: {  // EMR_EXTSELECTCLIPRGN
      // Region size at 8 and mode at 12. An empty region matters only with RGN_COPY (5), where it
      // removes the clip.
      const uint32_t bytes = r.U32(8), mode = r.U32(12);
      if (bytes == 0) {
        if (mode == 5) player.ResetClip();
        break;
      }
      TMetaBytes data = r.Sub(16, bytes);
      // The region data opens with a 32-byte header whose rectangle count sits at 8; the 16-byte
      // rectangles follow it.
      const uint32_t count = data.U32(8);
      CheckFits(data, 32, count, 16);
      std::vector<QRectF> rects;
      for (uint32_t i = 0; i < count; ++i) rects.push_back(RectL(data, 32 + size_t(i) * 16));
      player.SelectClipRects(rects, mode);
      break;
    }
    case 76:    // EMR_BITBLT
    case 77: {  // EMR_STRETCHBLT
      // Destination x, y, width and height at 24 to 36, raster operation at 40, source origin at
      // 44 and 48, DIB offsets and sizes from 84 to 96; only the stretching form adds a source
      // size at 100 and 104.
      QRectF dest(r.S32(24), r.S32(28), r.S32(32), r.S32(36));
      const uint32_t rop = r.U32(40);
      std::optional<QImage> picture = RecordDib(r, 84, 88, 92, 96);
      // A zero header size means the operation has no source picture and is played as a fill; a
      // picture that fails to decode draws nothing.
      if (r.U32(88) == 0) {
        player.PatternFill(dest, rop);
      } else if (picture) {
        QSizeF size = type == 77 ? QSizeF(r.S32(100), r.S32(104)) : dest.size();
        player.StretchPicture(dest, *picture, QRectF(QPointF(r.S32(44), r.S32(48)), size), rop);
      }
      break;
    }
    case 81: {  // EMR_STRETCHDIBITS
      // Fields: destination at 24 and 28, source x, y, width and height at 32 to 44, DIB offsets
      // and sizes at 48 to 60, raster operation at 68, destination size at 72 and 76.
      std::optional<QImage> picture = RecordDib(r, 48, 52, 56, 60);
      if (!picture) break;
      QRectF dest(r.S32(24), r.S32(28), r.S32(72), r.S32(76));
      QRectF source = DibSource(*picture, r.Sub(r.U32(48), r.U32(52)), r.S32(32), r.S32(36), r.S32(40), r.S32(44));
      player.StretchPicture(dest, *picture, source, r.U32(68));
      break;
    }
    case 82: {  // EMR_EXTCREATEFONTINDIRECTW
      P::TObject o;
      o.Kind = P::TObject::Font;
      P::TFontDef& f = o.FontDef;
      // The font follows the handle at 12: height, width and escapement, then weight at 28
      // (orientation at 24 is skipped), then italic, underline, strikeout and charset bytes at 32
      // to 35.
      f.Height = r.S32(12);
      f.Width = r.S32(16);
      f.Escapement = r.S32(20);
      f.Weight = r.S32(28);
      f.Italic = r.U8(32);
      f.Underline = r.U8(33);
      f.StrikeOut = r.U8(34);
      f.Charset = r.U8(35);
      QString face = WideText(r, 40, 32);
      // The face is 32 UTF-16 units at 40, cut at the first NUL; with no NUL all 32 are kept.
      // Example: "Arial" followed by NULs gives a face of 5 characters.
      f.Face = face.left(face.indexOf(QChar(0)) < 0 ? 32 : face.indexOf(QChar(0))).toStdString();
      player.PutObject(r.U32(8), o);
      break;
    }
    case 83: ExtTextOut(r, player, false); break;
    case 84: ExtTextOut(r, player, true); break;
    case 85: player.PolyBezier(Points(r, 28, r.U32(24), true), false); break;
    case 86: player.Polygon(Points(r, 28, r.U32(24), true)); break;
    case 87: player.Polyline(Points(r, 28, r.U32(24), true)); break;
    case 88: player.PolyBezier(Points(r, 28, r.U32(24), true), true); break;
    case 89: player.PolylineTo(Points(r, 28, r.U32(24), true)); break;
    case 90: player.PolyPolyline(PolyPoints(r, true)); break;
    case 91: player.PolyPolygon(PolyPoints(r, true)); break;
    case 93:    // EMR_CREATEMONOBRUSH
    case 94: {  // EMR_CREATEDIBPATTERNBRUSHPT
      P::TObject o;
      o.Kind = P::TObject::Brush;
      std::optional<QImage> pattern = RecordDib(r, 16, 20, 24, 28);
      if (pattern) {
        // A decoded picture makes a pattern brush (style 3). If decoding fails, the slot still
        // receives a brush with the default definition.
        o.BrushDef.Style = 3;
        o.BrushDef.Pattern = *pattern;
      }
      player.PutObject(r.U32(8), o);
      break;
    }
    case 95: {  // EMR_EXTCREATEPEN
      P::TObject o;
      o.Kind = P::TObject::Pen;
      // Style at 28, width at 32, brush style at 36, colour at 40. A brush style of 1 turns the
      // pen's low style bits into 5.
      o.PenDef = {r.U32(28), double(r.U32(32)), ColourRef(r, 40)};
      if (r.U32(36) == 1) o.PenDef.Style = (o.PenDef.Style & ~0xFu) | 5;  // a hollow brush draws nothing
      player.PutObject(r.U32(8), o);
      break;
    }
    default: break;
  }
}

}  // namespace

// The size test comes first, so the reads at 0 and 40 stay inside the bytes.
bool IsEnhancedMetafile(const TMetaBytes& bytes) {
  return bytes.Size() >= kHeaderMin && bytes.U32(0) == kEmrHeader && bytes.U32(40) == kEmfSignature;
}

TMetaInfo ReadEmfHeader(const TMetaBytes& bytes) {
  if (!IsEnhancedMetafile(bytes)) throw EInvalidGraphic("Not an enhanced metafile");
  TMetaInfo info;
  info.Enhanced = true;
  const uint32_t headerSize = bytes.U32(4);
  // The header size is where the first played record starts, so it must cover the fields read here
  // and stay inside the file.
  if (headerSize < kHeaderMin || headerSize > bytes.Size()) throw EInvalidGraphic("Enhanced metafile header is not valid");
  info.FirstRecord = headerSize;
  // The frame, in hundredths of a millimetre, is widened to 64 bits so right minus left cannot
  // overflow. Example: left -2147483648 and right 2147483647 give a width above INT32_MAX, which
  // is refused.
  const int64_t left = bytes.S32(24), top = bytes.S32(28), right = bytes.S32(32), bottom = bytes.S32(36);
  const int64_t mmWidth = right - left, mmHeight = bottom - top;
  if (mmWidth < 0 || mmHeight < 0 || mmWidth > INT32_MAX || mmHeight > INT32_MAX)
    throw EInvalidGraphic("Enhanced metafile frame is not valid");
  info.MMWidth = int(mmWidth);
  info.MMHeight = int(mmHeight);
  const int32_t devX = bytes.S32(72), devY = bytes.S32(76), mmX = bytes.S32(80), mmY = bytes.S32(84);
  // The reference device's size in pixels (72, 76) and in millimetres (80, 84) replaces the
  // default pixels per millimetre only when all four are positive.
  if (devX > 0 && devY > 0 && mmX > 0 && mmY > 0) {
    info.PixelsPerMMX = double(devX) / mmX;
    info.PixelsPerMMY = double(devY) / mmY;
  }
  // Example: 1920 pixels over 508 mm is about 3.78 pixels per mm, so a frame 2540 hundredths wide
  // (25.4 mm) becomes about 2540 × 3.78 / 100 ≈ 96 pixels.
  info.Box = QRectF(left * info.PixelsPerMMX / 100, top * info.PixelsPerMMY / 100, mmWidth * info.PixelsPerMMX / 100,
                    mmHeight * info.PixelsPerMMY / 100);
  // The handle count is a 16-bit field at 56. At least one slot is kept, since slot 0 stands for
  // the metafile.
  info.Handles = std::max<uint32_t>(bytes.U16(56), 1);

  // Every record lies inside the bytes and the last one ends the file.
  size_t at = 0;
  // The walk starts at the header record itself. A size of at least 8 makes each step advance, and
  // a size within the rest keeps `at` at or below Size(), so the subtraction cannot wrap. A file
  // without a type 14 record runs out and throws.
  for (;;) {
    if (bytes.Size() - at < 8) throw EInvalidGraphic("Enhanced metafile is truncated");
    const uint32_t type = bytes.U32(at), size = bytes.U32(at + 4);
    if (size < 8 || size > bytes.Size() - at) throw EInvalidGraphic("Enhanced metafile record size is not valid");
    if (type == kEmrEof) break;
    at += size;
  }
  return info;
}

// Framing was already checked by ReadEmfHeader, so here a bad size or the end record just stops
// playback. With `strict`, a record that throws ends the playback; otherwise that record is
// skipped and the next one is played.
void PlayEmfRecords(const TMetaBytes& bytes, const TMetaInfo& info, TMetaPlayer& player, bool strict) {
  size_t at = info.FirstRecord;
  while (bytes.Size() - at >= 8) {
    const uint32_t type = bytes.U32(at), size = bytes.U32(at + 4);
    if (size < 8 || size > bytes.Size() - at || type == kEmrEof) return;
    try {
      PlayRecord(type, bytes.Sub(at, size), player);
    } catch (const EInvalidGraphic&) {
      if (strict) throw;
    }
    at += size;
  }
}
