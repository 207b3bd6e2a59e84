// A template printed to the queues of a print scheduler of the test's own:
// what the template stores of its page stays as it was through previews
// and prints, and every job carries the template's name.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>
#include <string>

#include "anotherprocess.h"
#include "cardprogram.h"
#include "designer/cardtemplate.h"
#include "designer/mainlibrary.h"
#include "platform/report/printers.h"
#include "records/dbpicsu.h"
#include "records/prev.h"
#include "support/privatecups.h"

using cardtest::CardProgram;
namespace fs = std::filesystem;

namespace {

class TemplatePrint : public cwtest::WithPrivateCups<::testing::Test> {
 protected:
  static void SetUpTestSuite() {
    WithPrivateCups::SetUpTestSuite();
    if (cups_->Started()) cups_->AddQueue("cwa3", "", "-o PageSize=A3");
  }
  void SetUp() override {
    if (!cups_->Started()) GTEST_SKIP() << "no private print scheduler: " << cups_->Why();
    cups_->Use();
  }
  void TearDown() override {
    if (IsSkipped()) return;
    Printer()->OnJobSent = nullptr;
    Printer()->ChoosePrinter("");
    cups_->Leave();
    // The queues seen here are forgotten: the tests after print into a file.
    setenv("CW_PRINTER_PDF", program.Home().File("print.pdf").c_str(), 1);
    Printer()->RefreshPrinters();
  }

  // The program on `file` (the stock template when empty), printing to
  // the scheduler's queues.
  TMainForm* Start(const std::string& file = "") {
    TMainForm* f = program.MakeMainForm(file.empty() ? std::vector<std::string>{} : std::vector<std::string>{file});
    FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
    PrevForm = program.MakeKeptForm<TPrevForm>();
    f->OnActivate = nullptr;
    f->Show();
    unsetenv("CW_PRINTER_PDF");
    Printer()->RefreshPrinters();
    const auto said = Printer()->OnJobSent;
    Printer()->OnJobSent = [this, said](const std::string& queue, int job) {
      jobs.push_back(job);
      said(queue, job);
    };
    return f;
  }
  // 文件→打印 of the first page.
  void PrintFirstPage(TMainForm* f) {
    program.dialogs.AnswerInput("1");
    program.dialogs.AnswerInput("1");
    f->NPrint->Click();
  }
  // The name the scheduler keeps for `job`.
  static std::string JobTitle(int job) {
    cups_job_t* list = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &list, nullptr, 0, CUPS_WHICHJOBS_ALL);
    std::string title;
    for (int i = 0; i < count; ++i)
      if (list[i].id == job) title = list[i].title;
    cupsFreeJobs(count, list);
    return title;
  }

  CardProgram program;
  std::vector<int> jobs;
};

// A template storing a page length of 148 keeps it through a preview, a
// print to an A3 queue and a save, as another run of the program reads it.
TEST_F(TemplatePrint, ATemplatesOwnPageOutlivesPreviewPrintAndSave) {
  CardTemplate design = LoadCardTemplate(program.Data("Mode/未命名.pmt"));
  design.pageData[69] = 148;
  const std::string file = program.Home().File("mine/短页.pmt");
  fs::create_directories(fs::path(file).parent_path());
  SaveCardTemplate(file, design);
  TMainForm* f = Start(file);
  ASSERT_DOUBLE_EQ(f->QuickRep1->Page.Length, 148);

  f->NPreview->Click();
  PrevForm->Hide();
  Printer()->ChoosePrinter("cwa3");
  PrintFirstPage(f);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(JobTitle(jobs[0]), "短页");
  EXPECT_DOUBLE_EQ(f->QuickRep1->Page.Length, 148);
  EXPECT_DOUBLE_EQ(f->QuickRep1->Page.Width, 210);

  QTest::keyClick(f->Widget(), Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(cardtest::ReadTemplateInAnotherProcess(file).pageData[69], 148);
}

// A card opened from the template library, untitled as it is, prints under
// the library template's name as the menu shows it; a card opened from a
// file afterwards under its file's name.
TEST_F(TemplatePrint, JobsAreNamedAfterTheTemplate) {
  TMainForm* f = Start();
  Printer()->ChoosePrinter("cwpdf");
  struct Case {
    const char* category;
    const char* entry;
    const char* title;
  } cases[] = {{"工作证", "竖", "工作证（竖）"}, {"收据", "1", "收据"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    TLibraryEntry* chosen = nullptr;
    for (int i = 0; i < f->ComponentCount(); ++i)
      if (auto* entry = dynamic_cast<TLibraryEntry*>(f->Components(i));
          entry && entry->Category == c.category && entry->GetCaption() == c.entry)
        chosen = entry;
    ASSERT_NE(chosen, nullptr);
    f->MarkDesignSaved();  // nothing to ask about the card on the screen
    chosen->Click();
    jobs.clear();
    PrintFirstPage(f);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(JobTitle(jobs[0]), c.title);
  }
  f->MarkDesignSaved();
  program.dialogs.AnswerDialog([this](TCommonDialog* dialog) {
    static_cast<TOpenDialog*>(dialog)->FileName = program.Data("Mode/未命名.pmt");
    return true;
  });
  f->NOpen->Click();
  jobs.clear();
  PrintFirstPage(f);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(JobTitle(jobs[0]), "未命名");
}

}  // namespace
