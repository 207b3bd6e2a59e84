/*
 * Asks before printing on paper the queue lacks, and builds that question from both paper names; a
 * queue offering the paper is never asked about.
 */
#include "platform/report/paperquestion.h"

#include "platform/controls/dialogs.h"
#include "platform/controls/forms.h"
#include "platform/controls/questionescape.h"
#include "platform/report/printsystem.h"

std::string PaperLackedQuestion(const std::string& queue, double widthMm, double lengthMm, double queueWidthMm,
                                double queueLengthMm) {
  return "模板的纸张是" + PaperName(widthMm, lengthMm) + "，打印机“" + queue + "”的纸张是" +
         PaperName(queueWidthMm, queueLengthMm) + "，它没有模板的这种纸张。\n仍按模板的纸张打印吗？";
}

bool PrintOnPaperTheQueueLacks(const std::string& queue, double widthMm, double lengthMm, double queueWidthMm,
                               double queueLengthMm) {
  // Only 是 lets the print go on: every other answer returns false, and 否 is the default button.
  if (QueueOffersPaper(queue, widthMm, lengthMm)) return true;
  // 否 sends nothing and changes nothing, so Escape may mean it.
  return Application->MessageBox(PaperLackedQuestion(queue, widthMm, lengthMm, queueWidthMm, queueLengthMm), "打印纸张",
                                 MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_ESCAPEASNO) == IDYES;
}
