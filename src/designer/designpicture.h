// Picture files of the design items (the seal, the inserted picture and
// the other pictures the designer loads by name): read by the file's
// extension through the framework's graphics.
#pragma once

#include <string>

class TPicture;

// Loads the file into `picture` by its upper-cased name. A name holding
// ".BMP" anywhere is loaded as it stands; ".ICO", ".WMF", ".EMF", ".JPG",
// ".JPEG" and ".PNG" files are drawn into a bitmap of their own size. Any
// other name loads nothing and gives false. A file that cannot be read
// raises, and the picture keeps what it held.
bool LoadDesignPicture(TPicture* picture, const std::string& path);

class TBitmap;

// A PNG file as a bitmap, read by the imaging library; a file that cannot
// be read raises and leaves the bitmap as it was.
void LoadPngPicture(TBitmap* bitmap, const std::string& path);
// Writes the bitmap as a PNG file; the file is replaced only when the
// whole picture was written, else it raises.
void SavePngPicture(TBitmap* bitmap, const std::string& path);

// The picture in the file, read by what its bytes are (a PNG named .bmp is
// read as a PNG; icons and metafiles by their extension), as a bitmap of
// its own size. A file that cannot be read raises saying why (in words for
// the user), the bitmap left as it was.
void ReadPictureFile(TBitmap* bitmap, const std::string& path);

// A bitmap copy of whatever graphic the picture holds (empty for none).
void PictureToBitmap(TPicture* picture, TBitmap* bitmap);
