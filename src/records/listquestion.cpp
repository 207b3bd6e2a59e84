/*
 * Builds the modal yes/no dialog in code and shows it once per question. The constructor places
 * the labels, the list and the two buttons at fixed pixel positions in the dialog's font.
 * AskAboutListed fills them for one question, shows the form modally and deletes it when ShowModal
 * returns. Keys are caught by the form's key preview handler, which clicks a button; each button's
 * ModalResult then ends ShowModal.
 */
#include "records/listquestion.h"

#include <memory>

#include "platform/controls/stdctrls.h"

namespace {

// Creates a control with the form as owner and parent, gives it the form's font, and sets its
// bounds in client pixels.
template <class T>
T* Place(TFormListQuestion* form, const char* name, int left, int top, int width, int height) {
  T* control = new T(form);
  control->Name = name;
  control->SetParent(form);
  control->SetFont(form->GetFont());
  control->SetBounds(left, top, width, height);
  return control;
}

}  // namespace

TFormListQuestion::TFormListQuestion(TComponent* owner) : TForm(owner) {
  Name = "FormListQuestion";
  SetBorderStyle(bsDialog);
  Position = poMainFormCenter;
  GetFont()->Name = "宋体";
  GetFont()->Height = -13;
  GetFont()->Charset = GB2312_CHARSET;
  SetClientWidth(520);
  SetClientHeight(380);
  Summary = Place<TLabel>(this, "Summary", 12, 12, 496, 17);
  Details = Place<TLabel>(this, "Details", 12, 34, 496, 17);
  Items = Place<TListBox>(this, "Items", 12, 58, 496, 240);
  Question = Place<TLabel>(this, "Question", 12, 308, 496, 17);
  YesButton = Place<TButton>(this, "YesButton", 318, 344, 90, 25);
  YesButton->SetCaption("是(&Y)");
  YesButton->ModalResult = mrYes;
  NoButton = Place<TButton>(this, "NoButton", 418, 344, 90, 25);
  NoButton->SetCaption("否(&N)");
  NoButton->ModalResult = mrNo;
  // Writing nothing is what Return and Esc choose.
  NoButton->Default = true;
  NoButton->Cancel = true;
  // The buttons' letters answer wherever the focus is, the list's too:
  // N and Alt+N choose 否; 是 takes Alt+Y, so that a letter typed into
  // the list never chooses it.
  KeyPreview = true;
  OnKeyDown = [this](TObject*, Word& key, TShiftState shift) {
    // Other shift-state bits are masked off, so only Shift, Ctrl and Alt decide whether a key
    // matches.
    const TShiftState mods = shift & (ssShift | ssCtrl | ssAlt);
    TButton* chosen = nullptr;
    if (key == 'N' && (mods == 0 || mods == ssAlt))
      chosen = NoButton;
    else if (key == 'Y' && mods == ssAlt)
      chosen = YesButton;
    if (!chosen) return;
    // Zeroing the key keeps the focused control, the list included, from handling it too.
    key = 0;
    chosen->Click();
  };
}

bool AskAboutListed(const std::string& caption, const std::string& summary, const std::string& details,
                    const std::vector<std::string>& items, const std::string& question) {
  auto form = std::make_unique<TFormListQuestion>(Application);
  form->SetCaption(caption);
  form->Summary->SetCaption(summary);
  form->Details->SetCaption(details);
  for (const std::string& item : items) form->Items->GetItems()->Add(item);
  form->Question->SetCaption(question);
  // Focus starts on 否 rather than on the list.
  form->SetActiveControl(form->NoButton);
  // Any result other than mrYes counts as 否, including closing through the close box.
  return form->ShowModal() == mrYes;
}
