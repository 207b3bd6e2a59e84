// What the other forms may use of the main window: the components and
// members they reach through MainForm, and the few commands of the main
// window they run. The main window (designer/main.h) derives from this
// class; outside the designer only the program's entry includes that
// header.
#pragma once

#include <array>
#include <string>

#include "platform/controls/checklst.h"
#include "platform/db/dbctrls.h"
#include "platform/db/dbgrids.h"
#include "platform/controls/extctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/menus.h"
#include "platform/report/qreport.h"
#include "platform/report/qreportctrls.h"
#include "platform/controls/stdctrls.h"

class TPix;
class TQRPix;
class TQRDBPix;

// Number of text slots on a card (data-field texts and static titles).
constexpr int kTextSlots = 13;

class TMainFormShared : public TForm {
 public:
  explicit TMainFormShared(TComponent* owner) : TForm(owner) {}

  // Components of the form resource ------------------------------------------
  TMenuItem* NOpenDB;  // "选用数据库(Open&DB)..."
  // The field captions; a check mark shows the text.
  TCheckListBox* CheckListBox1 = nullptr;
  TDBGrid* DBGrid1;
  TPanel* Panel2;  // design surface
  TImage* Drawor;  // layout picture
  TImage* PicOne;
  TImage* PicTwo;
  TImage* SignPic;
  TImage* BarcodeSet;
  TImage* ImageZhang;
  TQuickRep* QuickRep1;
  TQRBand* DetailBand1;
  TQRPix* QRSignPic;
  TQRDBPix* QRDBPicOne;
  TQRDBPix* QRDBPicTwo;
  TQRDBPix* QRDBBarCode;
  TQRImage* QRImageZhang;
  TImage* ImageTemp = nullptr;  // the unscaled layout picture, hidden
  TPix* Pix1 = nullptr;         // hidden converter of the layout picture's print copy
  TQRPix* QRDrawor = nullptr;   // print twin of the layout picture

  // Members other forms read and write -------------------------------------------
  std::string AppDir;    // folder of the program file, with trailing separator
  std::string StartDir;  // the working folder as read back after start-up
  std::string BGFileName;
  std::string ProductName;
  std::string VersionText;
  bool ShowHints = false;
  int MoveDBResult = 0;
  std::array<TDBText*, kTextSlots> DBTexts{};
  std::array<TLabel*, kTextSlots> TitleLabels{};
  std::array<TQRDBText*, kTextSlots> QRDBTexts{};
  std::array<TQRLabel*, kTextSlots> QRTitleLabels{};

  // Commands of the main window other forms run ----------------------------------
  // 底图 保存 as the menu runs it (a picture without a name of its own goes
  // through the save dialog); true only when the picture was written.
  virtual bool SaveLayoutPictureCommand() = 0;
  // The unscaled layout picture was replaced by one of no file (a new
  // blank, a drawing kept): no file holds it and no text box stays over it.
  virtual void LayoutPictureReplaced() = 0;
  // The print twin takes the shown layout picture's place and a copy of it.
  virtual void RefreshLayoutPrint() = 0;
  // The shown layout picture is about to be replaced whole: a resize before
  // that has nothing to keep.
  virtual void DiscardLayoutDrawing() = 0;
  // The layout picture is about to be replaced within a step of 撤消: the
  // step's undo puts it back.
  virtual void KeepLayoutForUndo() = 0;
  // The report's picture twins take the design pictures' places and print
  // exactly when those are shown; run before every preparation.
  virtual void PlacePrintTwins() = 0;
  // The seal's print twin takes its design item's picture.
  virtual void SealToPrint() = 0;
  // The seal designer handed a new seal to the design item.
  virtual void SealDesigned() = 0;
  // The file of the layout picture the card shows: the one it was read
  // from, else the name a save would use.
  virtual std::string LayoutPictureName() const = 0;
  // The card band's height: a printed card and the spacing below it. The
  // band's bottom label follows, since a band prints down to its lowest item.
  virtual void SetCardBandHeight(int height) = 0;
  // What a command of another window changes on the card between these two
  // is one step of 撤消.
  virtual void BeginDesignStep() = 0;
  virtual void EndDesignStep() = 0;
};

extern TMainFormShared* MainForm;

// True only while the collect-save runs: the layout picture and the
// template are then saved without a dialog.
extern bool CollectMode;

// A copy of `text` without its blanks (0x20), the other characters in order.
std::string RemoveBlanks(const std::string& text);
