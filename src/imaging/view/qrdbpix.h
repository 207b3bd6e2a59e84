// TQRDBPix: a report printable that prints, for every record the report
// walks, the picture stored in one BLOB field of the band's data set. The
// picture is decoded afresh for each print, fitted and centred in the
// printable's box (qrprintpath.h) and drawn on the report printer's canvas.
//
// It reads BMP, JPEG, GIF, PCX, TIFF and PNG field images (fieldimage.h);
// anything else, an empty field or an inactive data set prints no picture.
// With PrintObjects the field also holds vector objects after the picture
// (the object stream of ievect.h); they are drawn onto the picture before
// it prints. Objects that cannot be read leave the picture alone.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "imaging/view/fieldimage.h"
#include "imaging/view/qrprintpath.h"
#include "platform/db/db.h"

class TPixIO;
class TPixVect;

class TQRDBPix : public TQRPicturePrintable {
 public:
  explicit TQRDBPix(TComponent* Owner = nullptr);
  ~TQRDBPix() override;

  bool GetAutoDisplay() const { return autoDisplay_; }
  // Switching on sniffs the current record's picture.
  void SetAutoDisplay(bool Value);
  std::string GetDataField() const { return dataLink_->GetFieldName(); }
  void SetDataField(const std::string& Value) { dataLink_->SetFieldName(Value); }
  TDataSource* GetDataSource() const { return dataLink_->GetDataSource(); }
  void SetDataSource(TDataSource* Value) { dataLink_->SetDataSource(Value); }
  TField* GetField() const { return dataLink_->Field(); }
  // The format sniffed at the last record change with a picture.
  virtual TDataFieldImageFormat GetDataFieldImageFormat() const { return dataFieldImageFormat_; }

  // The field's JPEG, PCX and TIFF pictures carry the 12-byte stream header.
  bool StreamHeaders = true;
  // ShadowSize and ShadowType are kept with the design; this printable
  // draws no shadow and no outline.
  bool PrintObjects = false;
  // The field holds barcode pictures: each prints with its modules a whole
  // number of printer dots, the most that fit the box (barcodeprint.h).
  bool Barcodes = false;
  // The field whose text the barcodes carry, which names a barcode that
  // does not fit; none names records by their number alone.
  std::string BarcodeTextField;
  // A record of the last preparation whose barcode did not fit its box at
  // one printer dot per module; it printed fitted as any other picture.
  struct TTooSmall {
    int Record;  // counted from 1
    int Page;
    std::string Text;  // of BarcodeTextField
    // The box's length along the bars and the least the barcode needs.
    double RoomMm = 0, NeededMm = 0;
  };
  const std::vector<TTooSmall>& BarcodesTooSmall() const { return tooSmall_; }

  // Decodes the current record's picture into the bitmap attached to IO
  // (only its parameters when none is attached) and, with PrintObjects,
  // offers the rest of the field to Vect's object reader.
  void LoadPictureEx(TPixIO* IO, TPixVect* Vect);
  void Print(double OfsX, double OfsY) override;
  void AddPrintState(std::ostream& state) override;

 protected:
  virtual void DataChange(TObject* Sender);
  virtual void LoadPicture();
  virtual TDataFieldImageFormat LoadedFieldImageFormat();

 private:
  bool DataReady() const;
  // A JPEG field (its `bytes`) printed whole and unchanged goes onto the
  // page in its bytes, never decoded; false when the picture is not one.
  bool PrintFieldJpeg(const std::string& bytes, double OfsX, double OfsY);
  // A barcode picture at whole printer dots per module (Barcodes), or, one
  // without bars or too long for the box at one dot per module, as any
  // picture: decoded and measured through the report printer's deferred
  // drawing. False, with nothing printed, for an empty field, and for a
  // JPEG that does not print as a barcode (it prints in its bytes).
  bool PrintBarcode(double OfsX, double OfsY);
  // A JPEG field decoded and measured here, so that one that does not
  // print as a barcode can still go onto the page in its bytes.
  bool PrintJpegBarcode(double OfsX, double OfsY);
  // A field picture without objects: its bytes read once, a JPEG as
  // above, any other decoded and drawn through the report printer's
  // deferred drawing.
  void PrintFieldPicture(double OfsX, double OfsY);
  TBlobField* BlobWithContent() const;

  TFieldDataLink* dataLink_;
  bool autoDisplay_ = true;
  TDataFieldImageFormat dataFieldImageFormat_ = ifBitmap;
  int prints_ = 0;  // counts prints, so only the latest one's placement is kept
  int printerDpi_ = 0;  // looked up at each preparation's first record
  std::vector<TTooSmall> tooSmall_;
};
