// DXF drawings written by the test and imported into a layer over a
// 120 x 100 picture.
#include <cmath>
#include <fstream>

#include "ievect_fixture.h"

namespace {

// Builds DXF text as group-code pairs, where each code line is followed by its value line, and
// imports it through a file on disk.
class IEVectDxfTest : public IEVectTest {
 protected:
  bool Import(const std::string& text) {
    const std::string name = ::testing::TempDir() + "drawing.dxf";
    // The file is written in binary so line ends reach the importer exactly as built, including
    // the CR bytes one test adds.
    std::ofstream(name, std::ios::binary) << text;
    const bool ok = vect->ImportDXF(name);
    // The file is removed whatever the import answered, so a failed case leaves nothing behind for
    // the next one.
    std::remove(name.c_str());
    return ok;
  }
  // Codes 10 and 20 carry X and Y. $EXTMAX gives Y before X, so the importer must match values by
  // their code, not by their order. std::to_string writes six decimals, e.g. 59.000000.
  static std::string Header(double x0, double y0, double x1, double y1) {
    return "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n" + std::to_string(x0) + "\n20\n" + std::to_string(y0) +
           "\n9\n$EXTMAX\n20\n" + std::to_string(y1) + "\n10\n" + std::to_string(x1) + "\n0\nENDSEC\n";
  }
  static std::string Entities(const std::string& body) {
    return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n";
  }
};

// Start (10, 10) and end (20, 5). Without extents, Y = 100 - y gives the rectangle 10, 90, 20, 95.
const std::string kLine = "0\nLINE\n8\n0\n10\n10\n20\n10\n11\n20\n21\n5\n";
const std::string kCircle = "0\nCIRCLE\n10\n30\n20\n20\n40\n5\n";
// The circle of kCircle, with start angle 0 and end angle 90 in degrees.
const std::string kArc = "0\nARC\n10\n30\n20\n20\n40\n5\n50\n0\n51\n90\n";

TEST_F(IEVectDxfTest, WithoutExtentsOneUnitIsOnePixelUpFromTheBottom) {
  ASSERT_TRUE(Import(Entities(kLine + "0\nPOINT\n10\n1\n20\n1\n" + kCircle)));
  ASSERT_EQ(vect->ObjectsCount(), 2);  // the point is skipped
  EXPECT_EQ(vect->GetObjKind(0), iekLINE);
  EXPECT_EQ(vect->GetObjRect(0), (TRect{10, 90, 20, 95}));
  EXPECT_EQ(vect->GetObjKind(1), iekELLIPSE);
  // Centre (30, 20) and radius 5 give 25..35 across, and 100 - 20 = 80 ± 5 down.
  EXPECT_EQ(vect->GetObjRect(1), (TRect{25, 75, 35, 85}));
  EXPECT_EQ(vect->GetObjBeginShape(0), iesNONE);
  EXPECT_EQ(vect->GetObjPenWidth(0), 1);
}

TEST_F(IEVectDxfTest, ExtentsFitTheDrawingIntoThePicture) {
  // Extents 0..59 by 0..49 into 120 x 100: scale 2, offset 100 - 98 = 2,
  // X(x) = 2x and Y(y) = 100 - 2y - 2. CRLF line ends are fine.
  std::string text = Header(0, 0, 59, 49) + Entities(kLine + kCircle + kArc);
  // Each insert puts a CR before the LF found at the position, so stepping 2 moves the search past
  // that same LF.
  for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.insert(at, "\r");
  ASSERT_TRUE(Import(text));
  ASSERT_EQ(vect->ObjectsCount(), 3);
  EXPECT_EQ(vect->GetObjRect(0), (TRect{20, 78, 40, 88}));
  EXPECT_EQ(vect->GetObjRect(1), (TRect{50, 48, 70, 68}));
  EXPECT_EQ(vect->GetObjKind(2), iekARC);
  EXPECT_EQ(vect->GetObjRect(2), (TRect{50, 48, 70, 68}));
  // Y runs the other way, so 0 degrees comes back as 2π and 90 degrees as 3π/2.
  EXPECT_DOUBLE_EQ(vect->GetObj(2)->ArcStart, 2 * M_PI);
  EXPECT_DOUBLE_EQ(vect->GetObj(2)->ArcEnd, 3 * M_PI / 2);
}

TEST_F(IEVectDxfTest, BadDrawingsAnswerFalseAndKeepWhatCameBefore) {
  struct Case {
    const char* name;
    std::string text;
    int objects;
  } cases[] = {
      {"extents that give a negative scale", Header(10, 10, 0, 0) + Entities(kLine), 0},
      {"extents on an empty picture", "", 0},  // filled in below
      {"a value that is no number", Entities(kLine + "0\nLINE\n10\nten\n20\n1\n11\n2\n21\n2\n"), 1},
      {"a coordinate beyond any picture", Entities("0\nLINE\n10\n1e11\n20\n1\n11\n2\n21\n2\n"), 0},
      {"more objects than a drawing may hold", "", TPixVect::kMaxDXFObjects},  // filled in below
  };
  std::string many;
  // One circle past the limit. The import fails, yet the expected count shows the first
  // kMaxDXFObjects circles stay.
  for (int i = 0; i <= TPixVect::kMaxDXFObjects; ++i) many += kCircle;
  cases[4].text = Entities(many);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty layer, so the count afterwards holds only what that import
    // left.
    vect->RemoveAllObjects();
    // Only the empty-picture case has no text. Its picture is shrunk to 0 x 0 so drawing extents
    // cannot be fitted, then it is restored for the cases after it.
    if (c.text.empty()) {
      vect->GetFBitmap()->SetSize(0, 0);
      EXPECT_FALSE(Import(Header(0, 0, 10, 10) + Entities(kLine)));
      SetPicture24(vect, 120, 100, [](int, int) { return TRGB{255, 255, 255}; });
    } else {
      EXPECT_FALSE(Import(c.text));
    }
    EXPECT_EQ(vect->ObjectsCount(), c.objects);
  }
  EXPECT_FALSE(vect->ImportDXF(::testing::TempDir() + "no such drawing.dxf"));
}

}  // namespace
