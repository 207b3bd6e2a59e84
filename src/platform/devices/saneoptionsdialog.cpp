/*
 * Builds the scanner options dialog from the handle's option list: Build asks for every option,
 * AddRow turns each group into a bold heading and each other usable option into a row with one
 * control, and ShowValues then reads every value back from the device. Each control's event calls
 * Apply, which sends the control's value to the device and refreshes every row, since the device
 * may round the value or change which options are active. The showing_ flag stops the events fired
 * while controls are being filled from sending anything back. Execute wraps ShowModal and keeps,
 * per caption, a depth above 8 bits chosen in a mode, restoring it when that mode comes up again.
 */
#include "platform/devices/saneoptionsdialog.h"

#include <cmath>
#include <map>

#include "platform/controls/comctrls.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/spin.h"
#include "platform/controls/stdctrls.h"
#include "platform/runtime/sysutils.h"

namespace {

constexpr int kWidth = 520;
// Each row and each group heading moves the next row down by this much.
constexpr int kRowHeight = 28;
constexpr int kTitleWidth = 190;
constexpr int kControlLeft = 204;
constexpr int kControlWidth = 230;

// The leading space lets the unit follow a number directly, as in "300 dpi"; units not listed add
// nothing.
const char* UnitText(TSaneUnit unit) {
  switch (unit) {
    case suPixel: return " 像素";
    case suBit: return " 位";
    case suMM: return " 毫米";
    case suDPI: return " dpi";
    case suPercent: return " %";
    case suMicrosecond: return " 微秒";
    default: return "";
  }
}

// Example: 25.4000092 rounds to 2540 hundredths and shows as 25.4.
std::string NumberText(double v) {
  // Fixed numbers come as binary fractions: show them to 0.01.
  return FloatToStr(std::round(v * 100) / 100);
}

// Creates a control with the given owner, places it in parent and sets its bounds.
template <class T>
T* Make(TComponent* owner, TWinControl* parent, int left, int top, int width, int height) {
  T* control = new T(owner);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

// The steps of a slider over a range: the range's own step, or a
// hundredth of a unit for fixed ranges without one.
double SliderStep(const TSaneOption& o) {
  if (o.Step > 0) return o.Step;
  return o.Kind == svFixed ? 0.01 : 1;
}

// A slider only for single-valued ranges with Max above Min and at most kMaxSliderSteps steps: an
// int range 0..100 with step 1 has 100 steps and gets one, while a fixed range 0..215.9 without
// step has 21590 steps of 0.01 and does not.
bool UsesSlider(const TSaneOption& o) {
  return o.Constraint == scRange && o.ValueCount == 1 && o.Max > o.Min &&
         (o.Max - o.Min) / SliderStep(o) <= TSaneOptionsDialog::kMaxSliderSteps;
}

}  // namespace

// The handle is kept by reference and Build reads every option from it during construction.
TSaneOptionsDialog::TSaneOptionsDialog(TComponent* owner, TSaneHandle& scanner, const std::string& caption)
    : TForm(owner), scanner_(scanner) {
  Name = "SaneOptionsDialog";
  SetBorderStyle(bsDialog);
  SetCaption(caption);
  Position = poScreenCenter;
  SetClientWidth(kWidth);
  SetClientHeight(460);
  Build();
}

// Linear search by option name; groups and skipped options have no row, so they give null.
const TSaneOptionsDialog::TRow* TSaneOptionsDialog::Row(const std::string& name) const {
  for (const TRow& row : rows_)
    if (row.Option.Name == name) return &row;
  return nullptr;
}

void TSaneOptionsDialog::Build() {
  // Option rows go into a scroll box, leaving room below it for the two buttons at 424.
  Options = Make<TScrollBox>(this, this, 8, 8, kWidth - 16, 404);
  Options->Name = "Options";
  int top = 4;
  std::vector<TSaneOption> options = scanner_.Options();
  for (const TSaneOption& o : options) AddRow(o, top);
  auto button = [this](const char* name, const char* caption, int left, TModalResult result) {
    TButton* b = Make<TButton>(this, this, left, 424, 90, 26);
    b->Name = name;
    b->SetCaption(caption);
    b->ModalResult = result;
    return b;
  };
  OkButton = button("OkButton", "扫描", kWidth - 196, mrOk);
  OkButton->Default = true;
  CancelButton = button("CancelButton", "取消", kWidth - 98, mrCancel);
  CancelButton->Cancel = true;
  // Values are filled in only after every row exists, so the refresh covers all rows.
  ShowValues();
  // Rows were placed at fixed tops, so the scroll bars are updated once at the end.
  Options->UpdateScrollBars();
}

void TSaneOptionsDialog::AddRow(const TSaneOption& o, int& top) {
  // A group adds a heading but no row, so it takes no part in Apply or ShowValues.
  if (o.Kind == svGroup) {
    TLabel* group = Make<TLabel>(this, Options, 4, top + 6, kWidth - 48, 18);
    // Bold is wider than the size the caption was measured at: a fixed size.
    group->SetAutoSize(false);
    group->GetFont()->Style = fsBold;
    group->SetCaption(o.Title);
    group->SetBounds(4, top + 6, kWidth - 48, 18);
    top += kRowHeight;
    return;
  }
  // Options of unknown type or without a name get neither a row nor space.
  if (o.Kind == svOther || o.Name.empty()) return;
  rows_.emplace_back();
  TRow& row = rows_.back();
  // The handlers keep the row's index rather than a reference: later emplace_back calls may move
  // the rows, while the index still finds the right one.
  const size_t at = rows_.size() - 1;
  row.Option = o;
  const int left = kControlLeft, width = kControlWidth;
  // Buttons carry their title as the caption, so only other kinds get a title label.
  if (o.Kind != svButton) {
    row.Title = Make<TLabel>(this, Options, 12, top + 4, kTitleWidth - 12, 18);
    row.Title->SetCaption(o.Title);
    row.Title->Hint = o.Description;
    row.Title->ShowHint = !o.Description.empty();
  }
  auto apply = [this, at](TObject*) { Apply(rows_[at]); };
  if (o.Kind == svButton) {
    row.Press = Make<TButton>(this, Options, left, top, width, 24);
    row.Press->SetCaption(o.Title);
    row.Press->OnClick = apply;
  } else if (o.Kind == svBool) {
    row.Check = Make<TCheckBox>(this, Options, left, top + 2, width, 20);
    row.Check->OnClick = apply;
  } else if ((o.Kind == svInt || o.Kind == svFixed) && o.ValueCount > 1) {
    // Arrays (gamma tables and the like) are shown, not edited here.
    row.Edit = Make<TEdit>(this, Options, left, top, width, 22);
    row.Edit->ReadOnly = true;
  } else if (UsesSlider(o)) {
    // The slider counts steps from Min, from position 0 up to (Max - Min) / step rounded, and the
    // label to its right shows the value it stands for.
    row.Slider = Make<TTrackBar>(this, Options, left, top, width - 70, 24);
    row.Slider->SetMin(0);
    row.Slider->SetMax(static_cast<int>(std::lround((o.Max - o.Min) / SliderStep(o))));
    row.Slider->OnChange = apply;
    row.Value = Make<TLabel>(this, Options, left + width - 66, top + 4, 66, 18);
  } else if (o.Constraint == scRange && o.Kind == svInt) {
    row.Spin = Make<TSpinEdit>(this, Options, left, top, width, 22);
    // Min and Max are cut toward zero for the spin box.
    row.Spin->SetMinValue(static_cast<int>(o.Min));
    row.Spin->SetMaxValue(static_cast<int>(o.Max));
    row.Spin->Increment = o.Step > 0 ? static_cast<int>(o.Step) : 1;
    row.Spin->OnExit = apply;
  } else if (o.Constraint == scNumbers || o.Constraint == scStrings) {
    row.List = Make<TComboBox>(this, Options, left, top, width, 22);
    row.List->SetStyle(csDropDownList);
    // Items are added in the order of the option's list, so the item index in Apply picks the same
    // entry from Strings or Numbers.
    if (o.Constraint == scStrings)
      for (const std::string& s : o.Strings) row.List->GetItems()->Add(s);
    else
      for (double v : o.Numbers) row.List->GetItems()->Add(NumberText(v) + UnitText(o.Unit));
    row.List->OnChange = apply;
  } else {
    // Free text, and numbers without a constraint (or a fixed range with
    // too many steps for a slider).
    row.Edit = Make<TEdit>(this, Options, left, top, width, 22);
    // Edits send only when they lose focus, not on every key.
    row.Edit->OnExit = apply;
  }
  top += kRowHeight;
}

double TSaneOptionsDialog::SliderValue(const TRow& row) const {
  const TSaneOption& o = row.Option;
  // The last position may lie past Max when the step does not divide the range: Min 0, Max 11,
  // step 3 gives positions up to 4, and 4 means 12, clamped to 11.
  return std::min(o.Max, o.Min + row.Slider->GetPosition() * SliderStep(o));
}

void TSaneOptionsDialog::Apply(TRow& row) {
  // Events fired while ShowValue fills the controls send nothing back.
  if (showing_) return;
  const TSaneOption& o = row.Option;
  if (row.Press) {
    scanner_.Press(o.Name);
  } else if (row.Check) {
    // Bools are sent as 1 or 0 through SetNumber.
    scanner_.SetNumber(o.Name, row.Check->GetChecked() ? 1 : 0);
  } else if (row.Slider) {
    scanner_.SetNumber(o.Name, SliderValue(row));
  } else if (row.Spin) {
    scanner_.SetNumber(o.Name, row.Spin->GetValue());
  } else if (row.List) {
    const int i = row.List->GetItemIndex();
    // An index outside the list, such as -1 for no selection, sends nothing.
    if (o.Constraint == scStrings && i >= 0 && i < static_cast<int>(o.Strings.size()))
      scanner_.SetString(o.Name, o.Strings[static_cast<size_t>(i)]);
    else if (o.Constraint == scNumbers && i >= 0 && i < static_cast<int>(o.Numbers.size()))
      scanner_.SetNumber(o.Name, o.Numbers[static_cast<size_t>(i)]);
  } else if (row.Edit && !row.Edit->ReadOnly) {
    if (o.Kind == svString) {
      scanner_.SetString(o.Name, row.Edit->GetText());
    } else {
      double v = 0;
      // Text that does not parse as a number sends nothing, and the refresh below puts the
      // device's value back in the edit.
      if (TryStrToFloat(row.Edit->GetText(), v)) scanner_.SetNumber(o.Name, v);
    }
  }
  // The device may have taken another value, or changed other options.
  ShowValues();
}

void TSaneOptionsDialog::ShowValues() {
  // Set for the whole pass, so every control change made while filling is ignored by Apply.
  showing_ = true;
  for (TRow& row : rows_) {
    TSaneOption now;
    // Only the active and settable flags are read again; titles, ranges and lists stay as they
    // were when the row was built.
    if (scanner_.FindOption(row.Option.Name, now)) {
      row.Option.Active = now.Active;
      row.Option.Settable = now.Settable;
    }
    ShowValue(row);
  }
  showing_ = false;
}

void TSaneOptionsDialog::ShowValue(TRow& row) {
  const TSaneOption& o = row.Option;
  // Inactive options have no value; read-only ones show theirs greyed.
  const bool editable = o.Active && o.Settable;
  for (TControl* c : {static_cast<TControl*>(row.Check), static_cast<TControl*>(row.Slider),
                      static_cast<TControl*>(row.Spin), static_cast<TControl*>(row.List),
                      static_cast<TControl*>(row.Edit), static_cast<TControl*>(row.Press)})
    if (c) c->SetEnabled(editable);
  // Labels follow activity alone, so a read-only value stays readable.
  if (row.Title) row.Title->SetEnabled(o.Active);
  if (row.Value) row.Value->SetEnabled(o.Active);
  // Inactive options and buttons have no value to read.
  if (!o.Active || row.Press) return;
  if (o.Kind == svString) {
    std::string text;
    if (!scanner_.GetString(o.Name, text)) return;
    if (row.List) row.List->SetItemIndex(row.List->GetItems()->IndexOf(text));
    if (row.Edit) row.Edit->SetText(text);
    return;
  }
  std::vector<double> values;
  // Only the first value drives the check box, slider, spin box and list; the edit shows all of
  // them.
  if (!scanner_.GetNumbers(o.Name, values) || values.empty()) return;
  const double v = values[0];
  if (row.Check) row.Check->SetChecked(v != 0);
  if (row.Slider) {
    // The position is the value's step count from Min, rounded: Min 0, step 0.01 and value 25.4
    // give position 2540.
    row.Slider->SetPosition(static_cast<int>(std::lround((v - o.Min) / SliderStep(o))));
    row.Value->SetCaption(NumberText(v) + UnitText(o.Unit));
  }
  if (row.Spin) row.Spin->SetValue(static_cast<int>(v));
  if (row.List) {
    int index = -1;
    for (size_t i = 0; i < o.Numbers.size(); ++i)
      if (std::fabs(o.Numbers[i] - v) < 1e-6) index = static_cast<int>(i);
    row.List->SetItemIndex(index);
  }
  if (row.Edit) {
    std::string text;
    // Array values are joined with commas, as in "1, 2.5, 4".
    for (size_t i = 0; i < values.size(); ++i) text += (i ? ", " : "") + NumberText(values[i]);
    row.Edit->SetText(text);
  }
}

namespace {

// A depth above 8 bits last confirmed in a scanner's dialog, with the mode
// it was chosen in: the scanner is opened anew for every scan, and the
// pixel type the program sends before the dialog sets 8 bits again (one
// bit and eight are pixel types of their own, which the program keeps).
struct TKeptDepth {
  std::string Mode;
  double Depth = 0;
};

// One map for the whole process, keyed by dialog caption and created on first use.
std::map<std::string, TKeptDepth>& KeptDepths() {
  static std::map<std::string, TKeptDepth> kept;
  return kept;
}

}  // namespace

void TSaneOptionsDialog::ForgetKeptDepths() { KeptDepths().clear(); }

bool TSaneOptionsDialog::Execute() {
  // The caption serves as the scanner's key into the kept depths.
  const std::string device = GetCaption();
  std::string mode;
  TSaneOption depth;
  const bool hasDepth = scanner_.FindOption("depth", depth) && depth.Active && depth.Settable;
  scanner_.GetString("mode", mode);
  double sent = 0;
  auto kept = KeptDepths().find(device);
  // The kept depth is set only when the depth option is active and settable, the current mode
  // equals the kept one, and the device now reports exactly 8 bits.
  if (hasDepth && kept != KeptDepths().end() && kept->second.Mode == mode && scanner_.GetNumber("depth", sent) &&
      sent == 8) {
    scanner_.SetNumber("depth", kept->second.Depth);
    // The refresh lets the dialog open with the restored depth and any options it changed.
    ShowValues();
  }
  // Cancel returns false and leaves the kept depths as they are.
  if (ShowModal() != mrOk) return false;
  double chosen = 0;
  // When mode or depth can't be read the kept entry stays; a depth of 8 or less forgets the entry
  // for this caption.
  if (scanner_.GetString("mode", mode) && scanner_.GetNumber("depth", chosen)) {
    if (chosen > 8)
      KeptDepths()[device] = {mode, chosen};
    else
      KeptDepths().erase(device);
  }
  return true;
}
