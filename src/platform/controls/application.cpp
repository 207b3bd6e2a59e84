// TApplication: form creation, the message loop, the exception display and
// the hint.
#include <QCoreApplication>
#include <QTimer>
#include <filesystem>
#include <thread>

#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/controls/helpwindow.h"
#include "platform/controls/hinttip.h"
#include "platform/controls/idlework.h"
#include "platform/runtime/shellapi.h"
#include "platform/controls/timers.h"

// Created during static initialization with no owner.
TApplication* Application = new TApplication(nullptr);

// Both hint helpers split at the first '|': "Open|Open a file" gives "Open" here and "Open a file"
// in GetLongHint. Without a bar, both return the whole hint.
std::string GetShortHint(const std::string& hint) {
  size_t bar = hint.find('|');
  return bar == std::string::npos ? hint : hint.substr(0, bar);
}

std::string GetLongHint(const std::string& hint) {
  size_t bar = hint.find('|');
  return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

// The first form created becomes the main form.
void TApplication::FormCreated(TCustomForm* form) {
  if (!MainForm) MainForm = form;
  form->AfterConstruction();
}

void TApplication::Run() {
  if (MainForm && ShowMainForm) MainForm->Show();
  while (!terminated_) HandleMessage();
}

// Returns true when any work was done. Swapping the release list out first means a form queued
// while another is being freed waits for the next round.
bool TApplication::DispatchWaiting() {
  bool any = false;
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
  try {
    any = ProcessTimers() || any;
  } catch (...) {
    HandleException(this);
    any = true;
  }
  std::vector<TCustomForm*> released;
  released.swap(released_);
  for (TCustomForm* form : released) {
    Guarded(form, [form] { form->Free(); });
    any = true;
  }
  return UpdatePendingWindows() || any;
}

void TApplication::ProcessMessages() { DispatchWaiting(); }

// Idle work runs only when nothing was dispatched. The wait goes from no timer (negative) to 50
// ms, from 200 to 50, and from 0 to 1.
void TApplication::HandleMessage() {
  if (DispatchWaiting() || terminated_) return;
  Guarded(this, RunIdleWork);
  // Nothing waiting: sleep until an event comes or the next timer is due,
  // looking again at least every 50 ms (the tick source may be a test's).
  int64_t wait = MillisecondsToNextTimer();
  wait = wait < 0 ? 50 : std::clamp<int64_t>(wait, 1, 50);
  if (!QCoreApplication::instance()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return;
  }
  // The single-shot timer bounds WaitForMoreEvents, so timers are looked at again no later than
  // `wait` milliseconds.
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(int(wait));
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Rethrows the current exception to sort it. EAbort is silent, a std::exception is reported with
// its what() text, and any other type with an empty message. OnException, when set, replaces the
// message box.
void TApplication::HandleException(TObject* sender) {
  if (!std::current_exception()) return;
  auto report = [&](const Exception& e) {
    if (OnException)
      OnException(sender, e);
    else
      ShowException(e);
  };
  try {
    throw;
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    report(e);
  } catch (const std::exception& e) {
    report(Exception(e.what()));
  } catch (...) {
    report(Exception(""));
  }
}

void TApplication::ShowException(const Exception& e) { MessageBox(e.Message, Title, MB_OK | MB_ICONSTOP); }

void TApplication::Guarded(TObject* sender, const std::function<void()>& action) {
  try {
    action();
  } catch (...) {
    HandleException(sender);
  }
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  return Dialogs().MessageBox(text, caption, flags);
}

void TApplication::SetHint(const std::string& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  if (OnHint) OnHint(this);
}

// The nearest control up the parent chain that has a hint supplies it. The application hint takes
// the long part; the tip gets the whole string.
void TApplication::MouseControlChanged(TControl* control) {
  std::string hint;
  for (TControl* c = control; c; c = c->GetParent())
    if (!c->Hint.empty()) {
      hint = c->Hint;
      break;
    }
  SetHint(GetLongHint(hint));
  HintTipFollow(control, hint);
}

void TApplication::CancelHint() { HintTipCancel(); }

// A result above 32 counts as opened. Only a missing association falls back to the built-in help
// window.
bool TApplication::HelpContext(int) {
  if (HelpFile.empty()) return false;
  const intptr_t opened = ShellExecute(nullptr, "", HelpFile, "", "", SW_SHOWNORMAL);
  // Without a browser the program shows the pages itself.
  return opened > 32 || (opened == SE_ERR_NOASSOC && ShowHelpWindow(HelpFile));
}

std::string TApplication::ExeName() const {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

// A duplicate is ignored, so each form is freed once.
void TApplication::QueueRelease(TCustomForm* form) {
  if (std::find(released_.begin(), released_.end(), form) == released_.end()) released_.push_back(form);
}

// A destroyed form leaves the release queue so it is not freed a second time.
void TApplication::FormDestroyed(TCustomForm* form) {
  released_.erase(std::remove(released_.begin(), released_.end(), form), released_.end());
  if (MainForm == form) MainForm = nullptr;
}
