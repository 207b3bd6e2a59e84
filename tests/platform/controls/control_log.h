// Test controls that write what happens to them into one shared log.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/controls/messages.h"

// Keeps log lines in arrival order, so tests can compare the whole sequence with one vector.
struct TEventLog {
  std::vector<std::string> lines;
  void Add(const std::string& s) { lines.push_back(s); }
  void Clear() { lines.clear(); }
};

// Letters are added in the fixed order S, C, A, L, R, D, so Shift with the left button gives "SL".
// An empty state gives "", which leaves two spaces in a logged move.
inline std::string ShiftText(TShiftState s) {
  std::string t;
  if (s & ssShift) t += "S";
  if (s & ssCtrl) t += "C";
  if (s & ssAlt) t += "A";
  if (s & ssLeft) t += "L";
  if (s & ssRight) t += "R";
  if (s & ssDouble) t += "D";
  return t;
}

// Wires the mouse events of any control into the log, prefixed by `name`.
inline void LogMouse(TControl* c, TEventLog& log, const std::string& name) {
  // The handlers capture the log by reference and copy the name, so the log must outlive any event
  // the control raises.
  c->OnMouseDown = [&log, name](TObject*, TMouseButton b, TShiftState s, int x, int y) {
    log.Add(name + " down " + std::to_string(int(b)) + " " + ShiftText(s) + " " + std::to_string(x) + "," +
            std::to_string(y));
  };
  c->OnMouseMove = [&log, name](TObject*, TShiftState s, int x, int y) {
    log.Add(name + " move " + ShiftText(s) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  c->OnMouseUp = [&log, name](TObject*, TMouseButton b, TShiftState s, int x, int y) {
    // Up lines leave out the shift text, unlike down and move lines.
    log.Add(name + " up " + std::to_string(int(b)) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  c->OnClick = [&log, name](TObject*) { log.Add(name + " click"); };
  c->OnDblClick = [&log, name](TObject*) { log.Add(name + " dblclick"); };
}

// A painted control that logs the messages it dispatches.
class TLogControl : public TCustomControl {
 public:
  TLogControl(TComponent* owner, TEventLog& log, std::string name = "c")
      : TCustomControl(owner), log_(log), name_(std::move(name)) {}
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_SIZE) {
      // Logging GetWidth next to the message's size lets tests check that the control's own width
      // is already updated when WM_SIZE arrives.
      TWMSize s(m);
      log_.Add(name_ + " WM_SIZE " + std::to_string(s.Width) + "x" + std::to_string(s.Height) + " width " +
               std::to_string(GetWidth()));
    }
    if (m.Msg == WM_SETFOCUS) log_.Add(name_ + " WM_SETFOCUS");
    if (m.Msg == WM_KILLFOCUS) log_.Add(name_ + " WM_KILLFOCUS");
    if (m.Msg == CM_MOUSEENTER) log_.Add(name_ + " enter");
    if (m.Msg == CM_MOUSELEAVE) log_.Add(name_ + " leave");
    // When WantArrows is set, the four arrow keys are claimed with Result 1 and never reach the
    // base dispatch. All other messages are passed on after logging.
    if (m.Msg == CM_WANTSPECIALKEY && WantArrows && m.WParam >= WPARAM(VK_LEFT) && m.WParam <= WPARAM(VK_DOWN)) {
      m.Result = 1;
      return;
    }
    TCustomControl::Dispatch(m);
  }
  std::function<void(TCanvas*)> OnPaintCanvas;
  bool WantArrows = false;
  // The extra window styles are merged in CreateParams; tests call StyleChanged after setting this
  // field so that it takes effect.
  uint32_t ExStyle = 0;

 protected:
  void CreateParams(TCreateParams& p) override {
    TCustomControl::CreateParams(p);
    p.ExStyle |= ExStyle;
  }
  void Paint() override {
    log_.Add(name_ + " paint");
    if (OnPaintCanvas) OnPaintCanvas(GetCanvas());
  }

 private:
  // A reference, so the log passed to the constructor must outlive the control.
  TEventLog& log_;
  std::string name_;
};

// A graphic control that fills itself with a colour when painted.
class TFillGraphic : public TGraphicControl {
 public:
  TFillGraphic(TComponent* owner, TColor color) : TGraphicControl(owner), color_(color) {}

 protected:
  void Paint() override {
    GetCanvas()->Brush->Color = color_;
    // The fill is far larger than any child; the tests expect only the control's own bounds to
    // change.
    GetCanvas()->FillRect(Rect(-100, -100, 1000, 1000));
  }

 private:
  TColor color_;
};

// The colour of a client image pixel as 0x00BBGGRR.
inline TColor PixelAt(const QImage& image, int x, int y) {
  // The Qt channels are packed by RGB so the result compares directly with TColor constants such
  // as clRed.
  QRgb c = image.pixel(x, y);
  return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Packs client x and y into the LPARAM that mouse and hit-test messages carry.
inline LPARAM XY(int x, int y) { return MakeLParam(x, y); }
