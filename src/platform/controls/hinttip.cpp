// The hint window over Qt's tool tip: one timer for the pause, the tip
// hidden again after a while or at the next move to another control.
#include "platform/controls/hinttip.h"

#include <QCursor>
#include <QTimer>
#include <QToolTip>
#include <string>

#include "platform/controls/controls.h"
#include "platform/controls/forms.h"

namespace {

constexpr int kHintPause = 500;       // ms the pointer rests before the tip
constexpr int kHintHidePause = 2500;  // ms the tip stays

TControl* gPlanned = nullptr;
std::string gPlannedText, gShown;

QTimer& PauseTimer() {
  static QTimer* timer = [] {
    auto* t = new QTimer;
    t->setSingleShot(true);
    t->setInterval(kHintPause);
    QObject::connect(t, &QTimer::timeout, [] {
      TControl* control = gPlanned;
      gPlanned = nullptr;
      if (!control || control != GetMouseControl() || gPlannedText.empty()) return;
      gShown = gPlannedText;
      QToolTip::showText(QCursor::pos() + QPoint(0, 20), QString::fromStdString(gShown), nullptr, QRect(),
                         kHintHidePause);
    });
    return t;
  }();
  return *timer;
}

// A control shows hints when it or a control it lies on says so.
bool ShowsHints(const TControl* control) {
  for (const TControl* c = control; c; c = c->GetParent())
    if (c->ShowHint) return true;
  return false;
}

}  // namespace

void HintTipFollow(TControl* control, const std::string& hint) {
  HintTipCancel();
  if (!control || !ShowsHints(control)) return;
  gPlanned = control;
  gPlannedText = GetShortHint(hint);
  PauseTimer().start();
}

void HintTipCancel() {
  gPlanned = nullptr;
  PauseTimer().stop();
  if (!gShown.empty()) QToolTip::hideText();
  gShown.clear();
}

const char* HintTipShown() { return QToolTip::isVisible() ? gShown.c_str() : ""; }
