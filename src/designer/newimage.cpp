/*
 * Builds in code a fixed-size modal dialog that asks for a width and a height in millimetres. Each
 * size is an edit box tied to an up-down with a range of 0 to 10000. The OK button runs CheckInput
 * and sets ModalResult only when both boxes pass, so a bad entry keeps the dialog open; Cancel
 * closes with mrCancel and checks nothing. After the dialog closes, WidthMm and HeightMm read the
 * boxes. The global pointer is cleared only by the instance it points to.
 */
#include "designer/newimage.h"

#include "platform/controls/dialogs.h"
#include "platform/runtime/sysutils.h"

Tnewimageform* newimageform = nullptr;

namespace {

template <class T>
T* Make(Tnewimageform* form, TWinControl* parent, int left, int top, int width, int height) {
  // The form is the owner, so it frees every control made here.
  T* control = new T(form);
  control->SetParent(parent);
  control->SetBounds(left, top, width, height);
  return control;
}

void Label(Tnewimageform* form, TWinControl* parent, const char* caption, int left, int top) {
  auto* label = Make<TLabel>(form, parent, left, top, 30, 16);
  label->SetCaption(caption);
}

// Refuses with a message and puts the cursor into the box.
bool Refuse(TEdit* edit, const std::string& message) {
  ShowMessage(message);
  if (edit->CanFocus()) {
    edit->SetFocus();
    edit->SelectAll();
  }
  return false;
}

// Trimmed text that is not an integer, such as "abc", falls back to the up-down's position.
int SizeOf(TEdit* edit, TUpDown* upDown) {
  int value = 0;
  return TryStrToInt(Trim(edit->GetText()), value) ? value : upDown->GetPosition();
}

}  // namespace

Tnewimageform::Tnewimageform(TComponent* owner) : TForm(owner) {
  Name = "newimageform";
  SetCaption("新建版图");
  Position = poScreenCenter;
  SetBorderStyle(bsDialog);
  SetClientWidth(300);
  SetClientHeight(180);
  GroupBox1 = Make<TGroupBox>(this, this, 12, 8, 236, 90);
  GroupBox1->SetCaption("长宽");
  auto row = [this](const char* caption, int top, TEdit*& edit, TUpDown*& upDown, const char* name,
                    const char* upName) {
    Label(this, GroupBox1, caption, 16, top + 3);
    edit = Make<TEdit>(this, GroupBox1, 52, top, 100, 21);
    edit->Name = name;
    upDown = Make<TUpDown>(this, GroupBox1, 152, top, 16, 21);
    upDown->Name = upName;
    upDown->SetMin(0);
    upDown->SetMax(10000);
    // Without thousands separators, an associated value of 1000 stays "1000", which the integer
    // parses accept.
    upDown->Thousands = false;
    upDown->SetAssociate(edit);
    Label(this, GroupBox1, "毫米", 176, top + 3);
  };
  row("宽:", 22, ImageWidth, WidthJustfy, "ImageWidth", "WidthJustfy");
  row("高：", 54, ImageHeight, HeighJustfy, "ImageHeight", "HeighJustfy");
  OkButton = Make<TButton>(this, this, 56, 112, 75, 25);
  OkButton->Name = "OkButton";
  OkButton->SetCaption("确定");
  // The typed sizes are checked before the dialog closes.
  OkButton->OnClick = [this](TObject*) {
    if (CheckInput()) ModalResult = mrOk;
  };
  OkButton->Default = true;
  CancelButton1 = Make<TButton>(this, this, 140, 112, 75, 25);
  CancelButton1->Name = "CancelButton1";
  CancelButton1->SetCaption("取消");
  CancelButton1->ModalResult = mrCancel;
  CancelButton1->Cancel = true;
}

Tnewimageform::~Tnewimageform() {
  if (newimageform == this) newimageform = nullptr;
}

int Tnewimageform::WidthMm() const { return SizeOf(ImageWidth, WidthJustfy); }
int Tnewimageform::HeightMm() const { return SizeOf(ImageHeight, HeighJustfy); }

// Checks run on the width, then the height, and stop at the first bad box, testing for a number,
// then the range, then a whole number. So "12.5" gets the whole-number message, while "0.5" and
// "20000" get the range message.
bool Tnewimageform::CheckInput() {
  // The up-downs hold the largest side the caller allows.
  for (auto [edit, upDown] : {std::pair{ImageWidth, WidthJustfy}, std::pair{ImageHeight, HeighJustfy}}) {
    const std::string text = Trim(edit->GetText());
    const int largest = upDown->GetMax();
    double typed = 0;
    int whole = 0;
    if (!TryStrToFloat(text, typed)) return Refuse(edit, "请输入数字！");
    // Written negated so that a NaN also fails the range.
    if (!(typed >= 1 && typed <= largest))
      return Refuse(edit, "尺寸应在1到" + IntToStr(largest) + "毫米之间！\n最大的版图为" + IntToStr(largest) + " x " +
                              IntToStr(largest) + "毫米。");
    if (!TryStrToInt(text, whole)) return Refuse(edit, "请输入整数！");
  }
  return true;
}
