// The card batch window's record controls: the record tool bar with its
// hidden navigator, the grid, the find box and the live card's texts.
#include "designer/mainshared.h"
#include "records/dbpicsu.h"

// Holds the live card's labels. Slot i's record text is at index i and its title is at index
// kTextSlots + i. CreatePreviewTexts fills both halves, and FollowDesign and LayOutLiveCard read
// them in the same pairs.
std::array<TLabel*, kPreviewTextCount> PreviewTexts{};

namespace {

// One grid column per name, in this order. The batch card save also names each picture from the
// AAAA field.
const char* const kFieldNames[kTextSlots] = {"AAAA", "BBBB", "CCCC", "DDDD", "EEEE", "FFFF", "GGGG",
                                             "HHHH", "IIII", "JJJJ", "KKKK", "LLLL", "MMMM"};

}  // namespace

// Builds the tool bar, the hidden navigator, the grid, Panel4 and the find box, and hooks the
// table and form events. Table1 and DataSource1 must already exist. This must run before
// CreatePreviewTexts and CreateCommandButtons, which place controls on Panel4 and reparent
// EditFind, ButtonOk and DBGrid1's click.
void TFormPicEdit::CreateRecordControls() {
  ToolBar2 = new TToolBar(this);
  ToolBar2->Name = "ToolBar2";
  ToolBar2->ShowCaptions = true;
  ToolBar2->SetParent(this);
  ToolBar2->SetAlign(alTop);
  // Each tool button's click calls the given member handler on this window through a member
  // pointer kept in the closure.
  auto button = [this](const char* name, const char* caption, void (TFormPicEdit::*handler)(TObject*)) {
    auto* b = new TToolButton(this);
    b->Name = name;
    b->SetCaption(caption);
    b->SetParent(ToolBar2);
    b->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
    return b;
  };
  TBFirst = button("TBFirst", "首记录", &TFormPicEdit::TBFirstClick);
  TBPrior = button("TBPrior", "前一条", &TFormPicEdit::TBPriorClick);
  TBNext = button("TBNext", "后一条", &TFormPicEdit::TBNextClick);
  TBEnd = button("TBEnd", "尾记录", &TFormPicEdit::TBEndClick);
  TBAdd = button("TBAdd", "添加", &TFormPicEdit::TBAddClick);
  TBReduce = button("TBReduce", "删除", &TFormPicEdit::TBReduceClick);
  TBSave = button("TBSave", "保存", &TFormPicEdit::TBSaveClick);
  TBEdit = button("TBEdit", "编辑", &TFormPicEdit::TBEditClick);
  TBCancel = button("TBCancel", "取消", &TFormPicEdit::TBCancelClick);
  TBRefresh = button("TBRefresh", "刷新", &TFormPicEdit::TBRefreshClick);
  TBClear = button("TBClear", "清空", &TFormPicEdit::TBClearClick);
  TBSetPic = button("TBSetPic", "导入图片", &TFormPicEdit::TBSetPicClick);
  TBBatch = button("TBBatch", "导出图片", &TFormPicEdit::TBBatchClick);
  ToolBar2->ArrangeButtons();

  // The navigator is never shown. It is bound to the same data source so that its buttons' enabled
  // states follow the table's state. RecordButtonsFollow copies those states onto the tool buttons
  // at every paint.
  DBNavigator = new TDBNavigator(this);
  DBNavigator->Name = "DBNavigator";
  DBNavigator->SetVisible(false);
  DBNavigator->SetParent(this);
  DBNavigator->SetDataSource(DataSource1);

  DBGrid1 = new TDBGrid(this);
  DBGrid1->Name = "DBGrid1";
  DBGrid1->SetParent(this);
  // The width of 460 stays when the grid is aligned to the left; the height follows the window.
  DBGrid1->SetBounds(0, 0, 460, 400);
  DBGrid1->SetAlign(alLeft);
  DBGrid1->SetDataSource(DataSource1);
  for (const char* field : kFieldNames) DBGrid1->Columns()->Add()->SetFieldName(field);

  ScrollBox2 = new TScrollBox(this);
  ScrollBox2->Name = "ScrollBox2";
  ScrollBox2->SetParent(this);
  ScrollBox2->SetAlign(alClient);
  Panel4 = new TPanel(this);
  Panel4->Name = "Panel4";
  Panel4->SetColor(clWhite);
  Panel4->BevelOuter = bvNone;
  Panel4->SetParent(ScrollBox2);

  // EditFind and ButtonOk are made here and moved onto Panel3 by CreateCommandButtons.
  EditFind = new TEdit(this);
  EditFind->Name = "EditFind";
  EditFind->SetParent(this);
  ButtonOk = new TButton(this);
  ButtonOk->Name = "ButtonOk";
  ButtonOk->SetCaption("查找");
  ButtonOk->SetParent(this);
  ButtonOk->OnClick = [this](TObject* s) { ButtonOkClick(s); };

  // Every post and delete goes through the stock-table guard first. Each opening raises the count
  // that batches use to notice that the table was reopened.
  Table1->BeforePost = [this](TDataSet* d) { Table1BeforePost(d); };
  Table1->BeforeDelete = [this](TDataSet* d) { Table1BeforeDelete(d); };
  Table1->AfterOpen = [this](TDataSet* d) { Table1AfterOpen(d); };
  OnActivate = [this](TObject* s) { FormActivate(s); };
  OnClose = [this](TObject* s, TCloseAction& action) { FormClose(s, action); };
  OnPaint = [this](TObject* s) { FormPaint(s); };
}

// Makes one data text and one title label per slot on Panel4. Both start hidden and disabled, and
// LayOutLiveCard and FollowDesign later give them the design's look and visibility.
void TFormPicEdit::CreatePreviewTexts() {
  for (int i = 0; i < kTextSlots; ++i) {
    auto* text = new TDBText(this);
    // Starting rows are 13 pixels apart. For example, slot 0 sits at top 5 and slot 3 at top 44,
    // until the design's bounds replace them.
    text->SetBounds(20, i * 13 + 5, text->GetWidth(), text->GetHeight());
    text->SetCaption("");
    text->SetTransparent(true);
    text->Tag = i;
    text->SetParent(Panel4);
    text->SetDataSource(DataSource1);
    text->SetVisible(false);
    text->SetEnabled(false);
    text->BringToFront();
    // Without a designer or its report text for this slot, the text stays unbound to any field.
    if (MainForm && MainForm->QRDBTexts[size_t(i)]) text->SetDataField(MainForm->QRDBTexts[size_t(i)]->DataField);
    PreviewTexts[size_t(i)] = text;

    auto* title = new TLabel(this);
    title->SetBounds(120, i * 13 + 5, title->GetWidth(), title->GetHeight());
    title->SetTransparent(true);
    title->SetParent(Panel4);
    title->SetVisible(false);
    title->SetEnabled(false);
    title->BringToFront();
    PreviewTexts[size_t(kTextSlots + i)] = title;
  }
}
