// The size dialog of a new layout picture: its width and height in
// millimetres. Created once at start-up, owned by the application, shown
// and hidden.
#pragma once

#include "platform/controls/comctrls.h"
#include "platform/controls/forms.h"
#include "platform/controls/stdctrls.h"

class Tnewimageform : public TForm {
 public:
  explicit Tnewimageform(TComponent* owner);
  ~Tnewimageform() override;

  TGroupBox* GroupBox1;
  TEdit *ImageWidth, *ImageHeight;
  TUpDown *WidthJustfy, *HeighJustfy;
  TButton *OkButton, *CancelButton1;

  // The sizes as the user left them: the typed number, else the up-down's.
  int WidthMm() const;
  int HeightMm() const;
  // True when both boxes hold a whole number of millimetres from 1 to the
  // up-downs' largest; otherwise says what is wrong, puts the cursor into
  // the box and answers false. 确定 closes the dialog only then.
  bool CheckInput();
};

extern Tnewimageform* newimageform;
