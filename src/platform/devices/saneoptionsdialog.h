// The scanner's own dialog: built from the options the device describes,
// group by group: a range as a slider (or a spin box when it has too many
// steps for one), a list of numbers or texts as a drop-down list, a switch
// as a check box, free text and numbers as edits, a button as a button.
// Every change goes to the device at once (options depend on each other,
// such as the depths a mode offers), and the dialog then shows what the
// device made of it; options the device reports inactive or read-only are
// shown greyed. OK scans with these settings, Cancel scans nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/forms.h"
#include "platform/devices/sane.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TScrollBox;
class TSpinEdit;
class TTrackBar;

class TSaneOptionsDialog : public TForm {
 public:
  // `scanner` is open and stays so while the dialog lives.
  TSaneOptionsDialog(TComponent* owner, TSaneHandle& scanner, const std::string& caption);

  // Runs the dialog modally through the dialog service; true for OK. The
  // depth confirmed last for this scanner (the caption) comes back when
  // the scanner is in the same mode again.
  bool Execute();
  // Forgets the kept depths (tests start afresh).
  static void ForgetKeptDepths();

  // One shown option and its control (one of the pointers is set).
  struct TRow {
    TSaneOption Option;
    TLabel* Title = nullptr;
    TLabel* Value = nullptr;  // beside a slider: the value it stands for
    TCheckBox* Check = nullptr;
    TTrackBar* Slider = nullptr;
    TSpinEdit* Spin = nullptr;
    TComboBox* List = nullptr;
    TEdit* Edit = nullptr;
    TButton* Press = nullptr;
  };
  const std::vector<TRow>& Rows() const { return rows_; }
  // The row of an option; null when the device has no such option.
  const TRow* Row(const std::string& name) const;

  TScrollBox* Options = nullptr;
  TButton* OkButton = nullptr;
  TButton* CancelButton = nullptr;

  // Sliders have at most this many steps; larger ranges get a spin box.
  static constexpr int kMaxSliderSteps = 2000;

 private:
  void Build();
  void AddRow(const TSaneOption& option, int& top);
  // Sends what the row's control holds to the device, then shows all again.
  void Apply(TRow& row);
  void ShowValues();
  void ShowValue(TRow& row);
  double SliderValue(const TRow& row) const;

  TSaneHandle& scanner_;
  std::vector<TRow> rows_;
  bool showing_ = false;  // values are being shown: the controls' events send nothing
};
