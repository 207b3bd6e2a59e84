// The barcode batch window: the user sets up one barcode, previews it and
// writes a barcode picture for every record of the card-holder table into
// its BARCODE field. Created once at start-up, owned by the application,
// shown and hidden.
#pragma once

#include <string>

#include "barcode/barcode.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/spin.h"
#include "platform/controls/stdctrls.h"

class TBlobField;
class TMemoryStream;

class TFormBarcode : public TForm {
 public:
  explicit TFormBarcode(TComponent* owner);
  ~TFormBarcode() override;

  TLabel *Label1, *Label2, *Label3, *Label4, *Label5;
  TEdit* Edit1;  // the barcode's text
  TSpinEdit* SE_HeightPerCent;
  TRadioGroup* RGRotation;
  TEdit* Edit2;  // the add-on digits
  TRadioGroup* RGCodetyp;
  TRadioGroup* RGModulewidth;
  TCheckBox *CB_HighDensity, *CB_WidthReduce, *CB_HumanReadable, *CB_ZoomSize;
  TScrollBox* ScrollBox1;
  TBarcode* Barcode1;  // the preview, the barcode the batch stores
  TComboBox* ComboBox1;
  TButton *PrintBtn, *ExitBtn;

  void FormCreate(TObject* Sender);
  void FormShow(TObject* Sender);
  void ComboBox1Change(TObject* Sender);
  void PrintBtnClick(TObject* Sender);
  void ExitBtnClick(TObject* Sender);

  // The field of the caption the combo box shows; empty when its text is
  // none of the captions.
  std::string FieldShownInCombo() const;
  // A batch is writing pictures now.
  bool Running() const { return running_; }

 private:
  void WireControls();

  bool running_ = false;
  // Esc, the close box or 退出 asked the running batch to stop.
  bool stopRequested_ = false;
};

extern TFormBarcode* FormBarcode;

// The field chosen in the combo box; kept while the program runs.
extern std::string BarcodeFieldName;

// Draws the barcode of `barcode` into `bitmap` at `dpi` dots per inch, so
// its modules are the module width in that device's whole pixels; the
// bitmap becomes the drawn size, black on white.
void RenderBarcodeAt(TBarcode* barcode, TBitmap& bitmap, int dpi);
// Stores the drawn barcode into a picture field as a complete 1-bit BMP
// file of `dpi` dots per inch (through the designer's hidden picture, as
// the other record pictures go); `stream` is scratch space.
void StoreBarcodePicture(TBitmap& bitmap, int dpi, TBlobField* field, TMemoryStream& stream);
