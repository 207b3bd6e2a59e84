/*
 * Edits one text item's caption and font and writes them back to the main window. OpenFor records
 * which slot and kind of text it serves and fills the boxes. For a data-field text it also binds
 * the rich edit to the field. The font button changes the font of both boxes. OK copies the result
 * to that slot's card and print controls and then closes.
 */
#include "designer/editbox.h"

#include "designer/main.h"
#include "records/dbpicsu.h"

TFormEditBox* FormEditBox = nullptr;

namespace {

template <class T>
T* Make(TFormEditBox* form, const char* name, int left, int top, int width, int height) {
  T* control = new T(form);
  control->Name = name;
  control->SetParent(form);
  control->SetBounds(left, top, width, height);
  return control;
}

}  // namespace

// ColorToRGB resolves system colours first. The weights 299, 587 and 114 add up to 1000, so the
// result stays in 0..255. Yellow (255,255,0) gives 225, which is over 160, so it gets dark grey.
// Blue (0,0,255) gives 29, so it keeps clWindow.
TColor ReadableBackground(TColor text) {
  const TColor rgb = ColorToRGB(text);
  // Perceived lightness, 0..255.
  const int light = (299 * GetRValue(rgb) + 587 * GetGValue(rgb) + 114 * GetBValue(rgb)) / 1000;
  return light > 160 ? TColor(0x404040) : clWindow;
}

void TFormEditBox::ShowFontReadably() {
  const TColor back = ReadableBackground(Edit1->GetFont()->Color);
  Edit1->SetColor(back);
  AAAA->SetColor(back);
}

TFormEditBox::TFormEditBox(TComponent* owner) : TForm(owner) {
  Name = "FormEditBox";
  SetCaption("文本");
  Position = poMainFormCenter;
  SetClientWidth(400);
  SetClientHeight(260);
  Edit1 = Make<TEdit>(this, "Edit1", 8, 8, 384, 28);
  AAAA = Make<TDBRichEdit>(this, "AAAA", 8, 44, 384, 140);
  Label1 = Make<TLabel>(this, "Label1", 8, 190, 384, 28);
  Label1->GetFont()->Color = clRed;
  Label1->WordWrap = true;
  Button1 = Make<TButton>(this, "Button1", 228, 226, 75, 25);
  Button1->SetCaption("字体");
  Button2 = Make<TButton>(this, "Button2", 316, 226, 75, 25);
  Button2->SetCaption("确定");
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  Button2->OnClick = [this](TObject* s) { Button2Click(s); };
  // No cancel button: Escape closes the window unapplied, as its close box.
  CloseOnEscape(this);
}

TFormEditBox::~TFormEditBox() {
  if (FormEditBox == this) FormEditBox = nullptr;
}

// The font is assigned before ShowFontReadably so the background matches the new colour. Titles
// hide the rich edit because they have no field behind them.
void TFormEditBox::OpenFor(int index, bool isTitle, const std::string& caption, TFont* font, const std::string& field,
                           TDataSource* source) {
  BoundIndex = index;
  BoundIsTitle = isTitle;
  Edit1->SetText(caption);
  Edit1->GetFont()->Assign(font);
  if (isTitle) {
    AAAA->Hide();
    Label1->SetCaption("这是静态文本");
  } else {
    AAAA->SetDataSource(source);
    AAAA->SetDataField(field);
    AAAA->GetFont()->Assign(font);
    AAAA->Show();
    Label1->SetCaption("这是数据库字段文本,上面是字段名，下面是该字段当前记录的数据");
  }
  ShowFontReadably();
  Show();
}

// The dialog starts from the caption's current font. A cancelled dialog leaves both boxes as they
// were.
void TFormEditBox::Button1Click(TObject*) {
  TFontDialog* dialog = MainWindow()->FontDialog1;
  dialog->Font.Assign(Edit1->GetFont());
  if (dialog->Execute()) {
    Edit1->GetFont()->Assign(&dialog->Font);
    AAAA->GetFont()->Assign(&dialog->Font);
    ShowFontReadably();
    Edit1->Repaint();
  }
}

// Nothing is written without the main window or with a slot outside 0..kTextSlots-1, but the
// window closes either way.
void TFormEditBox::Button2Click(TObject*) {
  TMainForm* f = MainWindow();
  const int k = BoundIndex;
  if (f && k >= 0 && k < kTextSlots) {
    const size_t i = size_t(k);
    const std::string text = Edit1->GetText();
    if (BoundIsTitle) {
      f->QRTitleLabels[i]->GetFont()->Assign(Edit1->GetFont());
      f->QRTitleLabels[i]->SetCaption(text);
      f->CheckListBox2->GetItems()->Put(k, text);
      f->TitleLabels[i]->GetFont()->Assign(Edit1->GetFont());
      // The card shows the new text at once, not at the next repaint.
      f->TitleLabels[i]->SetCaption(text);
    } else {
      // For a field text the typed words rename only its list entry and grid column titles. The
      // texts on the card still show the field's data and take only the font.
      f->CheckListBox1->GetItems()->Put(k, text);
      // A grid may hold fewer columns than there are text slots, so the column is checked before
      // it is renamed.
      if (k < f->DBGrid1->Columns()->Count()) f->DBGrid1->Columns()->Items(k)->Title()->SetCaption(text);
      if (FormPicEdit && FormPicEdit->DBGrid1 && k < FormPicEdit->DBGrid1->Columns()->Count())
        FormPicEdit->DBGrid1->Columns()->Items(k)->Title()->SetCaption(text);
      f->QRDBTexts[i]->GetFont()->Assign(Edit1->GetFont());
      f->DBTexts[i]->GetFont()->Assign(Edit1->GetFont());
    }
  }
  Close();
}
