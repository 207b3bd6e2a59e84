/*
 * Prepares a report's pages while a progress window counts its records. The printer's progress
 * callback is wrapped to step the window, and the previous callback is restored however Prepare
 * ends.
 */
#include "platform/report/qreportcounted.h"

#include "platform/controls/progress.h"
#include "platform/db/db.h"
#include "platform/report/qreport.h"
#include "platform/report/qreportprinter.h"

bool PrepareCounted(TQuickRep* report) {
  TDataSet* data = report->DataSet;
  if (data && !data->GetActive()) data->Open();
  const int cards = data ? data->RecordCount() : 1;
  TProgressWindow progress("准备打印页", cards);
  TQRPrinter* pages = report->QRPrinter;
  const std::function<void(int)> kept = pages->OnProgress;
  pages->OnProgress = [&](int percent) {
    if (kept) kept(percent);
    // Percent becomes a record count: 200 cards at 50 steps to 100. Cancelling makes Step false,
    // and the EAbort it throws drops the prepared pages below.
    if (!progress.Step(int(int64_t(cards) * percent / 100))) throw EAbort("");
  };
  try {
    report->Prepare();
  } catch (const EAbort&) {
    pages->OnProgress = kept;
    pages->Cleanup();
    return false;
  } catch (...) {
    pages->OnProgress = kept;
    throw;
  }
  pages->OnProgress = kept;
  progress.Finish("");
  return true;
}
