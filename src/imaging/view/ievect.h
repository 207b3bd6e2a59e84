// TPixVect: the image view that carries, above its picture, a layer of
// vector objects (lines with arrow heads, boxes, ellipses, arcs, bitmaps
// with alpha, rotated texts, measuring rulers, polylines, angle markers).
// Objects live in bitmap pixels, so they follow zoom and scrolling.
//
// The work is split by purpose:
//   ievect.cpp           construction, objects, accessors, selection
//   ievect_bitmaps.cpp   the shared bitmap table
//   ievect_units.cpp     units, scale, coefficients and the measures
//   ievect_draw.cpp      drawing of objects, rulers, angles, grips
//   ievect_mouse.cpp     mouse interaction, hit tests, text editor, hint
//   ievect_file.cpp      the IEV object stream and the object record
//   ievect_clipboard.cpp the object clipboard
//   ievect_dxf.cpp       import of lines, circles and arcs from DXF text
//   ievect_polygon.cpp   staircase smoothing, simplification, selection to bitmap
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/view/ievect_types.h"
#include "imaging/view/pixview.h"

class TStream;
class TEdit;

using TIEVMeasureHintEvent = std::function<void(TObject* Sender, std::string& Text, double Value)>;
using TIEVDragLenEndEvent = std::function<void(TObject* Sender, double Value)>;
using TIEVNewObject = std::function<void(TObject* Sender, int hobj)>;
using TIEVObjectMoveResizeEvent =
    std::function<void(TObject* Sender, int hobj, int Grip, int& OffsetX, int& OffsetY)>;
using TIEVObjectClickEvent = std::function<void(TObject* Sender, int hobj)>;

// A damaged object stream or clipboard block.
CW_DECLARE_EXCEPTION(EIEVectorError, Exception)

class TPixVect : public TPixView {
 public:
  // Creates a hidden text editor, the hint font, brush and save bitmap, the template record and
  // the measuring coefficients.
  explicit TPixVect(TComponent* Owner);
  // It only sets destroying_, and the unique pointers free the hint objects.
  ~TPixVect() override;

  // Copies the base view and, from another TPixVect, its objects and scale; a null source removes
  // all objects.
  void Assign(TPersistent* Source) override;
  void Update() override;
  void SetDPIX(int dpi) override;
  void SetDPIY(int dpi) override;
  void SetMouseInteract(TIEMouseInteract items) override;
  void ViewChange(int Change) override;
  void SubMouseMoveScroll(int32_t dx, int32_t dy) override;
  void PaintTo(TCanvas* Canvas, TBitmap* Bitmap) override;
  void PaintToEx(TBitmap* Bitmap, uint8_t** RowPointers, const TRect* UpdateRect) override;
  // Calls OnVectorialChanged when it is set; RemoveObject, RemoveAllObjects and Assign call it.
  virtual void DoVectorialChanged();
  virtual void UpdateTextEdit();

  // Objects ---------------------------------------------------------------------------
  int ObjectsCount() const { return int(list_.size()); }
  // Adds a copy of the template, repaints and returns the new handle.
  int AddNewObject();
  // Appends a normalised copy of r and returns its handle, which is its index in records_. r must
  // not be a record of this view, because storing may move the records.
  int AddVObject(const TIEVObject& r);
  // -2 removes the last made object, and a missing handle is ignored.
  void RemoveObject(int h);
  void RemoveAllObjects();
  // Resolves -1 to the template and -2 to the last record, and returns null for any other handle
  // outside records_.
  TIEVObject* GetObj(int h);
  int GetObjFromName(const std::string& name) const;
  int GetObjFromID(int32_t id) const;
  // Maps a z-order position to a handle, or -1 outside 0..ObjectsCount()-1.
  int GetObjFromIndex(int i) const;
  // This is the inverse: a handle's z-order position, or -1 when it is not listed.
  int GetObjPos(int h) const;
  // Puts h just in front of other, or frontmost when other is negative or unlisted.
  void SetObjFrontOf(int h, int other);
  // Puts h just behind other, or backmost when other is negative or unlisted.
  void SetObjBackTo(int h, int other);
  bool GetAllObjectsHidden() const { return allHidden_; }
  void SetAllObjectsHidden(bool b);
  // A bitmap object copied to another view hands over its bitmap and alpha, not its table index.
  void CopyObjectTo(int h, TPixVect* target);
  void CopyAllObjectsTo(TPixVect* target);
  void CopySelectedObjectsTo(TPixVect* target);
  // Spans from (0, 0) to one past the largest corners.
  TRect GetObjectsExtents() const;

  // Property accessors (h: handle, -1 the template, -2 the last made).
  TIEVObjectKind GetObjKind(int h) { return GetObj(h)->Kind; }
  void SetObjKind(int h, TIEVObjectKind k);
  TRect GetObjRect(int h);
  void SetObjRect(int h, const TRect& r);
  // These getters dereference GetObj's result, so h must name an object or the template.
  int32_t GetObjLeft(int h) { return GetObj(h)->x1; }
  void SetObjLeft(int h, int32_t v);
  int32_t GetObjTop(int h) { return GetObj(h)->y1; }
  void SetObjTop(int h, int32_t v);
  // Corners are inclusive, so x1 = 10 and x2 = 19 make the object 10 pixels wide.
  int32_t GetObjWidth(int h) { return GetObj(h)->x2 - GetObj(h)->x1 + 1; }
  void SetObjWidth(int h, int32_t v);
  int32_t GetObjHeight(int h) { return GetObj(h)->y2 - GetObj(h)->y1 + 1; }
  void SetObjHeight(int h, int32_t v);
  TColor GetObjPenColor(int h) { return GetObj(h)->PenColor; }
  void SetObjPenColor(int h, TColor c);
  TPenStyle GetObjPenStyle(int h) { return GetObj(h)->PenStyle; }
  void SetObjPenStyle(int h, TPenStyle s);
  int32_t GetObjPenWidth(int h) { return GetObj(h)->PenWidth; }
  void SetObjPenWidth(int h, int32_t w);
  TColor GetObjBrushColor(int h) { return GetObj(h)->BrushColor; }
  void SetObjBrushColor(int h, TColor c);
  TBrushStyle GetObjBrushStyle(int h) { return GetObj(h)->BrushStyle; }
  void SetObjBrushStyle(int h, TBrushStyle s);
  TIEVStyle GetObjStyle(int h) { return GetObj(h)->Style; }
  void SetObjStyle(int h, TIEVStyle s);
  TIEShape GetObjBeginShape(int h) { return GetObj(h)->BeginShape; }
  void SetObjBeginShape(int h, TIEShape s);
  TIEShape GetObjEndShape(int h) { return GetObj(h)->EndShape; }
  void SetObjEndShape(int h, TIEShape s);
  int32_t GetObjShapeWidth(int h) { return GetObj(h)->ShapeWidth; }
  void SetObjShapeWidth(int h, int32_t v);
  int32_t GetObjShapeHeight(int h) { return GetObj(h)->ShapeHeight; }
  void SetObjShapeHeight(int h, int32_t v);
  TIEUnits GetObjRulerUnit(int h) { return GetObj(h)->RulerUnit; }
  void SetObjRulerUnit(int h, TIEUnits u);
  TIEVRulerType GetObjRulerType(int h) { return GetObj(h)->RulerType; }
  void SetObjRulerType(int h, TIEVRulerType t);
  int32_t GetObjID(int h) { return GetObj(h)->ID; }
  void SetObjID(int h, int32_t id);
  std::string GetObjName(int h) { return GetObj(h)->Name; }
  void SetObjName(int h, const std::string& name);
  std::string GetObjText(int h) { return GetObj(h)->Text.value_or(""); }
  void SetObjText(int h, const std::string& text);
  TAlignment GetObjTextAlign(int h) { return GetObj(h)->TextAlign; }
  void SetObjTextAlign(int h, TAlignment a);
  bool GetObjTextAutoSize(int h) { return GetObj(h)->TextAutoSize; }
  void SetObjTextAutoSize(int h, bool b);
  // Stores the font as a LOGFONTA and its colour as the pen colour; a null font or handle changes
  // nothing.
  void SetObjFont(int h, TFont* font);
  // In degrees, kept as tenths in the font's escapement and orientation.
  double GetObjFontAngle(int h);
  void SetObjFontAngle(int h, double degrees);
  int32_t GetObjFontHeight(int h);
  void SetObjFontHeight(int h, int32_t v);
  std::string GetObjFontName(int h);
  void SetObjFontName(int h, const std::string& name);
  // Bold here means a weight of 700 or more.
  TFontStyles GetObjFontStyles(int h);
  void SetObjFontStyles(int h, TFontStyles styles);
  int32_t GetObjPolylinePointsCount(int h) { return int32_t(GetObj(h)->PolylinePoints.size()); }
  // Point i is mapped from the rectangle the points were recorded in to the object's current box;
  // a bad handle or index gives {0, 0}.
  TPoint GetObjPolylinePoints(int h, int i);
  // Replaces the points, sets the box to just enclose them and repaints.
  void SetObjPolylinePoints(int h, const std::vector<TPoint>& points);
  // Grows the box to take the point and makes the box the new base; a repeat of the last point is
  // skipped, and nothing is repainted.
  void AddPolyLinePoint(int h, int32_t x, int32_t y);
  // Factors from the base rectangle to the current box, 1 on an axis where the base is flat.
  void CalcZxZyPolyline(const TIEVObject& o, double& zx, double& zy) const;

  // Selection.
  void AddSelObjectNS(int h);
  // Like AddSelObjectNS, then it calls OnSelectObject.
  void AddSelObject(int h);
  bool IsSelObject(int h) const;
  void UnSelObject(int h);
  void UnSelAllObjects();
  // Selects what lies wholly within 0..1000000 on both axes, calls OnSelectObject and repaints.
  void SelAllObjects();
  // i is a position in the selection, in 0..SelectionCount()-1, not a handle.
  int GetSelObjects(int i) const { return sel_[size_t(i)]; }
  int SelectionCount() const { return int(sel_.size()); }

  // Bitmaps (ievect_bitmaps.cpp).
  TBitmap* GetObjBitmap(int h) { return GetBitmap(GetObj(h)->BitmapIdx); }
  void SetObjBitmap(int h, TBitmap* bitmap);
  void SetObjBitmapNU(int h, TBitmap* bitmap, TIEMask* alpha);
  void SetObjBitmapIdxNU(int h, int idx);
  void SetObjBitmapICO(int h, int width, int height);
  bool SetObjBitmapFromFile(int h, const std::string& name);
  TIEMask* GetObjBitmapAlpha(int h) { return GetBitmapAlpha(GetObj(h)->BitmapIdx); }
  void SetObjBitmapAlpha(int h, TIEMask* alpha);
  TBitmap* GetBitmap(int idx) const;
  TIEMask* GetBitmapAlpha(int idx) const;
  int FindBitmap(TBitmap* bitmap) const;
  int AllocBitmap();
  void FreeBitmap(int idx);
  void PackBMP();
  int BitmapTableCount() const { return int(bitmaps_.size()); }
  // idx must be inside the table, 0..BitmapTableCount()-1.
  int32_t BitmapRefs(int idx) const { return bitmaps_[size_t(idx)].Refs; }

  // Units, scale, measures (ievect_units.cpp).
  TIEUnits GetMUnit() const { return mUnit_; }
  void SetMUnit(TIEUnits u);
  int32_t GetFloatDigits() const { return floatDigits_; }
  void SetFloatDigits(int32_t v);
  int32_t GetFloatPrecision() const { return floatPrecision_; }
  void SetFloatPrecision(int32_t v);
  void CalcCoef(double& cx, double& cy, TIEUnits unit) const;
  double GetScale() const { return scale_; }
  void SetScale(double s);
  void SetScaleFromPixels(int32_t pixels, double value);
  void SetScaleFromSelectionLen(double value);
  double CoefX() const { return cx_; }
  double CoefY() const { return cy_; }
  // value, formatted with FloatPrecision and FloatDigits.
  std::string FormatMeasure(double value) const;
  double GetSelectionLen();
  double GetSelectionArea();
  TPoint GetSelectionCentroid();
  double GetPolylineLen(int h);
  double GetPolylineArea(int h);
  TPoint GetPolylineCentroid(int h);
  double GetAngleValue(int h);
  static int CountAnglePoints(const TPoint* points);
  // The angle at points[1] in degrees, 0 unless all three are placed.
  static double AngleOfPoints(const TPoint* points);
  int CreatePolygonFromEdge(int32_t x, int32_t y, int32_t maxfilter, int32_t tolerance);

  TResampleFilter GetBitmapResampleFilter() const { return resampleFilter_; }
  void SetBitmapResampleFilter(TResampleFilter f);
  bool GetZoomObjectsWidth() const { return zoomObjectsWidth_; }
  void SetZoomObjectsWidth(bool b);

  // Drawing (ievect_draw.cpp).
  void VPaintTo(TCanvas* Canvas, TBitmap* Bitmap);
  void DrawObjectAll(TCanvas* Canvas, bool tobitmap, TBitmap* Bitmap);
  void DrawObject(TCanvas* Canvas, int h, TBitmap* Bitmap, bool tobitmap);
  void CopyObjectsToBack();
  int DrawnObjectsCount() const { return drawnCount_; }
  static void DrawLineShape(TCanvas* Canvas, int ex, int ey, int ox, int oy, TIEShape shape, int w, int h);
  static void DrawBitmapAlpha(TBitmap* Dest, TBitmap* Src, TIEMask* Alpha, int x1, int y1, int x2, int y2);
  void DrawRuler(TCanvas* Canvas, int X1, int Y1, int X2, int Y2, TIEUnits unit, TColor colour, int width,
                 TIEVRulerType type, double f);
  void DrawAngle(TCanvas* Canvas, const TPoint* points, double f, int width, TColor colour, bool tobitmap);

  // Interaction (ievect_mouse.cpp).
  TIEMouseInteractVt GetMouseInteractVt() const { return miVt_; }
  void SetMouseInteractVt(TIEMouseInteractVt items);
  void CancelInteracts();
  int FindNearObj(int32_t x, int32_t y, bool selectableonly, double& d);
  int FindObjectAt(int32_t x, int32_t y, double& d);
  double CalcDistPtObj(const TIEVObject& o, int32_t x, int32_t y) const;
  int FindSelGrip(int32_t x, int32_t y, int& grip);
  bool InGrip(int gx, int gy, int x, int y) const;
  void SelInRect(int h, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void TraslateObject(int h, int32_t dx, int32_t dy);
  void ChangeObjectCoor(int h, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, bool keepaspect, int grip);
  void SetGripStyle(int size, int width, TPenStyle style);
  void DrawGrip(TCanvas* Canvas, int x, int y, int shape);
  void DrawObjectGrips(TCanvas* Canvas, int h);
  void DrawSelGrips(TCanvas* Canvas);
  void ActiveTextEdit();
  void RemoveTextEdit();
  int TextEditingObject() const { return textEditing_; }
  TEdit* TextEditor() const { return edit_; }
  void HintShow(int x, int y);
  void HintRestore();
  void UpdateHint(int x, int y);
  double LastMeasure() const { return lastMeasure_; }

  // The object stream (ievect_file.cpp).
  void SaveToStreamIEV(TStream* stream);
  bool LoadFromStreamIEV(TStream* stream);
  void SaveToFileIEV(const std::string& name);
  bool LoadFromFileIEV(const std::string& name);
  void SaveObj(TStream* stream, int h);
  int ReadObj(TStream* stream, char version, bool withbitmaps);

  // The object clipboard (ievect_clipboard.cpp).
  bool ObjCopyToClipboard();
  bool ObjCutToClipboard();
  bool ObjPasteFromClipboard(int32_t dx, int32_t dy);
  // The clipboard block of the selected objects, and its reading (what
  // paste does with the clipboard's data).
  void WriteClipboardBlock(TStream* stream);
  void ReadClipboardBlock(TStream* stream, int32_t dx, int32_t dy);

  // DXF import (ievect_dxf.cpp). A drawing of more than kMaxDXFObjects
  // lines, circles and arcs is refused after that many.
  static constexpr int kMaxDXFObjects = 65536;
  bool ImportDXF(const std::string& name);
  bool ImportDXFStream(TStream* stream);

  // Polygon algorithms (ievect_polygon.cpp).
  bool RemovePolygonJaggedEdges(int h);
  void SimplifyPolygon(int h, int maximum);
  int CreateImageFromSelectedArea();

  // Published properties and events.
  bool ShareBitmaps = true;
  int32_t PickDistanceLimit = -1;
  TNotifyEvent OnSelectObject;
  TIEVMeasureHintEvent OnMeasureHint;
  TNotifyEvent OnVectorialChanged;
  TIEVDragLenEndEvent OnDragLenEnd;
  TIEVNewObject OnNewObject;
  TIEVObjectMoveResizeEvent OnObjectMoveResize;
  TIEVObjectClickEvent OnObjectClick;
  TIEVObjectClickEvent OnObjectDblClick;
  TIEVObjectClickEvent OnObjectOver;

 protected:
  void Paint() override;
  void Dispatch(TMessage& message) override;
  void KeyDown(Word& key, TShiftState shift) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  friend class TIEVLoadGuard;
  enum class TState { Idle, Line, Box, Ellipse, Bitmap, Text, Ruler, Polyline, Angle };

  // Everything a load or a paste may replace, so that a failure puts it back.
  struct TModel {
    // Indexed by handle, like records_.
    std::vector<TIEVObject> records;
    std::vector<int> list;
    std::vector<int> sel;
    std::vector<TIEVBitmapEntry> bitmaps;
    // The template's index into the bitmap table, saved because the table is replaced along with
    // it.
    int32_t templateBitmap = -1;
    double scale = 1.0;
  };
  // Moves the whole model out and leaves the view with no objects, selection or bitmaps.
  TModel TakeModel();
  // Moves a model back in and recalculates the coefficients after its scale is restored.
  void PutModel(TModel&& m);

  // Releases a record's bitmap slot and clears its name, text, font and points.
  void FreeObjData(TIEVObject& o);
  // Repaints unless h is the template, which is not among the listed objects.
  void RepaintUnlessTemplate(int h);
  void RecalcCoef();
  void MakeTemplate();
  TRect ObjClientRect(const TIEVObject& o) const;
  bool OverlapsPicture(const TRect& client) const;
  TPoint LimitToPictureV(int x, int y) const;
  // Drawing helpers.
  void DrawObjectText(TCanvas* Canvas, int X1, int Y1, int X2, int Y2, const TIEVObject& o, double z, int h);
  void DrawBitmapObject(TCanvas* Canvas, TBitmap* Bitmap, const TIEVObject& o, int X1, int Y1, int X2, int Y2);
  void DrawArc(TCanvas* Canvas, int X1, int Y1, int X2, int Y2, double a0, double a1);
  // Interaction helpers.
  void DrawRubber(TCanvas* Canvas);
  void FinishMouseObject();
  void GripDrag(TShiftState shift, int x, int y);
  void RubberSelect(TShiftState shift, int x, int y);
  void ClickSelect(TShiftState shift, int x, int y);
  void TextEditOnChange(TObject* Sender);
  void TextEditKeyDown(TObject* Sender, Word& key, TShiftState shift);
  // File helpers.
  int ReadObjNested(TStream* stream, char version, bool withbitmaps, int depth, int bitmapLimit);
  void ReadIEVBody(TStream* stream, char version);

  // One record per handle. Removed records before the last keep cleared slots so that later
  // handles stay valid.
  std::vector<TIEVObject> records_;
  // Handles in z-order. The end is the front, where new objects go and where name and ID searches
  // start.
  std::vector<int> list_;
  // Selected handles in the order they were added; only selectable objects enter.
  std::vector<int> sel_;
  std::vector<TIEVBitmapEntry> bitmaps_;
  // Handle -1 and the source copied by AddNewObject, rebuilt by MakeTemplate as a 64 by 64 box.
  TIEVObject templ_;
  // Set by Assign from the source view, and saved and restored with the model.
  double scale_ = 1.0;
  double cx_ = 1.0, cy_ = 1.0;
  // Also the ruler unit MakeTemplate gives the template.
  TIEUnits mUnit_ = ieuPIXELS;
  int32_t floatDigits_ = 2, floatPrecision_ = 15;
  bool zoomObjectsWidth_ = true;
  // SetAllObjectsHidden repaints only when this changes.
  bool allHidden_ = false;
  TResampleFilter resampleFilter_ = rfNone;
  int drawnCount_ = 0;

  // Interaction state.
  TIEMouseInteractVt miVt_ = 0;
  TState state_ = TState::Idle;
  int grip_ = 0;
  TPoint cur_{0, 0}, down_{0, 0}, rawMouse_{0, 0};
  int32_t totX_ = 0, totY_ = 0;
  int polyH_ = -1, angleH_ = -1;
  int textEditing_ = -1;
  bool moving_ = false;
  bool buttonDown_ = false;
  bool hintOn_ = false;
  TPoint hintPos_{0, 0}, hintSaveAt_{0, 0};
  double lastMeasure_ = 0;
  int gripSize_ = 4, gripPenWidth_ = 1;
  TPenStyle gripPenStyle_ = psSolid;
  // Owned by the view as its component owner and created hidden.
  TEdit* edit_ = nullptr;
  std::unique_ptr<TBitmap> hintSave_;
  std::unique_ptr<TFont> hintFont_;
  std::unique_ptr<TBrush> hintBrush_;
  // Set first thing by the destructor.
  bool destroying_ = false;
};
