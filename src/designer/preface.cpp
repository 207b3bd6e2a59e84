/*
 * Builds in code a borderless 533 by 414 splash form: an image that fills it, painted once with
 * the start-up artwork, and a 19-pixel navy status bar along the bottom. Dispatch sends hit-test
 * messages to WMNCHitTest so the window can be dragged. Clicking the bar closes the form and opens
 * the maker's page through the shell.
 */
#include "designer/preface.h"

#include "platform/controls/input.h"
#include "platform/runtime/shellapi.h"

TStarForm* StarForm = nullptr;
const char* const kMakerWebPage = "https://www.example.com/";

TStarForm::TStarForm(TComponent* owner) : TForm(owner) {
  Name = "StarForm";
  SetCaption("Cardwright");
  SetBorderStyle(bsNone);
  Position = poScreenCenter;
  SetClientWidth(533);
  SetClientHeight(414);

  Image1 = new TImage(this);
  Image1->Name = "Image1";
  Image1->SetParent(this);
  Image1->SetAlign(alClient);

  Label1 = new TLabel(this);
  Label1->Name = "Label1";
  Label1->SetParent(this);
  Label1->SetAutoSize(false);
  // The height set here becomes the bar's height; bottom alignment then stretches the bar across
  // the form and pins it under the image.
  Label1->SetBounds(0, 414 - 19, 533, 19);
  Label1->SetAlign(alBottom);
  Label1->Alignment = taCenter;
  Label1->SetColor(clNavy);
  Label1->GetFont()->Color = clAqua;
  Label1->GetFont()->Name = "宋体";
  Label1->GetFont()->Height = -19;
  Label1->GetFont()->Charset = GB2312_CHARSET;
  Label1->SetCaption("正在初始化....  Cardwright  www.example.com");
  Label1->SetCursor(crHandPoint);
  Label1->OnClick = [this](TObject* s) { Label1Click(s); };
  DrawArtwork();
}

TStarForm::~TStarForm() {
  if (StarForm == this) StarForm = nullptr;
}

void TStarForm::DrawArtwork() {
  // The start-up artwork: a card on a navy ground with the product's name.
  TCanvas* canvas = Image1->GetCanvas();
  canvas->Brush->Color = clNavy;
  // Fills only the part above the status bar, which is 414 - 19 = 395 pixels high.
  canvas->FillRect(Rect(0, 0, 533, 414 - 19));
  canvas->Brush->Color = clWhite;
  canvas->FillRect(Rect(96, 80, 436, 294));
  canvas->Brush->Color = 0xC08000;
  canvas->FillRect(Rect(96, 80, 436, 124));
  canvas->Font->Name = "宋体";
  canvas->Font->Charset = GB2312_CHARSET;
  canvas->Font->Height = -28;
  canvas->Font->Color = clWhite;
  canvas->TextOut(112, 88, "Cardwright");
  canvas->Font->Height = -18;
  canvas->Font->Color = clNavy;
  canvas->Brush->Color = clWhite;
  canvas->TextOut(112, 160, "证卡、胸卡、名片设计");
  canvas->TextOut(112, 196, "批量打印");
}

void TStarForm::Dispatch(TMessage& message) {
  if (message.Msg == WM_NCHITTEST) {
    WMNCHitTest(message);
    return;
  }
  TForm::Dispatch(message);
}

void TStarForm::WMNCHitTest(TMessage& message) {
  // Dragged by any point while the left button is held.
  message.Result = GetAsyncKeyState(VK_LBUTTON) < 0 ? HTCAPTION : HTCLIENT;
}

void TStarForm::Label1Click(TObject*) {
  Close();
  ShellExecute(GetHandle(), "", kMakerWebPage, "", "", SW_SHOWNORMAL);
}
