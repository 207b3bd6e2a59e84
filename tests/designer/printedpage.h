// A card program printing as the user does: started on the stock card,
// and page 1 of 文件→打印 (the range 1 to 1 typed) written into the
// program's PDF file and rendered.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <filesystem>
#include <vector>

#include "cardprogram.h"
#include "platform/report/pdftest_support.h"
#include "records/dbpicsu.h"
#include "support/control_input.h"

namespace cardtest {

// The main window and the card batch window, shown on the stock card the
// start opens without a dialog, as `make run` does.
inline TMainForm* StartOnStockCard(CardProgram& program) {
  TMainForm* f = program.MakeMainForm();
  FormPicEdit = program.MakeKeptForm<TFormPicEdit>();
  f->OnShow = nullptr;
  f->OnActivate = nullptr;
  f->Show();
  EXPECT_TRUE(f->OpenNoDialog);
  EXPECT_NE(f->TemplatePath.find("未命名.pmt"), std::string::npos);
  QTest::keyClick(f->Widget(), Qt::Key_O, Qt::ControlModifier);
  cwtest::Settle();
  return f;
}

// The first page at `dpi`; a null picture when nothing was printed.
inline QImage PrintedFirstPage(CardProgram& program, TMainForm* f, int dpi) {
  const fs::path pdf = program.Home().File("print.pdf");
  fs::remove(pdf);
  for (const auto& entry : fs::directory_iterator(pdf.parent_path()))
    if (entry.path().extension() == ".png") fs::remove(entry.path());
  program.dialogs.AnswerInput("1");
  program.dialogs.AnswerInput("1");
  f->NPrint->Click();
  const std::vector<QImage> pages = pdftest::RenderPdf(pdf.string(), dpi);
  return pages.empty() ? QImage() : pages[0];
}

}  // namespace cardtest
