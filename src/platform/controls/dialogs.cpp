// The dialog service, the message and input boxes over it, and the
// scripted responder of tests.
#include "platform/controls/dialogs.h"

#include "platform/controls/questionescape.h"

TDialogService& QtDialogService();

namespace {
// Null means no service is installed, and Dialogs() then uses the Qt one.
TDialogService* gService = nullptr;
}

TDialogService& Dialogs() { return gService ? *gService : QtDialogService(); }

void SetDialogService(TDialogService* service) { gService = service; }

bool TCommonDialog::RunThroughService() {
  // OnClose is raised after the service returns, whether the dialog was confirmed or cancelled.
  if (OnShow) OnShow(this);
  bool ok = Dialogs().ExecuteDialog(this);
  if (OnClose) OnClose(this);
  return ok;
}

std::vector<int> MessageBoxButtons(unsigned flags) {
  // Only the low type bits count; an unknown type offers a single OK.
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

int DefaultAnswer(unsigned flags) {
  std::vector<int> buttons = MessageBoxButtons(flags);
  // The default-button bits become an index: MB_YESNO | MB_DEFBUTTON2 gives index 1, which is
  // IDNO. An index past the last button falls back to the first, so MB_OK | MB_DEFBUTTON3 gives
  // IDOK.
  size_t index = (flags & MB_DEFMASK) >> 8;
  return buttons[index < buttons.size() ? index : 0];
}

int EscapeAnswer(unsigned flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL: return IDCANCEL;
    case MB_YESNO: return (flags & MB_ESCAPEASNO) ? IDNO : 0;
    case MB_ABORTRETRYIGNORE: return DefaultAnswer(flags);
    default: return IDOK;
  }
}

void ShowMessage(const std::string& text) {
  Dialogs().MessageBox(text, Application ? Application->Title : std::string(), MB_OK);
}

int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
  static const char* const captions[] = {"警告", "错误", "信息", "确认", ""};
  static const unsigned icons[] = {MB_ICONWARNING, MB_ICONERROR, MB_ICONINFORMATION, MB_ICONQUESTION, 0};
  unsigned kind = MB_OK;
  // Yes and No win over Abort, which wins over Retry or OK with Cancel. So mbYes | mbNo | mbCancel
  // gives MB_YESNOCANCEL, and any set matching no case gets a plain OK box.
  if ((buttons & mbYes) && (buttons & mbNo))
    kind = (buttons & mbCancel) ? MB_YESNOCANCEL : MB_YESNO;
  else if (buttons & mbAbort)
    kind = MB_ABORTRETRYIGNORE;
  else if ((buttons & mbRetry) && (buttons & mbCancel))
    kind = MB_RETRYCANCEL;
  else if ((buttons & mbOK) && (buttons & mbCancel))
    kind = MB_OKCANCEL;
  // Captions and icons are indexed by the type's position in TMsgDlgType; a custom type takes the
  // application's title when there is an application.
  std::string caption = type == mtCustom && Application ? Application->Title : captions[type];
  // The answers share their numbers with the modal results.
  return Dialogs().MessageBox(text, caption, kind | icons[type]);
}

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  return Dialogs().InputQuery(caption, prompt, value);
}

std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue) {
  std::string value = defaultValue;
  // The working copy starts as the default, so a cancelled query returns it unchanged.
  return InputQuery(caption, prompt, value) ? value : defaultValue;
}

// Scripted responder -------------------------------------------------------------------

TScriptedDialogs::TScriptedDialogs() : previous_(gService) { gService = this; }

// Restoring the service that was installed before lets scripted responders nest.
TScriptedDialogs::~TScriptedDialogs() { gService = previous_; }

// Each answer-queuing call fills only the fields its kind of dialog reads, leaving the rest at
// their defaults.
void TScriptedDialogs::Answer(int result) { answers_.push_back({result, "", true, false, {}, {}}); }

void TScriptedDialogs::AnswerInput(const std::string& value, bool ok) { answers_.push_back({0, value, ok, false, {}, {}}); }

void TScriptedDialogs::AcceptInput() {
  TAnswer answer;
  answer.Proposed = true;
  answers_.push_back(std::move(answer));
}

void TScriptedDialogs::AnswerModal(TModalResult result, std::function<void(TCustomForm*)> prepare) {
  answers_.push_back({result, "", true, false, std::move(prepare), {}});
}

void TScriptedDialogs::AnswerModalByLoop() { answers_.push_back({0, "", true, true, {}, {}}); }

void TScriptedDialogs::AnswerDialog(std::function<bool(TCommonDialog*)> user) {
  TAnswer answer;
  answer.User = std::move(user);
  answers_.push_back(std::move(answer));
}

bool TScriptedDialogs::Take(TAnswer& answer) {
  // Answers are taken first-in first-out; an empty queue returns false and leaves `answer`
  // unchanged.
  if (answers_.empty()) return false;
  answer = std::move(answers_.front());
  answers_.pop_front();
  return true;
}

int TScriptedDialogs::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  // Every box is recorded before it is answered, including OK-only boxes, which return IDOK
  // without taking an answer from the queue.
  Records.push_back({TDialogRecord::Message, caption, text, flags, nullptr});
  if (MessageBoxButtons(flags).size() == 1) return IDOK;
  TAnswer answer;
  return Take(answer) ? answer.Result : DefaultAnswer(flags);
}

bool TScriptedDialogs::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  Records.push_back({TDialogRecord::Input, caption, prompt, 0, nullptr});
  TAnswer answer;
  if (!Take(answer) || !answer.Ok) return false;
  // An AcceptInput answer leaves the incoming value, the box's proposal, as the result.
  if (!answer.Proposed) value = answer.Value;
  return true;
}

void TScriptedDialogs::RunModal(TCustomForm* form) {
  Records.push_back({TDialogRecord::Modal, form->GetCaption(), "", 0, form});
  TAnswer answer;
  if (!Take(answer))
    throw EInvalidOperation("No scripted answer for the modal form \"" + form->GetCaption() + "\"");
  // A looping answer hands control to the form's real modal loop, whose own handlers must end it.
  if (answer.Loop) {
    form->RunModalLoop();
    return;
  }
  if (answer.Prepare) answer.Prepare(form);
  form->ModalResult = answer.Result;
  form->CloseModal();
}

bool TScriptedDialogs::ExecuteDialog(TCommonDialog* dialog) {
  TDialogRecord record{TDialogRecord::Common, dialog->DialogCaption(), "", 0, nullptr};
  record.Dialog = dialog;
  Records.push_back(record);
  TAnswer answer;
  if (!Take(answer)) return false;
  // A user callback decides; otherwise only a Result of IDOK confirms, so an input or modal answer
  // met here cancels the dialog.
  if (answer.User) return answer.User(dialog);
  return answer.Result == IDOK;
}
