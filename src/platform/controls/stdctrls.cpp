/*
 * Implements the standard controls (label, push, check and radio buttons, group box, edit, memo,
 * list box and combo box), each drawn on its own canvas in Paint and driven by messages in
 * Dispatch. Text is stored as UTF-8 std::string, but every caret and selection position counts
 * UTF-16 units of a QString, so the edits convert with Q and S before measuring or cutting. An
 * edit keeps its selection as an anchor and a caret plus the ordered selStart_ and selLength_
 * copy. Flags such as editing_ and typing_ tell text-change handlers whether the new text came
 * from the control itself or from code. List and combo items report inserts and deletes through
 * callbacks, so the chosen index stays on the same entry.
 */
#include "platform/controls/stdctrls.h"

#include <climits>

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QString>
#include <algorithm>

namespace {

// Q and S convert between the stored UTF-8 text and the QString used to measure and cut it.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string S(const QString& s) { return s.toStdString(); }

}  // namespace

// TLabel --------------------------------------------------------------------------------

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 65, 17);
  ControlStyle |= csReplicatable;
}

void TLabel::SetAutoSize(bool v) {
  autoSize_ = v;
  AdjustBounds();
}

void TLabel::SetTransparent(bool v) {
  transparent_ = v;
  Invalidate();
}

void TLabel::AdjustBounds() {
  // Word-wrapped labels keep the size they are given; only single-line auto-sized labels are
  // measured.
  if (!autoSize_ || WordWrap) return;
  TBitmap measure;
  // The measuring canvas comes from a 1-by-1 bitmap that carries the label's font.
  measure.SetSize(1, 1);
  measure.GetCanvas()->Font->Assign(GetFont());
  std::string shown = StripHotkey(GetText());
  // An empty caption is measured as one space so that the height still follows the font.
  TSize size = measure.GetCanvas()->TextExtent(shown.empty() ? std::string(" ") : shown);
  int left = GetLeft();
  // Right-justified labels keep their right edge: a label at left 10 and width 65 whose text
  // measures 40 moves to left 35.
  if (Alignment == taRightJustify) left = GetLeft() + GetWidth() - size.cx;
  SetBounds(left, GetTop(), shown.empty() ? GetWidth() : size.cx, size.cy);
}

void TLabel::Dispatch(TMessage& m) {
  TGraphicControl::Dispatch(m);
  // The base handles the message first, so the new text or font is in place before the label is
  // measured.
  if (m.Msg == CM_TEXTCHANGED || m.Msg == CM_FONTCHANGED) {
    AdjustBounds();
    Invalidate();
  }
}

void TLabel::Paint() {
  TCanvas* c = GetCanvas();
  TRect r = GetClientRect();
  if (!transparent_) FillSolid(c, r, GetColor());
  c->Font->Assign(GetFont());
  std::string shown = StripHotkey(GetText());
  TSize size = c->TextExtent(shown);
  // Any layout other than top or centre puts the text's bottom on the label's bottom; centring
  // splits the spare height, so a 17-pixel label with 13-pixel text gets y 2.
  int y = Layout == tlTop ? 0 : Layout == tlCenter ? (r.Height() - size.cy) / 2 : r.Height() - size.cy;
  if (shown.empty()) return;
  int x = r.Left;
  // Centring splits the spare width: a 65-pixel label with 40-pixel text starts the text at x 12.
  if (Alignment == taCenter) x = r.Left + (r.Width() - size.cx) / 2;
  if (Alignment == taRightJustify) x = r.Right - size.cx;
  // Clipped to the label, not to the text's cell: an underline lies below
  // the cell, and the label shows it as the printed text does.
  c->BkMode = TRANSPARENT;
  // The font colour is saved and restored, so a disabled label's grey doesn't stay in the canvas
  // font after Paint.
  const TColor keep = c->Font->Color;
  if (!GetEnabled()) c->Font->Color = clGrayText;
  c->TextRect(r, x, y, shown);
  c->Font->Color = keep;
}

// TButtonControl ------------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* owner) : TCustomControl(owner) {
  // The click comes from the button itself, not from the generic release.
  ControlStyle &= ~csClickEvents;
  TabStop = true;
}

void TButtonControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (CanFocus()) SetFocus();
      // pressed_ marks a press that began on this control; only such a press can turn into a click
      // on release.
      pressed_ = true;
      Invalidate();
      break;
    case WM_LBUTTONUP:
      if (pressed_) {
        pressed_ = false;
        Invalidate();
        TWMMouse mouse(m);
        // The button lets the mouse go before its click runs: a window the
        // click shows (a scan's progress window) takes clicks meanwhile.
        if (GetMouseCapture()) SetMouseCapture(false);
        // The click runs only when the release lies inside the client area and the control is
        // still enabled, so dragging off before releasing cancels it.
        if (PtInRect(GetClientRect(), {mouse.XPos, mouse.YPos}) && GetEnabled()) UserClick();
        // If the click destroyed the control, nothing after this point may touch it, so the base
        // dispatch is skipped.
        if (!IsWindow(this)) return;
      }
      break;
    case WM_KEYUP:
      // Space activates the button when the key is released, matching the mouse.
      if (m.WParam == WPARAM(VK_SPACE) && GetEnabled()) UserClick();
      break;
  }
  TCustomControl::Dispatch(m);
}

// TButton -------------------------------------------------------------------------------

TButton::TButton(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 75, 25); }

void TButton::Click() {
  // The button's ModalResult goes to the parent form before the generic click runs.
  if (TCustomForm* form = GetParentForm(this)) form->ModalResult = ModalResult;
  TButtonControl::Click();
}

void TButton::Dispatch(TMessage& m) {
  // Enter presses the default button and Escape the cancel button of the form.
  if (m.Msg == CM_DIALOGKEY && GetEnabled() && GetVisible()) {
    // Enter also clicks whichever button has the focus; Escape clicks only a cancel button. Result
    // 1 reports the key as used.
    if ((m.WParam == WPARAM(VK_RETURN) && (Default || Focused())) || (m.WParam == WPARAM(VK_ESCAPE) && Cancel)) {
      Click();
      m.Result = 1;
      return;
    }
  }
  TButtonControl::Dispatch(m);
}

void TButton::Paint() {
  TCanvas* c = GetCanvas();
  TRect r = GetClientRect();
  FillSolid(c, r, clBtnFace);
  TRect frame = r;
  // A pressed button swaps the light and dark edges so it looks sunken.
  if (Pressed())
    Frame3D(c, frame, clBtnShadow, clBtnHighlight, 1);
  else
    Frame3D(c, frame, clBtnHighlight, cl3DDkShadow, 1);
  c->Font->Assign(GetFont());
  DrawCaption(c, r, GetText(), taCenter, GetEnabled());
}

// TCheckBox -----------------------------------------------------------------------------

namespace {

void PaintMark(TCustomControl* self, TCanvas* c, const TRect& box, bool round, bool on, bool grayed, bool enabled) {
  c->Brush->Style = bsSolid;
  // Grayed or disabled marks get a face-coloured fill instead of the window colour.
  c->Brush->Color = grayed || !enabled ? clBtnFace : clWindow;
  c->Pen->Color = clBtnShadow;
  c->Pen->Mode = pmCopy;
  c->Pen->Width = 1;
  c->Pen->Style = psSolid;
  if (round)
    c->Ellipse(box);
  else
    c->Rectangle(box);
  // An unchecked, ungrayed mark is just the empty box or circle.
  if (!on && !grayed) return;
  const TColor ink = enabled && !grayed ? clWindowText : clGrayText;
  if (!round) {
    // A grey tick on a grey box for the third state.
    DrawCheckGlyph(self->ClientImage(), box, ink);
    return;
  }
  c->Brush->Color = ink;
  TRect dot = box;
  // The radio dot is the circle shrunk by 3 pixels on each side, so a 13-pixel box leaves a
  // 7-pixel dot.
  InflateRect(dot, -3, -3);
  c->Ellipse(dot);
}

void PaintButtonWithMark(TCustomControl* self, TCanvas* c, bool round, bool on, bool grayed, TAlignment alignment) {
  TRect r = self->GetClientRect();
  FillSolid(c, r, self->GetColor());
  // The mark is 13 pixels square and centred vertically; in a 17-pixel control its top is 2.
  int top = (r.Height() - 13) / 2;
  // taRightJustify puts the caption to the right of the mark, so the mark goes at the left; any
  // other alignment puts the mark at the right edge.
  bool markLeft = alignment == taRightJustify;
  TRect box = markLeft ? Rect(0, top, 13, top + 13) : Rect(r.Right - 13, top, r.Right, top + 13);
  PaintMark(self, c, box, round, on, grayed, self->GetEnabled());
  c->Font->Assign(self->GetFont());
  // The caption starts or ends 4 pixels away from the 13-pixel mark.
  TRect text = markLeft ? Rect(17, 0, r.Right, r.Bottom) : Rect(0, 0, r.Right - 17, r.Bottom);
  DrawCaption(c, text, self->GetText(), taLeftJustify, self->GetEnabled());
}

}  // namespace

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 97, 17); }

void TCheckBox::SetState(TCheckBoxState state) {
  // Setting the current state again does nothing. Any real change fires Click, whether it comes
  // from code or from the user.
  if (state == state_) return;
  state_ = state;
  Invalidate();
  Click();
}

void TCheckBox::UserClick() {
  // The user's click cycles unchecked, checked and (when allowed) grayed.
  switch (state_) {
    case cbUnchecked: SetState(cbChecked); break;
    case cbChecked: SetState(AllowGrayed ? cbGrayed : cbUnchecked); break;
    case cbGrayed: SetState(cbUnchecked); break;
  }
}

void TCheckBox::Paint() {
  PaintButtonWithMark(this, GetCanvas(), false, state_ == cbChecked, state_ == cbGrayed, Alignment);
}

// TRadioButton --------------------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 113, 17); }

void TRadioButton::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  Invalidate();
  // Unchecking leaves the siblings alone and fires no click.
  if (!v) return;
  // Checking unchecks every other TRadioButton under the same parent. Each of those takes the
  // early return for false, so the recursion goes only one level deep.
  if (TWinControl* parent = GetParent())
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i)); other && other != this)
        other->SetChecked(false);
  Click();
}

// Radio buttons always draw their mark on the left and are never grayed.
void TRadioButton::Paint() { PaintButtonWithMark(this, GetCanvas(), true, checked_, false, taRightJustify); }

// TGroupBox -----------------------------------------------------------------------------

TGroupBox::TGroupBox(TComponent* owner) : TCustomControl(owner) {
  // The group box accepts child controls placed inside it.
  ControlStyle |= csAcceptsControls;
  SetBounds(0, 0, 185, 105);
}

void TGroupBox::Paint() {
  GetCanvas()->Font->Assign(GetFont());
  PaintGroupFrame(GetCanvas(), GetClientRect(), GetText(), GetColor(), GetEnabled());
}

// TCustomEdit ---------------------------------------------------------------------------

namespace {
// The characters the keyboard makes of Ctrl with a letter.
constexpr char16_t kCtrlA = 1, kCtrlC = 3, kCtrlV = 22, kCtrlX = 24, kCtrlZ = 26;

// Moves the caret of a selection that runs from `anchor` to `caret`;
// without `extend` the selection collapses onto the caret.
void MoveEditCaret(int& anchor, int& caret, int pos, bool extend, int length) {
  // A position past either end is clamped: pos -1 with length 5 gives 0, and pos 9 gives 5.
  caret = std::clamp(pos, 0, length);
  if (!extend) anchor = caret;
}

// One line of an edit's text: where it starts and its length without the
// line break.
struct TEditLine {
  int start, length;
};

// The lines of a multi-line edit's text: CR LF, a lone CR and a lone LF
// each end a line (text pasted from other programs brings any of them); a
// line break at the end starts an empty last line, where the caret goes.
std::vector<TEditLine> EditLines(const QString& all) {
  std::vector<TEditLine> lines;
  int start = 0;
  for (int i = 0; i < int(all.size()); ++i) {
    if (all[i] != u'\r' && all[i] != u'\n') continue;
    lines.push_back({start, i - start});
    // A CR directly followed by an LF is consumed as one break. The text "a\r\nb\n" gives the
    // lines {0,1}, {3,1} and the empty {5,0}.
    if (all[i] == u'\r' && i + 1 < int(all.size()) && all[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  lines.push_back({start, int(all.size()) - start});
  return lines;
}

// The position in `line` (drawn from x 2) nearest to x: the caret goes to
// the nearer edge of the character under the point.
int EditPositionInLine(TCanvas* c, const QString& line, int x) {
  int col = 0;
  for (; col < int(line.size()); ++col) {
    // Each column is tested against the midpoint of the character at that column. For a character
    // spanning text x 10 to 20, a text x of 14 lands before it and 15 lands after it.
    int left = c->TextWidth(S(line.left(col))), right = c->TextWidth(S(line.left(col + 1)));
    if (x - 2 < (left + right + 1) / 2) break;
  }
  return col;
}

// Draws one line of edit text from x 2 at y, the part [from, to) as
// selected and the caret before `caret` (-1: none); positions count from
// the line's start.
void DrawEditLine(TCanvas* c, const TRect& clip, int y, int height, const QString& line, int from, int to,
                  int caret) {
  // The whole line is drawn first; the selected part is then painted over in highlight colours.
  c->TextRect(clip, 2, y, S(line));
  auto xOf = [&](int pos) { return 2 + c->TextWidth(S(line.left(pos))); };
  if (from < to) {
    TRect band = Rect(xOf(from), y, xOf(to), y + height);
    // The highlight band is cut at the clip's right edge so it stays inside the control.
    band.Right = std::min(band.Right, clip.Right);
    FillSolid(c, band, clHighlight);
    const TColor text = c->Font->Color;
    c->Font->Color = clHighlightText;
    c->TextRect(band, band.Left, y, S(line.mid(from, to - from)));
    c->Font->Color = text;
  }
  // The caret is a 1-pixel bar, drawn only while it lies left of the clip's right edge.
  if (caret >= 0 && xOf(caret) < clip.Right) FillSolid(c, Rect(xOf(caret), y, xOf(caret) + 1, y + height), clWindowText);
}
}  // namespace

TCustomEdit::TCustomEdit(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 121, 25);
  SetColor(clWindow);
  SetCursor(crIBeam);
  TabStop = true;
  ControlStyle &= ~csSetCaption;
}

void TCustomEdit::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

// Lengths count UTF-16 units, so a character outside the basic plane counts as two.
int TCustomEdit::TextLength() const { return int(Q(GetText()).size()); }

void TCustomEdit::SetSelStart(int v) {
  // Setting the start drops any selection, and the anchor and caret both go to the clamped start.
  selStart_ = anchor_ = caret_ = std::clamp(v, 0, TextLength());
  selLength_ = 0;
  Invalidate();
}

void TCustomEdit::SetSelLength(int v) {
  // The length is cut to the text after the start, and the caret goes to its end: start 3 and
  // length 10 in a 5-unit text give length 2 and caret 5.
  selLength_ = std::clamp(v, 0, TextLength() - selStart_);
  anchor_ = selStart_;
  caret_ = selStart_ + selLength_;
  Invalidate();
}

std::string TCustomEdit::GetSelText() const { return S(Q(GetText()).mid(selStart_, selLength_)); }

void TCustomEdit::SelectAll() {
  selStart_ = anchor_ = 0;
  selLength_ = caret_ = TextLength();
  Invalidate();
}

void TCustomEdit::ReplaceRange(int start, int length, const std::string& text) {
  QString all = Q(GetText());
  start = std::clamp(start, 0, int(all.size()));
  length = std::clamp(length, 0, int(all.size()) - start);
  QString insert = Q(text);
  // Case conversion applies only to the inserted text, not to the text already in the edit.
  if (CharCase == ecUpperCase) insert = insert.toUpper();
  if (CharCase == ecLowerCase) insert = insert.toLower();
  if (MaxLength > 0) {
    // Room is MaxLength less the text that remains after the removal: with a limit of 10, 8 units
    // of text and 2 replaced, room is 4, so a 6-unit paste keeps 4.
    int room = MaxLength - (int(all.size()) - length);
    if (room < int(insert.size())) insert.truncate(std::max(room, 0));
  }
  // Only one level of undo is kept: the text as it was before this change.
  undoText_ = GetText();
  canUndo_ = true;
  all.replace(start, length, insert);
  selStart_ = anchor_ = caret_ = start + int(insert.size());
  selLength_ = 0;
  // While editing_ is set, the CM_TEXTCHANGED handler leaves the caret and the undo state as they
  // were set here.
  editing_ = true;
  SetText(S(all));
  editing_ = false;
  Modified = true;
}

void TCustomEdit::SetSelText(const std::string& text) { ReplaceRange(selStart_, selLength_, text); }

void TCustomEdit::TypeText(const std::string& text) {
  // ReplaceRange doesn't check ReadOnly, so the check is made here.
  if (ReadOnly) return;
  SetSelText(text);
}

void TCustomEdit::MoveCaret(int pos, bool extend) {
  MoveEditCaret(anchor_, caret_, pos, extend, TextLength());
  // selStart_ and selLength_ are the ordered form of the anchor and caret: anchor 7 and caret 3
  // give start 3 and length 4.
  selStart_ = std::min(anchor_, caret_);
  selLength_ = std::abs(caret_ - anchor_);
  Invalidate();
}

int TCustomEdit::LinePosition(int lineStep, int column) const {
  const QString all = Q(GetText());
  // A single-line edit is one line, so column 0 means its start and any other column means its
  // end.
  if (!MultiLine()) return column == 0 ? 0 : int(all.size());
  const std::vector<TEditLine> lines = EditLines(all);
  int line = 0;
  while (line + 1 < int(lines.size()) && caret_ > lines[size_t(line)].start + lines[size_t(line)].length) ++line;
  if (column < 0) column = caret_ - lines[size_t(line)].start;  // keep the caret's column
  // A step past the first or last line stays on that line, and the column is cut to the target
  // line's length.
  const TEditLine& target = lines[size_t(std::clamp(line + lineStep, 0, int(lines.size()) - 1))];
  return target.start + std::min(column, target.length);
}

int TCustomEdit::PositionAt(int x, int y) {
  TCanvas* c = GetCanvas();
  c->Font->Assign(GetFont());
  const QString all = Q(GetText());
  const std::vector<TEditLine> lines = MultiLine() ? EditLines(all) : std::vector<TEditLine>{{0, int(all.size())}};
  // The row is y less the 1-pixel top margin, divided by the line height (at least 1) and clamped
  // to the lines; a click below the text picks the last line.
  const TEditLine& line = lines[size_t(std::clamp((y - 1) / std::max(1, c->TextHeight("0")), 0, int(lines.size()) - 1))];
  return line.start + EditPositionInLine(c, all.mid(line.start, line.length), x);
}

void TCustomEdit::Undo() {
  if (!canUndo_) return;
  std::string back = undoText_;
  // The current text becomes the saved text, so a second Undo brings the change back.
  undoText_ = GetText();
  editing_ = true;
  SetText(back);
  editing_ = false;
  // The caret lands at the old selection start, cut to the length of the restored text.
  selStart_ = anchor_ = caret_ = std::min(selStart_, TextLength());
  selLength_ = 0;
}

void TCustomEdit::CopyToClipboard() {
  // Nothing is copied without a selection or without a running Qt application.
  if (selLength_ > 0 && QGuiApplication::instance()) QGuiApplication::clipboard()->setText(Q(GetSelText()));
}

void TCustomEdit::CutToClipboard() {
  if (ReadOnly || selLength_ == 0) return;
  CopyToClipboard();
  ClearSelection();
}

void TCustomEdit::PasteFromClipboard() {
  if (ReadOnly || !QGuiApplication::instance()) return;
  QString text = QGuiApplication::clipboard()->text();
  // A single-line edit keeps only the clipboard text before the first CR or LF.
  if (!MultiLine()) text = text.section(QRegularExpression("[\r\n]"), 0, 0);
  SetSelText(S(text));
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case CM_TEXTCHANGED:
      // Text set from code puts the caret at the start, as the platform does.
      if (!editing_) {
        selStart_ = anchor_ = caret_ = 0;
        selLength_ = 0;
        // Clearing canUndo_ means Undo never brings back text from before a value set from code.
        canUndo_ = false;
      }
      // Change runs for text set from code and for edits alike; this message never reaches the
      // base dispatch.
      Change();
      return;
    case WM_LBUTTONDOWN: {
      if (CanFocus()) SetFocus();
      // A click places the caret (Shift extends the selection); dragging selects.
      const TWMMouse mouse(m);
      MoveCaret(PositionAt(mouse.XPos, mouse.YPos), (mouse.Keys & MK_SHIFT) != 0);
      // selecting_ marks a drag that began in this edit; it lasts until the button is released or
      // the focus leaves.
      selecting_ = true;
      break;
    }
    case WM_MOUSEMOVE:
      // The button must still be down, so a move after a release that went elsewhere doesn't
      // extend the selection.
      if (selecting_ && (m.WParam & MK_LBUTTON)) {
        const TWMMouse mouse(m);
        MoveCaret(PositionAt(mouse.XPos, mouse.YPos), true);
      }
      break;
    case WM_LBUTTONUP: selecting_ = false; break;
    case CM_ENTER:
      // Only single-line edits select their whole text on entry.
      if (AutoSelect && !MultiLine()) SelectAll();
      Invalidate();  // the caret shows
      break;
    case CM_EXIT:
      selecting_ = false;
      Invalidate();
      break;
    case WM_CHAR: {
      char16_t ch = char16_t(m.WParam);
      if (ch == VK_BACK) {
        if (ReadOnly) break;
        // With no selection, backspace removes the unit before the caret; at position 0 it does
        // nothing.
        if (selLength_ == 0 && selStart_ > 0) {
          int at = selStart_ - 1;
          QString all = Q(GetText());
          if (at > 0 && all[at] == '\n' && all[at - 1] == '\r') --at;  // a line break goes whole
          ReplaceRange(at, selStart_ - at, "");
        } else {
          ClearSelection();
        }
      } else if (ch == kCtrlA) {
        SelectAll();
      } else if (ch == kCtrlC) {
        CopyToClipboard();
      } else if (ch == kCtrlV) {
        PasteFromClipboard();
      } else if (ch == kCtrlX) {
        CutToClipboard();
      } else if (ch == kCtrlZ) {
        Undo();
      } else if (ch == VK_RETURN) {
        // Enter inserts CR LF only in a multi-line edit.
        if (MultiLine()) TypeText("\r\n");
      } else if (ch >= 0x20 && ch != 0x7F) {
        TypeText(S(QString(QChar(ch))));
      }
      break;
    }
    case WM_KEYDOWN: {
      bool shift = (KeyDataToShiftState(m.LParam) & ssShift) != 0;
      switch (int(m.WParam)) {
        // Without Shift an arrow first collapses a selection to its edge.
        // A line break is one step.
        case VK_LEFT: {
          const bool pair = caret_ >= 2 && Q(GetText()).mid(caret_ - 2, 2) == "\r\n";
          MoveCaret(shift || selLength_ == 0 ? caret_ - (pair ? 2 : 1) : selStart_, shift);
          break;
        }
        case VK_RIGHT: {
          const bool pair = Q(GetText()).mid(caret_, 2) == "\r\n";
          MoveCaret(shift || selLength_ == 0 ? caret_ + (pair ? 2 : 1) : selStart_ + selLength_, shift);
          break;
        }
        // Home and End go to the ends of the caret's line; Up and Down to
        // the same column of the next line.
        case VK_HOME: MoveCaret(LinePosition(0, 0), shift); break;
        // The INT_MAX column is cut to the line's length, so End lands at the end of the caret's
        // line.
        case VK_END: MoveCaret(LinePosition(0, INT_MAX), shift); break;
        case VK_UP:
          // A single-line edit ignores Up and Down here.
          if (MultiLine()) MoveCaret(LinePosition(-1, -1), shift);
          break;
        case VK_DOWN:
          if (MultiLine()) MoveCaret(LinePosition(1, -1), shift);
          break;
        case VK_DELETE:
          if (ReadOnly) break;
          if (selLength_ == 0) {
            // Delete directly before a CR LF removes both characters.
            int len = Q(GetText()).mid(selStart_, 2) == "\r\n" ? 2 : 1;
            ReplaceRange(selStart_, len, "");
          } else {
            ClearSelection();
          }
          break;
      }
      break;
    }
  }
  // Every message except CM_TEXTCHANGED reaches the base dispatch after the edit has handled it.
  TCustomControl::Dispatch(m);
}

void TCustomEdit::Paint() {
  TCanvas* c = GetCanvas();
  TRect r = GetClientRect();
  // A disabled edit is filled with the button face colour instead of its own colour.
  FillSolid(c, r, GetEnabled() ? GetColor() : clBtnFace);
  c->Font->Assign(GetFont());
  c->BkMode = TRANSPARENT;
  const int lineHeight = c->TextHeight("0");
  const bool focused = Focused();
  // An unfocused edit shows its selection only when HideSelection is off; the caret appears only
  // while focused.
  const bool showSelection = focused || !HideSelection;
  const QString all = Q(GetText());
  const std::vector<TEditLine> lines = MultiLine() ? EditLines(all) : std::vector<TEditLine>{{0, int(all.size())}};
  // Lines start 1 pixel down, the same margin PositionAt removes.
  int y = 1;
  for (const TEditLine& at : lines) {
    const int start = at.start, end = start + at.length;
    const QString line = all.mid(start, at.length);
    const int from = std::max(selStart_, start) - start, to = std::min(selStart_ + selLength_, end) - start;
    const bool caretHere = focused && caret_ >= start && caret_ <= end;
    DrawEditLine(c, r, y, lineHeight, line, showSelection ? from : 0, showSelection ? to : 0,
                 caretHere ? caret_ - start : -1);
    y += lineHeight;
    // Drawing stops once the next line would start below the client area.
    if (y > r.Bottom) break;
  }
}

// TMemo ---------------------------------------------------------------------------------

std::vector<std::string> SplitMemoLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Unlike EditLines, an empty text gives no lines and a final break adds none: "a\r\nb\r\n" gives
  // "a" and "b".
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

namespace {

// The memo's lines over its text: a final line break ends the last line
// and adds no empty one.
class TMemoStrings : public TStrings {
 public:
  explicit TMemoStrings(TMemo* memo) : memo_(memo) {}
  // Every call splits the memo's current text again, so the lines keep no state of their own.
  int Count() const override { return int(Split().size()); }
  std::string Get(int index) const override { return Split().at(Check(index)); }
  void Put(int index, const std::string& s) override {
    auto lines = Split();
    lines.at(Check(index)) = s;
    Join(lines);
  }
  // Lines carry no objects: GetObject returns null and PutObject ignores its arguments.
  TObject* GetObject(int) const override { return nullptr; }
  void PutObject(int, TObject*) override {}
  void Insert(int index, const std::string& s) override {
    auto lines = Split();
    if (index < 0 || index > int(lines.size())) throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
    lines.insert(lines.begin() + index, s);
    Join(lines);
  }
  void Delete(int index) override {
    auto lines = Split();
    lines.erase(lines.begin() + Check(index));
    Join(lines);
  }
  void Clear() override { memo_->SetText(""); }

 private:
  size_t Check(int index) const {
    if (index < 0 || index >= Count()) throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
    return size_t(index);
  }
  std::vector<std::string> Split() const { return SplitMemoLines(memo_->GetText()); }
  void Join(const std::vector<std::string>& lines) {
    std::string text;
    // Every line is written back ending in CR LF, so any lone CR or LF breaks become CR LF.
    for (const std::string& line : lines) text += line + "\r\n";
    memo_->SetText(text);
  }
  TMemo* memo_;
};

}  // namespace

// lines_ owns the TMemoStrings, which reads and writes this memo's text.
TMemo::TMemo(TComponent* owner) : TCustomEdit(owner), lines_(std::make_unique<TMemoStrings>(this)) {
  SetBounds(0, 0, 185, 89);
  // Multi-line edits never select all on entry anyway; turning AutoSelect off records that.
  AutoSelect = false;
}

TMemo::~TMemo() = default;

// TCustomListBox ------------------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 121, 97);
  SetColor(clWindow);
  TabStop = true;
  // The list reports its own clicks (on release, once the choice moved).
  ControlStyle = csSetCaption | csDoubleClicks | csOpaque;
  // The item callbacks keep the focus and the anchor on the same entries as items are inserted and
  // deleted.
  items_.Inserted = [this](int i) { ItemInserted(i); };
  items_.Deleted = [this](int i) { ItemDeleted(i); };
  items_.Changed = [this] {
    UpdateScrollBar();
    Invalidate();
  };
}

// At least one row is counted, and an ItemHeight of 0 is treated as 1.
int TCustomListBox::RowsInView() const { return std::max(GetClientHeight() / std::max(ItemHeight, 1), 1); }

void TCustomListBox::UpdateScrollBar() {
  const int count = items_.Count(), rows = RowsInView();
  // A list that grew taller or lost entries shows no empty rows at its end.
  topIndex_ = std::clamp(topIndex_, 0, std::max(count - rows, 0));
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  info.nMin = 0;
  info.nMax = std::max(count - 1, 0);
  info.nPage = unsigned(rows);
  info.nPos = topIndex_;
  ::SetScrollInfo(this, SB_VERT, info, true);
  // The scroll bar appears only when the entries don't all fit.
  ShowScrollBarNow(SB_VERT, count > rows);
}

bool TCustomListBox::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos) {
  if (TCustomControl::DoMouseWheel(shift, wheelDelta, mousePos)) return true;
  // Three rows a notch, as the platform scrolls lists.
  SetTopIndex(topIndex_ - wheelDelta / WHEEL_DELTA * 3);
  return true;
}

void TCustomListBox::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::ItemInserted(int index) {
  for (int* at : {&itemIndex_, &anchor_})
    if (*at >= index && *at >= 0) ++*at;
}

void TCustomListBox::ItemDeleted(int index) {
  for (int* at : {&itemIndex_, &anchor_}) {
    // Deleting the focused or anchor entry sets that index to -1; entries after the deleted one
    // shift up by one.
    if (*at == index)
      *at = -1;
    else if (*at > index)
      --*at;
  }
}

void TCustomListBox::SetItemIndex(int index) {
  // Indices out of range become -1, meaning no focus.
  if (index < -1 || index >= items_.Count()) index = -1;
  // Setting the current index again does nothing, and no Click fires here.
  if (index == itemIndex_) return;
  MoveFocus(index);
}

void TCustomListBox::MoveFocus(int index) {
  itemIndex_ = index;
  // Keep the focus in view.
  int rows = RowsInView();
  // Out-of-view focus scrolls the list: with 4 rows and top 0, index 6 makes top 3.
  if (index >= 0 && index < topIndex_) topIndex_ = index;
  if (index >= topIndex_ + rows) topIndex_ = index - rows + 1;
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::SetMultiSelect(bool v) {
  if (v == multiSelect_) return;
  multiSelect_ = v;
  // Switching modes clears every per-entry mark and the anchor, but keeps the focus index.
  for (int i = 0; i < items_.Count(); ++i) items_.SetSelected(i, false);
  anchor_ = -1;
  Invalidate();
}

bool TCustomListBox::GetSelected(int index) const {
  const bool chosen = items_.GetSelected(index);  // raises for a bad index
  // In single-select mode only the focused entry counts as selected, whatever the per-entry marks
  // say.
  return multiSelect_ ? chosen : index == itemIndex_;
}

void TCustomListBox::SetSelected(int index, bool v) {
  if (multiSelect_) {
    items_.SetSelected(index, v);
    Invalidate();
    return;
  }
  if (GetSelected(index) == v) return;
  // Unselecting the focused entry in single-select mode clears the focus.
  SetItemIndex(v ? index : -1);
}

int TCustomListBox::GetSelCount() const {
  // -1 marks a list that doesn't keep a count of selected entries.
  if (!multiSelect_) return -1;
  int count = 0;
  for (int i = 0; i < items_.Count(); ++i) count += items_.GetSelected(i) ? 1 : 0;
  return count;
}

void TCustomListBox::SetTopIndex(int index) {
  const int before = topIndex_;
  // UpdateScrollBar clamps the new top, so the list repaints only if the clamped value moved.
  topIndex_ = index;
  UpdateScrollBar();
  if (topIndex_ != before) Invalidate();
}

int TCustomListBox::ItemAtPos(TPoint p, bool existing) const {
  // Points left, right or above the rows give -1, or Count when existing is false; points below
  // the last entry are treated the same way.
  if (p.x < 0 || p.x >= GetClientWidth() || p.y < 0) return existing ? -1 : items_.Count();
  int index = topIndex_ + p.y / std::max(ItemHeight, 1);
  if (index >= items_.Count()) return existing ? -1 : items_.Count();
  return index;
}

TRect TCustomListBox::ItemRect(int index) const {
  // Rows above topIndex_ get a negative y.
  int y = (index - topIndex_) * ItemHeight;
  return Rect(0, y, GetClientWidth(), y + ItemHeight);
}

void TCustomListBox::UserSelect(int index, TShiftState shift) {
  if (index < 0 || index >= items_.Count()) return;
  if (!multiSelect_) {
    SetItemIndex(index);
    return;
  }
  const bool ctrl = (shift & ssCtrl) != 0;
  // A Shift run needs a valid anchor; without one, Shift acts like a plain click.
  const bool run = (shift & ssShift) && anchor_ >= 0 && anchor_ < items_.Count();
  // Ctrl keeps what is chosen; a plain click or Shift run starts afresh.
  if (!ctrl)
    for (int i = 0; i < items_.Count(); ++i) items_.SetSelected(i, false);
  if (run) {
    // The run covers anchor to index in either direction; the anchor stays, so later Shift clicks
    // pivot on it.
    for (int i = std::min(anchor_, index); i <= std::max(anchor_, index); ++i) items_.SetSelected(i, true);
  } else {
    // A plain click selects the entry and Ctrl toggles it; both move the anchor here.
    items_.SetSelected(index, !ctrl || !items_.GetSelected(index));
    anchor_ = index;
  }
  // MoveFocus repaints even when the focus stays the same, unlike SetItemIndex.
  MoveFocus(index);
}

void TCustomListBox::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN: {
      if (CanFocus()) SetFocus();
      TWMMouse mouse(m);
      int index = ItemAtPos({mouse.XPos, mouse.YPos});
      if (index >= 0) {
        UserSelect(index, KeysToShiftState(mouse.Keys));
        pressed_ = true;
        ItemPressed(index, mouse.XPos);
      }
      break;
    }
    case WM_LBUTTONDBLCLK: {
      // The first click of the pair reported the choice on its release;
      // the second press reports the double click, and its release nothing.
      if (CanFocus()) SetFocus();
      TWMMouse mouse(m);
      int index = ItemAtPos({mouse.XPos, mouse.YPos});
      if (index >= 0) UserSelect(index);
      // Clearing pressed_ keeps the release after a double click from firing Click.
      pressed_ = false;
      DblClick();
      break;
    }
    case WM_LBUTTONUP:
      if (pressed_) {
        pressed_ = false;
        // The base handles the release before Click runs, and the message is not passed to it a
        // second time.
        TCustomControl::Dispatch(m);
        Click();
        return;
      }
      break;
    case WM_KEYDOWN: {
      int key = int(m.WParam), rows = std::max(GetClientHeight() / std::max(ItemHeight, 1), 1);
      int target = itemIndex_;
      // With no focus (-1), both Down and Up move to entry 0.
      if (key == VK_DOWN) target = itemIndex_ + 1;
      if (key == VK_UP) target = std::max(itemIndex_ - 1, 0);
      if (key == VK_HOME) target = 0;
      if (key == VK_END) target = items_.Count() - 1;
      // Page keys move by a screenful of rows, stopping at the first or last entry.
      if (key == VK_NEXT) target = std::min(itemIndex_ + rows, items_.Count() - 1);
      if (key == VK_PRIOR) target = std::max(itemIndex_ - rows, 0);
      if (target != itemIndex_ && target >= 0 && target < items_.Count()) {
        // Only Shift is passed on, so in a multi-select list the arrow keys replace or extend the
        // selection but never toggle it.
        UserSelect(target, KeyDataToShiftState(m.LParam) & ssShift);
        TCustomControl::Dispatch(m);
        Click();
        return;
      }
      break;
    }
    case CM_WANTSPECIALKEY:
      if (ClaimNavigationKeys(m)) return;
      break;
    case WM_VSCROLL: {
      const TWMScroll scroll(m);
      int top = topIndex_;
      switch (scroll.ScrollCode) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= RowsInView(); break;
        case SB_PAGEDOWN: top += RowsInView(); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: top = scroll.Pos; break;
        case SB_TOP: top = 0; break;
        // SB_BOTTOM asks for Count, which UpdateScrollBar clamps so the last page is full.
        case SB_BOTTOM: top = items_.Count(); break;
        default: break;
      }
      SetTopIndex(top);
      // Scroll messages never reach the base dispatch.
      return;
    }
    case WM_SIZE:
      TCustomControl::Dispatch(m);
      // A new height changes the number of rows, so the top and the scroll bar are recomputed.
      UpdateScrollBar();
      return;
  }
  TCustomControl::Dispatch(m);
}

void TCustomListBox::DrawItem(int index, TRect rect, bool selected) {
  TCanvas* c = GetCanvas();
  FillSolid(c, rect, selected ? clHighlight : GetColor());
  c->Font->Assign(GetFont());
  if (selected) c->Font->Color = clHighlightText;
  DrawCaption(c, Rect(rect.Left + 2, rect.Top, rect.Right, rect.Bottom), items_.Get(index), taLeftJustify,
              GetEnabled());
}

void TCustomListBox::Paint() {
  TRect r = GetClientRect();
  FillSolid(GetCanvas(), r, GetColor());
  // Painting starts at topIndex_ and stops at the first row below the client area.
  for (int i = topIndex_; i < items_.Count(); ++i) {
    TRect row = ItemRect(i);
    if (row.Top >= r.Bottom) break;
    DrawItem(i, row, multiSelect_ ? items_.GetSelected(i) : i == itemIndex_);
  }
}

// TComboBox -----------------------------------------------------------------------------

TComboBox::TComboBox(TComponent* owner) : TCustomControl(owner) {
  SetBounds(0, 0, 145, 21);
  SetColor(clWindow);
  TabStop = true;
  ControlStyle = csSetCaption | csDoubleClicks | csOpaque;
  // Unlike the list box, the combo keeps no anchor, so only itemIndex_ shifts on insert.
  items_.Inserted = [this](int i) {
    if (itemIndex_ >= i && itemIndex_ >= 0) ++itemIndex_;
  };
  items_.Deleted = [this](int i) { ItemDeleted(i); };
  items_.Changed = [this] { Invalidate(); };
}

void TComboBox::CreateParams(TCreateParams& params) {
  TCustomControl::CreateParams(params);
  // Sunken like an edit; the drop-down button sits inside the edge.
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TComboBox::ItemDeleted(int index) {
  if (itemIndex_ == index) {
    itemIndex_ = -1;
    // A drop-down list shows only entries, so losing the chosen entry empties its text; an
    // editable combo keeps what is shown.
    if (style_ == csDropDownList) TControl::SetText("");
  } else if (itemIndex_ > index) {
    --itemIndex_;
  }
}

int TComboBox::MatchIndex(const std::string& text) const {
  for (int i = 0; i < items_.Count(); ++i)
    if (SameText(items_.Get(i), text)) return i;
  return -1;
}

void TComboBox::SetItemIndex(int index) {
  if (index < -1 || index >= items_.Count()) index = -1;
  itemIndex_ = index;
  // TControl::SetText bypasses the combo's own SetText, which would look up a match again.
  TControl::SetText(index >= 0 ? items_.Get(index) : std::string());
  Invalidate();
}

void TComboBox::SetText(const std::string& text) {
  int match = MatchIndex(text);
  if (style_ == csDropDownList) {
    // A drop-down list can only show entries, so text with no match empties it.
    SetItemIndex(match);
    return;
  }
  // An editable combo keeps any text and points itemIndex_ at the matching entry, or -1 when none
  // matches.
  itemIndex_ = match;
  TControl::SetText(text);
}

void TComboBox::SetStyle(TComboBoxStyle style) {
  style_ = style;
  // A drop-down list with nothing chosen shows no text.
  if (style_ == csDropDownList && itemIndex_ < 0) TControl::SetText("");
  Invalidate();
}

void TComboBox::Clear() {
  items_.Clear();
  SetItemIndex(-1);
}

void TComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TComboBox::Select(int index) {
  if (index < 0 || index >= items_.Count()) return;
  itemIndex_ = index;
  TControl::SetText(items_.Get(index));
  Invalidate();
  // Unlike SetItemIndex, Select is the user's pick: it fires Click and then Change, and skips
  // Change if Click destroyed the combo.
  Click();
  if (!IsWindow(this)) return;
  Change();
}

void TComboBox::DropDown() {
  droppedDown_ = true;
  if (OnDropDown) OnDropDown(this);
  // OnDropDown may destroy the combo, so nothing runs after it in that case.
  if (!IsWindow(this)) return;
  // In the program the entries open under the control for the user to pick.
  if (ShowsRealWindows() && HandleAllocated() && items_.Count() > 0) {
    QMenu list;
    for (int i = 0; i < items_.Count(); ++i) list.addAction(Q(items_.Get(i)))->setData(i);
    // Under the whole box, edge included, at least as wide as it.
    list.setMinimumWidth(GetWidth());
    const TRect edge = FrameInsets();
    // The menu opens at the box's outer bottom-left corner: the client origin moved out past the
    // left edge and down past the bottom edge.
    TPoint p = ClientToScreen({-edge.Left, GetClientHeight() + edge.Bottom});
    // exec runs the menu modally and returns the chosen action, or null when the menu is
    // dismissed.
    QAction* chosen = list.exec(QPoint(p.x, p.y));
    droppedDown_ = false;
    if (OnCloseUp) OnCloseUp(this);
    // Each action's data holds its entry's index.
    if (chosen) Select(chosen->data().toInt());
    return;
  }
}

void TComboBox::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_LBUTTONDOWN: {
      if (CanFocus()) SetFocus();
      // A press on the text of an editable combo places the caret; the
      // button (or a list's whole face) drops the list down.
      const TWMMouse mouse(m);
      // In csSimple the whole face is text; in an editable drop-down, only the part left of the
      // button is.
      if (style_ != csDropDownList && (style_ == csSimple || mouse.XPos < TextAreaRight())) {
        MoveTextCaret(TextPositionAt(mouse.XPos), (mouse.Keys & MK_SHIFT) != 0);
        selecting_ = true;
      } else if (style_ != csSimple) {
        DropDown();
      }
      break;
    }
    case WM_MOUSEMOVE:
      if (selecting_ && (m.WParam & MK_LBUTTON)) MoveTextCaret(TextPositionAt(TWMMouse(m).XPos), true);
      break;
    case WM_LBUTTONUP: selecting_ = false; break;
    case CM_TEXTCHANGED:
      // Text from code or a chosen entry: the caret goes to its end.
      if (!typing_) anchor_ = caret_ = int(Q(GetText()).size());
      break;
    case CM_ENTER:
    case CM_EXIT:
      selecting_ = false;
      Invalidate();  // the caret shows only with the focus
      break;
    case WM_KEYDOWN: {
      int key = int(m.WParam);
      // Editing keys act on the text only in the editable styles.
      if (style_ != csDropDownList && (key == VK_LEFT || key == VK_RIGHT || key == VK_HOME || key == VK_END ||
                                       key == VK_DELETE)) {
        EditKey(key, (KeyDataToShiftState(m.LParam) & ssShift) != 0);
        return;
      }
      int target = itemIndex_;
      // Only a drop-down list reaches this point with Left or Right, and there they step through
      // the entries like Up and Down.
      if (key == VK_DOWN || key == VK_RIGHT) target = itemIndex_ + 1;
      if (key == VK_UP || key == VK_LEFT) target = std::max(itemIndex_ - 1, 0);
      if (key == VK_HOME && style_ == csDropDownList) target = 0;
      if (key == VK_END && style_ == csDropDownList) target = items_.Count() - 1;
      if (target != itemIndex_ && target >= 0 && target < items_.Count()) {
        Select(target);
        return;
      }
      break;
    }
    case WM_CHAR: {
      // Typing edits the text of a drop-down combo; a list jumps to the
      // first entry that starts with the letter.
      char16_t ch = char16_t(m.WParam);
      if (style_ == csDropDownList) {
        QString letter = QString(QChar(ch));
        for (int i = 0; i < items_.Count(); ++i)
          if (Q(items_.Get(i)).startsWith(letter, Qt::CaseInsensitive)) {
            // Typing the letter of the current entry again stays on that entry.
            if (i != itemIndex_) Select(i);
            break;
          }
        // Characters never reach the base dispatch in any style.
        return;
      }
      if (ch == kCtrlA) {
        anchor_ = 0;
        caret_ = int(Q(GetText()).size());
        Invalidate();
      } else if (ch == VK_BACK) {
        const int from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
        // With no selection, backspace removes the unit before the caret; at 0 both ends are 0 and
        // ReplaceText does nothing.
        ReplaceText(from == to ? std::max(0, from - 1) : from, to, {});
      } else if (ch >= 0x20 && ch != 0x7F) {
        const int from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
        const int kept = int(Q(GetText()).size()) - (to - from);
        // A key is dropped when the text outside the selection is already MaxLength long: with a
        // limit of 5, 5 units and no selection, nothing is typed.
        if (MaxLength <= 0 || kept < MaxLength) ReplaceText(from, to, S(QString(QChar(ch))));
      }
      return;
    }
    case CM_WANTSPECIALKEY:
      if (ClaimNavigationKeys(m)) return;
      break;
  }
  TCustomControl::Dispatch(m);
}

// The drop-down button takes the rightmost 17 pixels.
int TComboBox::TextAreaRight() const { return style_ == csSimple ? GetClientWidth() : GetClientWidth() - 17; }

int TComboBox::TextPositionAt(int x) {
  TCanvas* c = GetCanvas();
  c->Font->Assign(GetFont());
  return EditPositionInLine(c, Q(GetText()), x);
}

void TComboBox::MoveTextCaret(int pos, bool extend) {
  MoveEditCaret(anchor_, caret_, pos, extend, int(Q(GetText()).size()));
  Invalidate();
}

void TComboBox::EditKey(int key, bool shift) {
  const int from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
  const int length = int(Q(GetText()).size());
  switch (key) {
    case VK_LEFT: MoveTextCaret(shift || from == to ? caret_ - 1 : from, shift); break;
    case VK_RIGHT: MoveTextCaret(shift || from == to ? caret_ + 1 : to, shift); break;
    case VK_HOME: MoveTextCaret(0, shift); break;
    case VK_END: MoveTextCaret(length, shift); break;
    case VK_DELETE: ReplaceText(from, from == to ? std::min(length, to + 1) : to, {}); break;
  }
}

void TComboBox::ReplaceText(int from, int to, const std::string& typed) {
  QString text = Q(GetText());
  const QString insert = Q(typed);
  // An empty range replaced by nothing changes nothing and fires no Change.
  if (from == to && insert.isEmpty()) return;
  text.replace(from, to - from, insert);
  // typing_ keeps the CM_TEXTCHANGED handler from moving the caret to the end.
  typing_ = true;
  // The index follows the text: typing an entry's text exactly selects that entry, and any other
  // text sets -1.
  itemIndex_ = MatchIndex(S(text));
  TControl::SetText(S(text));
  typing_ = false;
  anchor_ = caret_ = from + int(insert.size());
  Invalidate();
  // Each edit fires Change, but not Click.
  Change();
}

void TComboBox::Paint() {
  TCanvas* c = GetCanvas();
  TRect r = GetClientRect();
  FillSolid(c, r, GetEnabled() ? GetColor() : clBtnFace);
  TRect text = Rect(0, 0, TextAreaRight(), r.Bottom);
  if (style_ != csSimple) {
    TRect button = Rect(text.Right, r.Top, r.Right, r.Bottom);
    FillSolid(c, button, clBtnFace);
    TRect frame = button;
    Frame3D(c, frame, clBtnHighlight, cl3DDkShadow, 1);
    DrawArrowGlyph(ClientImage(), frame, adDown, GetEnabled());
  }
  c->Font->Assign(GetFont());
  // A drop-down list or a disabled combo draws its text as a plain caption, with no caret or
  // selection.
  if (style_ == csDropDownList || !GetEnabled()) {
    DrawCaption(c, Rect(2, 0, text.Right - 1, r.Bottom), GetText(), taLeftJustify, GetEnabled());
    return;
  }
  c->BkMode = TRANSPARENT;
  const int height = c->TextHeight("0");
  const bool focused = Focused();
  const int from = std::min(anchor_, caret_), to = std::max(anchor_, caret_);
  // The single line is centred vertically, and its top is never above 0.
  DrawEditLine(c, text, std::max(0, (r.Bottom - height) / 2), height, Q(GetText()), focused ? from : 0,
               focused ? to : 0, focused ? caret_ : -1);
}
