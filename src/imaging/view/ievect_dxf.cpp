// TPixVect: import of the lines, circles and arcs of a text DXF drawing as
// objects. The drawing's extents (when its header gives them) are fitted
// into the picture; without them one drawing unit is one pixel, with y
// measured up from the picture's bottom edge. Numbers always use ".".
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <string_view>

#include "imaging/view/ievect.h"
#include "imaging/view/ievect_stream.h"

namespace {

std::string_view Trimmed(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// The group code and value lines of a drawing, one pair at a time: a
// drawing holds millions of lines, and only the current pair is needed.
// A code line that is not a number is -1; an odd last line is no pair.
class TPairs {
 public:
  explicit TPairs(std::string_view text) : text_(text) { Next(); }

  bool Done() const { return done_; }
  int Code() const { return code_; }
  std::string_view Value() const { return value_; }

  void Next() {
    std::string_view code;
    done_ = !Line(code) || !Line(value_);
    if (done_) return;
    auto r = std::from_chars(code.data(), code.data() + code.size(), code_);
    if (r.ec != std::errc() || r.ptr != code.data() + code.size()) code_ = -1;
  }

 private:
  bool Line(std::string_view& line) {
    if (at_ >= text_.size()) return false;
    size_t end = text_.find('\n', at_);
    if (end == std::string_view::npos) end = text_.size();
    line = Trimmed(text_.substr(at_, end - at_));
    at_ = end + 1;
    return true;
  }

  std::string_view text_;
  size_t at_ = 0;
  bool done_ = false;
  int code_ = -1;
  std::string_view value_;
};

// A drawing value; anything that is not a finite number of sane size is a
// damaged file.
double Number(std::string_view s) {
  double v = 0;
  const char* b = s.data();
  if (!s.empty() && *b == '+') ++b;
  auto r = std::from_chars(b, s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(v) || std::fabs(v) > 1e12)
    throw EIEVectorError("DXF: bad number \"" + std::string(s) + "\"");
  return v;
}

int32_t ToPixel(double v) {
  if (!std::isfinite(v) || std::fabs(v) > 1e9) throw EIEVectorError("DXF: coordinate out of range");
  return int32_t(std::trunc(v));
}

// The values of the codes asked for, from the current pair on up to the
// next entity (code 0), where the pairs come back.
std::map<int, double> EntityValues(TPairs& p) {
  std::map<int, double> v;
  for (; !p.Done() && p.Code() != 0; p.Next())
    if (p.Code() == 10 || p.Code() == 20 || p.Code() == 11 || p.Code() == 21 || p.Code() == 40 ||
        p.Code() == 50 || p.Code() == 51)
      v[p.Code()] = Number(p.Value());
  return v;
}

// Codes 10 and 20 from the current pair on, in any order, up to the end.
void FindXY(TPairs& p, double& x, double& y) {
  bool gotX = false, gotY = false;
  for (; !p.Done() && !(gotX && gotY); p.Next()) {
    if (p.Code() == 10 && !gotX) x = Number(p.Value()), gotX = true;
    else if (p.Code() == 20 && !gotY) y = Number(p.Value()), gotY = true;
  }
}

}  // namespace

bool TPixVect::ImportDXFStream(TStream* stream) {
  bool ok = true;
  try {
    std::string text;
    const int64_t size = stream->GetSize() - stream->GetPosition();
    if (size > 0) {
      text.resize(size_t(size));
      IEVReadExact(stream, text.data(), size);
    }
    TBitmap* picture = GetFBitmap();
    const double W = picture ? picture->GetWidth() : 0, H = picture ? picture->GetHeight() : 0;
    double s = 1.0, v = 0, xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    TIEVObject a = templ_;
    a.BeginShape = a.EndShape = iesNONE;
    a.ShapeWidth = 10;
    a.ShapeHeight = 20;
    a.PenWidth = 1;
    a.BitmapIdx = -1;
    static const char* const sections[] = {"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"};
    TPairs p(text);
    int section = 0, imported = 0;
    auto X = [&](double x) { return ToPixel((x - xmin) * s); };
    auto Y = [&](double y) { return ToPixel(H - std::trunc((y - ymin) * s) - v); };
    while (!p.Done()) {
      const int code = p.Code();
      const std::string_view value = p.Value();
      p.Next();
      if (code == 0 && value == "SECTION") {
        // The pair after it names the section; it is passed over either way.
        section = 0;
        if (!p.Done() && p.Code() == 2)
          for (int k = 0; k < 6; ++k)
            if (p.Value() == sections[k]) section = k + 1;
        if (!p.Done()) p.Next();
        continue;
      }
      if (section == 1 && code == 9 && value == "$EXTMIN") {
        FindXY(p, xmin, ymin);
      } else if (section == 1 && code == 9 && value == "$EXTMAX") {
        FindXY(p, xmax, ymax);
        s = std::min(H / (ymax - ymin + 1), W / (xmax - xmin + 1));
        // A drawing that cannot be fitted (an empty picture, reversed or
        // degenerate extents) is refused.
        if (!(s > 0) || !std::isfinite(s)) throw EIEVectorError("DXF: extents give no scale");
        v = H - std::trunc((ymax - ymin) * s);
      } else if (section == 5 && code == 0 && (value == "LINE" || value == "CIRCLE" || value == "ARC")) {
        if (++imported > kMaxDXFObjects) throw EIEVectorError("DXF: too many objects");
        std::map<int, double> e = EntityValues(p);
        TIEVObject o = a;
        if (value == "LINE") {
          o.Kind = iekLINE;
          o.x1 = X(e[10]), o.y1 = Y(e[20]), o.x2 = X(e[11]), o.y2 = Y(e[21]);
        } else {
          const double cx = e[10], cy = e[20], r = e[40];
          o.Kind = value == "ARC" ? iekARC : iekELLIPSE;
          o.x1 = X(cx - r), o.y1 = Y(cy - r), o.x2 = X(cx + r), o.y2 = Y(cy + r);
          if (value == "ARC") {
            std::swap(o.x1, o.x2);
            std::swap(o.y1, o.y2);
            o.ArcStart = 2 * M_PI - e[50] * M_PI / 180;
            o.ArcEnd = 2 * M_PI - e[51] * M_PI / 180;
          }
        }
        AddVObject(o);
      }
    }
  } catch (const Exception&) {
    ok = false;
  } catch (const std::exception&) {
    ok = false;
  }
  Update();
  return ok;
}

bool TPixVect::ImportDXF(const std::string& name) {
  try {
    TFileStream f(name, fmOpenRead | fmShareDenyWrite);
    return ImportDXFStream(&f);
  } catch (const Exception&) {
    Update();
    return false;
  }
}
