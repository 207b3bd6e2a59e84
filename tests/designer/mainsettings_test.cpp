// PMstart.ini at start and at close, and the close sequence.
#include <gtest/gtest.h>

#include "cardprogram.h"
#include "platform/controls/questionescape.h"
#include "platform/runtime/gbk.h"
#include "platform/runtime/inifiles.h"
#include "support/realquestion.h"

using cardtest::CardProgram;

namespace {

// Writes the settings file in the data folder as raw GBK bytes, replacing any earlier one. The
// tests give UTF-8 text, so Chinese paths in it reach the program in GBK.
void WriteSettings(const CardProgram& program, const std::string& utf8Text) {
  std::ofstream(program.Data("PMstart.ini"), std::ios::binary) << Utf8ToGbk(utf8Text);
}

// One start case: the settings text to put in place, and what the main window must hold after its
// start, namely the custom template count, the recent list and whether the start reported failure.
struct SettingsCase {
  const char* Name;
  const char* Text;  // nullptr: no file
  int Count;
  // The first expected recent entries; every slot past its size must be empty.
  std::vector<std::string> Recent;
  // Whether "初始化失败！" must be among the start's messages.
  bool Fails;
};

class StartSettings : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(StartSettings, AreReadOnceAtStart) {
  const SettingsCase& c = GetParam();
  CardProgram program;
  // With no text the file is removed, so the "Missing" case starts without any settings file.
  if (c.Text)
    WriteSettings(program, c.Text);
  else
    std::filesystem::remove(program.Data("PMstart.ini"));
  TMainForm* f = program.MakeMainForm();
  EXPECT_EQ(f->CustomTemplateCount, c.Count);
  // All five recent slots are checked, and each one past the expected list must be an empty
  // string. The streamed index names the slot on failure.
  for (size_t k = 0; k < 5; ++k) EXPECT_EQ(f->RecentFiles[k], k < c.Recent.size() ? c.Recent[k] : "") << k;
  const std::vector<std::string> messages = program.Messages();
  const bool failed = std::find(messages.begin(), messages.end(), "初始化失败！") != messages.end();
  EXPECT_EQ(failed, c.Fails);
  const bool missingNoted =
      std::find(messages.begin(), messages.end(), "找不到文件PMstart.ini，不能正常运行！") != messages.end();
  // The missing-file message comes only in the case with no file; a bad count fails the start
  // without it.
  EXPECT_EQ(missingNoted, c.Text == nullptr);
}

// A bad count falls back to 1 with an empty recent list: "PMstart0=three" gives 1 and a failure,
// while "Zero" keeps 0 with none. "SecondCountEmpty" fails though PMstart0 is a valid 3, so
// PMstart1 is read and checked too. The last argument names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartSettings,
    ::testing::Values(
        SettingsCase{"Good",
                     "[Section1]\r\nPMstart0=4\r\nPMstart1=4\r\nFileList0=D:\\证卡\\员工.pmt\r\nFileList1=b.pmt\r\n", 4,
                     {"D:\\证卡\\员工.pmt", "b.pmt"}, false},
        SettingsCase{"Missing", nullptr, 1, {}, true},
        SettingsCase{"SecondCountEmpty", "[Section1]\r\nPMstart0=3\r\nPMstart1=\r\nFileList0=a.pmt\r\n", 1, {}, true},
        SettingsCase{"NotANumber", "[Section1]\r\nPMstart0=three\r\nPMstart1=3\r\n", 1, {}, true},
        SettingsCase{"Negative", "[Section1]\r\nPMstart0=-2\r\nPMstart1=-2\r\n", 1, {}, true},
        SettingsCase{"TooMany", "[Section1]\r\nPMstart0=100000\r\nPMstart1=100000\r\n", 1, {}, true},
        SettingsCase{"Zero", "[Section1]\r\nPMstart0=0\r\nPMstart1=0\r\n", 0, {}, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// The close sequence with its two questions answered.
void CloseWith(CardProgram& program, TMainForm* f, int quit, int save) {
  // Answers are queued in the order the questions come, quit first and then save; an answer no
  // question takes stays pending.
  program.dialogs.Answer(quit);
  program.dialogs.Answer(save);
  bool canClose = false;
  // FormCloseQuery asks the questions; canClose starts false, so only the form can make it true.
  f->FormCloseQuery(f, canClose);
  // A refused quit ends here without FormClose.
  if (!canClose) return;
  TCloseAction action = caHide;
  f->FormClose(f, action);
  // FormClose must turn the hide action into caFree, so the window is freed once closed.
  EXPECT_EQ(action, caFree);
}

TEST(MainFormClose, NoToTheQuitQuestionKeepsEverything) {
  CardProgram program;
  TMainForm* f = program.MakeMainForm();
  // The file is read before the count is changed, so the refusal can be shown to leave it byte for
  // byte as it was.
  const std::string before = ReadFile(program.Data("PMstart.ini"));
  f->CustomTemplateCount = 5;
  CloseWith(program, f, IDNO, IDNO);
  const TDialogRecord& question = program.dialogs.Records.back();
  EXPECT_EQ(question.Text, "真的退出吗？");
  EXPECT_EQ(question.Caption, "退出");
  EXPECT_EQ(question.Flags, MB_YESNO | MB_ICONQUESTION | MB_ESCAPEASNO);
  EXPECT_EQ(ReadFile(program.Data("PMstart.ini")), before);
  EXPECT_NE(f->DBTexts[0], nullptr);
  // The save answer stays queued because 否 to the quit question ends the sequence before any save
  // question.
  EXPECT_EQ(program.dialogs.Pending(), 1u);
}

// 否 to 真的退出吗 leaves everything as it was, so Escape on the real
// question box answers it: the program stays and asks nothing more.
TEST(MainFormClose, EscapeOnTheQuitQuestionKeepsTheProgram) {
  CardProgram program;
  TMainForm* f = program.MakeMainForm();
  bool closed = true;
  cwtest::TRealQuestion real(program.dialogs, "真的退出吗？", [&](QMessageBox* box) {
    closed = !cwtest::SurvivesEscapeAndClose(box);
  });
  bool canClose = true;
  f->FormCloseQuery(f, canClose);
  EXPECT_TRUE(closed);
  EXPECT_EQ(real.Answer, IDNO);
  EXPECT_FALSE(canClose);
  EXPECT_TRUE(program.dialogs.Records.empty());
}

TEST(MainFormClose, WritesSettingsInGbkEvenWithoutSaving) {
  CardProgram program;
  // The empty PMstart1 makes the start fall back to a count of 1, which the close then writes for
  // both counts.
  WriteSettings(program, "[Section1]\r\nPMstart0=3\r\nPMstart1=\r\n");
  TMainForm* f = program.MakeMainForm();
  int saves = 0;
  f->NSave->OnClick = [&](TObject*) { ++saves; };
  f->RecentFiles[0] = "D:\\证卡\\员工.pmt";
  // Moving a text control by 7 marks the card changed, so the close asks the save question.
  f->DBTexts[0]->SetLeft(f->DBTexts[0]->GetLeft() + 7);  // a changed card is offered to be saved
  CloseWith(program, f, IDYES, IDNO);
  // 否 to saving runs no save handler, yet the settings file is still written.
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(program.dialogs.Records.back().Text, "要保存修改结果吗？");
  EXPECT_EQ(program.dialogs.Records.back().Caption, "保存结果");

  const std::string bytes = ReadFile(program.Data("PMstart.ini"));
  EXPECT_NE(bytes.find("PMstart0=1\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("PMstart1=1\r\n"), std::string::npos);
  // The recent path is looked for in its GBK form, so the file is written in GBK. Empty slots up
  // to FileList4 are written too.
  EXPECT_NE(bytes.find(Utf8ToGbk("FileList0=D:\\证卡\\员工.pmt\r\n")), std::string::npos);
  EXPECT_NE(bytes.find("FileList4=\r\n"), std::string::npos);
  // The run-time text controls went with the close.
  for (int i = 0; i < kTextSlots; ++i)
    EXPECT_TRUE(!f->DBTexts[size_t(i)] && !f->TitleLabels[size_t(i)] && !f->QRDBTexts[size_t(i)] &&
                !f->QRTitleLabels[size_t(i)]);
  EXPECT_EQ(f->DetailBand1->ControlCount(), 7);  // the resource's own printables
}

TEST(MainFormClose, SaveUsesSaveWhenEnabledElseSaveAs) {
  // The same close runs twice. With the save item enabled only the save handler runs, otherwise
  // only save-as.
  for (bool saveEnabled : {true, false}) {
    SCOPED_TRACE(saveEnabled);
    CardProgram program;
    TMainForm* f = program.MakeMainForm();
    std::string ran;
    f->NSave->OnClick = [&](TObject*) { ran += "save"; };
    f->NSaveAs->OnClick = [&](TObject*) { ran += "saveas"; };
    f->NSave->SetEnabled(saveEnabled);
    f->DBTexts[0]->SetLeft(f->DBTexts[0]->GetLeft() + 7);  // a changed card is offered to be saved
    CloseWith(program, f, IDYES, IDYES);
    EXPECT_EQ(ran, saveEnabled ? "save" : "saveas");
  }
}

TEST(MainFormClose, FiveRecentTemplatesSurviveARestart) {
  CardProgram program;
  TMainForm* f = program.MakeMainForm();
  // Five distinct names fill the recent slots, so a lost or shifted slot shows after the restart.
  for (int k = 0; k < 5; ++k) f->RecentFiles[size_t(k)] = "Mode\\模板" + IntToStr(k) + ".pmt";
  f->CustomTemplateCount = 2;
  CloseWith(program, f, IDYES, IDNO);
  // The first window is freed before the second is made, so the second start reads only what the
  // close wrote.
  program.Forget(f);
  f->Free();

  TMainForm* again = program.MakeMainForm();
  EXPECT_EQ(again->CustomTemplateCount, 2);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(again->RecentFiles[size_t(k)], "Mode\\模板" + IntToStr(k) + ".pmt");
}

TEST(MainFormClose, AnUnwritableSettingsFileIsReportedAndTheCloseGoesOn) {
  CardProgram program;
  TMainForm* f = program.MakeMainForm();
  // A read-only settings file cannot be written at close.
  ASSERT_EQ(FileSetAttr(program.Data("PMstart.ini"), faReadOnly), 0);
  CloseWith(program, f, IDYES, IDNO);
  // find returning 0 checks that the last message begins with "无法写入".
  EXPECT_EQ(program.Messages().back().find("无法写入"), 0u);
  // The run-time controls were still freed, so the close went on after the report.
  EXPECT_EQ(f->DBTexts[0], nullptr);
}

TEST(MainFormClose, ExitClosesThroughTheQuestion) {
  CardProgram program;
  TMainForm* f = program.MakeMainForm();
  f->Show();
  program.dialogs.Answer(IDNO);
  // The exit menu item closes through the same quit question; 否 keeps the shown window visible.
  f->NExit->Click();
  EXPECT_TRUE(f->GetVisible());
  EXPECT_EQ(program.dialogs.Records.back().Text, "真的退出吗？");
}

}  // namespace
