// The preview window itself: its controls, opening a report, paging,
// zooming and closing. Page setup and printing live in prevsetup.cpp, page
// pictures in prevpages.cpp.
#include "records/prev.h"

#include "designer/mainshared.h"
#include "imaging/view/pix.h"
#include "platform/report/printers.h"
#include "platform/report/qreportcounted.h"

// The one preview window. The destructor resets this to nullptr only when the window it names is
// destroyed.
TPrevForm* PrevForm = nullptr;

namespace {

// Background colour of the preview area behind the pages.
constexpr TColor kSkyBlue = 0xF0CAA6;
// Zoom percentages. Enlarging is allowed while the zoom is below 200 and shrinking while it is
// above 5. For example, twenty enlarge clicks take 100 to 200.
constexpr int kZoomStep = 5, kZoomMost = 200, kZoomLeast = 5;

}  // namespace

TPrevForm::TPrevForm(TComponent* owner) : TForm(owner) {
  Name = "PrevForm";
  SetCaption("预览");
  Position = poMainFormCenter;
  SetBounds(0, 0, 800, 600);

  ToolBar1 = new TToolBar(this);
  ToolBar1->Name = "ToolBar1";
  ToolBar1->ShowCaptions = true;
  ToolBar1->SetAlign(alTop);
  ToolBar1->SetParent(this);
  // Makes one toolbar button: names it, captions it, puts it on the toolbar, and routes its click
  // through a member pointer to the given handler.
  auto button = [this](const char* name, const char* caption, void (TPrevForm::*handler)(TObject*)) {
    auto* b = new TToolButton(this);
    b->Name = name;
    b->SetCaption(caption);
    b->SetParent(ToolBar1);
    b->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
    return b;
  };
  BSetPaper = button("BSetPaper", "打印设置", &TPrevForm::BSetPaperClick);
  BPrint = button("BPrint", "打印", &TPrevForm::BPrintClick);
  ToolButton3 = button("ToolButton3", "首页", &TPrevForm::ToolButton3Click);
  ToolButton4 = button("ToolButton4", "前一页", &TPrevForm::ToolButton4Click);
  ToolButton5 = button("ToolButton5", "后一页", &TPrevForm::ToolButton5Click);
  ToolButton6 = button("ToolButton6", "尾页", &TPrevForm::ToolButton6Click);
  ToolButton12 = button("ToolButton12", "扩大", &TPrevForm::ToolButton12Click);
  ToolButton13 = button("ToolButton13", "缩小", &TPrevForm::ToolButton13Click);
  ToolButton7 = button("ToolButton7", "真实大小", &TPrevForm::ToolButton7Click);
  ToolButton8 = button("ToolButton8", "适合大小", &TPrevForm::ToolButton8Click);
  ToolButton9 = button("ToolButton9", "等宽大小", &TPrevForm::ToolButton9Click);
  BSaveAsPic = button("BSaveAsPic", "保存为图", &TPrevForm::BSaveAsPicClick);
  TBClose = button("TBClose", "关闭", &TPrevForm::TBCloseClick);
  ToolBar1->ArrangeButtons();
  // Escape works like the close button, so that path also cleans up the report's printer pages.
  CloseOnEscape(this, [this] { TBClose->Click(); });

  StatusBar1 = new TStatusBar(this);
  StatusBar1->Name = "StatusBar1";
  StatusBar1->SetSimplePanel(true);
  StatusBar1->SetAlign(alBottom);
  StatusBar1->SetParent(this);
  ProgressBar1 = new TProgressBar(this);
  ProgressBar1->Name = "ProgressBar1";
  ProgressBar1->SetMin(0);
  ProgressBar1->SetMax(100);
  ProgressBar1->SetAlign(alBottom);
  ProgressBar1->SetParent(this);

  QRPreview1 = new TQRPreview(this);
  QRPreview1->Name = "QRPreview1";
  QRPreview1->SetColor(kSkyBlue);
  QRPreview1->SetAlign(alClient);
  QRPreview1->SetParent(this);
  // Preparation of the report reports progress here. At 100 the page count is final, so the status
  // and page buttons are refreshed whether preparation came from opening, page setup or printing.
  QRPreview1->OnProgressUpdate = [this](TObject*, int progress) {
    ProgressBar1->SetPosition(progress);
    // However the report was prepared, the status follows its new pages.
    if (progress == 100) {
      UpdatePageStatus();
      UpdatePageButtons();
    }
  };
  // Every page that becomes available sets the zoom back to 100%.
  QRPreview1->OnPageAvailable = [this](TObject*, int) { QRPreview1->SetZoom(100); };

  SavePictureDialog1 = new TSaveDialog(this);
  SavePictureDialog1->Name = "SavePictureDialog1";
  SavePictureDialog1->Filter =
      "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|PNG (*.PNG)|*.PNG|"
      "GIF (*.GIF)|*.GIF|TIFF (*.TIFF)|*.TIFF|PCX (*.PCX)|*.PCX|TGA (*.TGA)|*.TGA|PXM(*.PXM)|*.PXM";

  Pix1 = new TPix(this);
  Pix1->Name = "Pix1";
  Pix1->SetVisible(false);
  Pix1->SetParent(this);

  // OnShow attaches the preview to the report's printer and copies the report's page setup into
  // the Setup members.
  OnShow = [this](TObject* s) { FormShow(s); };
}

TPrevForm::~TPrevForm() {
  if (PrevForm == this) PrevForm = nullptr;
}

TQuickRep* TPrevForm::Report() const {
  // A report handed to OpenReport wins. Otherwise this is the main form's card report, or nullptr
  // without a main form, so callers check for null.
  if (report_) return report_;
  return MainForm ? MainForm->QuickRep1 : nullptr;
}

int TPrevForm::PageCount() const {
  TQuickRep* report = Report();
  // With no report the count is 0, so the page buttons compare against 0.
  return report ? report->QRPrinter->PageCount() : 0;
}

void TPrevForm::AttachReport() {
  TQuickRep* report = Report();
  if (!report) return;
  QRPreview1->SetQRPrinter(report->QRPrinter);
  TakePageSetup(report->Page);
}

void TPrevForm::FormShow(TObject*) { AttachReport(); }

bool TPrevForm::PrepareReport() {
  TQuickRep* report = Report();
  // Without a report there is nothing to prepare; true keeps the window open.
  if (!report) return true;
  // Print twins are placed only for the designer's card report.
  if (MainForm && report == MainForm->QuickRep1) MainForm->PlacePrintTwins();
  // The pages are those of the printer a print would go to now: the
  // default may have changed since they were laid out (a print holding
  // its printer already keeps the one it looked up).
  TPrinter::TTargetHold target(Printer());
  // Pages that still show the table and the design as they are stay;
  // new ones are counted in the report's progress window.
  return report->PreparedIsCurrent() || PrepareCounted(report);
}

void TPrevForm::OpenReport(TQuickRep* report) {
  report_ = report;
  // A window that is already visible gets no new OnShow, so it is attached here. A hidden one is
  // attached by FormShow when Show runs.
  if (GetVisible()) AttachReport();
  Show();
  // A preparation the user stopped shows no pages: the window closes.
  if (!PrepareReport()) {
    Close();
    return;
  }
  // After preparation the preview starts at the first page.
  QRPreview1->SetPageNumber(1);
  UpdatePageStatus();
  UpdatePageButtons();
}

void TPrevForm::TakePageSetup(const TQRPage& page) {
  const TQRPageSetup setup = PageSetupOfPage(page);
  SetupPaperSize = setup.PaperSize;
  SetupOrientation = setup.Orientation;
  SetupMarginLeft = setup.MarginLeft;
  SetupMarginRight = setup.MarginRight;
  SetupMarginTop = setup.MarginTop;
  SetupMarginBottom = setup.MarginBottom;
  SetupPaperWidth = setup.PaperWidth;
  SetupPaperLength = setup.PaperLength;
}

void TPrevForm::UpdatePageStatus() {
  const int count = PageCount();
  StatusBar1->SetSimpleText("第" + std::to_string(QRPreview1->GetPageNumber()) + "页" + "共" +
                            std::to_string(count) + "页");
}

void TPrevForm::UpdatePageButtons() {
  const int page = QRPreview1->GetPageNumber();
  // With 0 pages every page counts as last. For example, on page 3 of 3 next and last are off
  // while first and previous are on.
  const bool last = page >= PageCount();
  ToolButton5->SetEnabled(!last);
  ToolButton6->SetEnabled(!last);
  ToolButton3->SetEnabled(page > 1);
  ToolButton4->SetEnabled(page > 1);
}

void TPrevForm::ShowPreparedPages() {
  const int count = PageCount();
  // Fewer pages may now be laid out. For example, a shown page 7 with a count of 5 moves to 5.
  // With no pages the number is left as it is.
  if (count > 0 && QRPreview1->GetPageNumber() > count) QRPreview1->SetPageNumber(count);
  UpdatePageStatus();
  UpdatePageButtons();
}

void TPrevForm::ToolButton3Click(TObject*) {
  if (QRPreview1->GetPageNumber() != 1) QRPreview1->SetPageNumber(1);
  UpdatePageStatus();
  UpdatePageButtons();
}

void TPrevForm::ToolButton4Click(TObject*) {
  if (QRPreview1->GetPageNumber() > 1) QRPreview1->SetPageNumber(QRPreview1->GetPageNumber() - 1);
  UpdatePageStatus();
  UpdatePageButtons();
}

void TPrevForm::ToolButton5Click(TObject*) {
  if (QRPreview1->GetPageNumber() < PageCount())
    QRPreview1->SetPageNumber(QRPreview1->GetPageNumber() + 1);
  UpdatePageStatus();
  UpdatePageButtons();
}

void TPrevForm::ToolButton6Click(TObject*) {
  QRPreview1->SetPageNumber(PageCount());
  UpdatePageStatus();
  UpdatePageButtons();
}

void TPrevForm::ToolButton12Click(TObject*) {
  if (QRPreview1->GetZoom() < kZoomMost) QRPreview1->SetZoom(QRPreview1->GetZoom() + kZoomStep);
}

void TPrevForm::ToolButton13Click(TObject*) {
  if (QRPreview1->GetZoom() > kZoomLeast) QRPreview1->SetZoom(QRPreview1->GetZoom() - kZoomStep);
}

void TPrevForm::ToolButton7Click(TObject*) { QRPreview1->SetZoom(100); }

void TPrevForm::ToolButton8Click(TObject*) { QRPreview1->ZoomToFit(); }

void TPrevForm::ToolButton9Click(TObject*) { QRPreview1->ZoomToWidth(); }

void TPrevForm::TBCloseClick(TObject*) {
  // The report's printer is cleaned up before closing, whether closing comes from the button or
  // from Escape.
  if (TQuickRep* report = Report()) report->QRPrinter->Cleanup();
  Close();
}
