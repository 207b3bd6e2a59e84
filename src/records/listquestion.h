// A yes/no question about many items at once: what happens, every item in
// a list that scrolls (not only the first few, as a message box would
// show), then 是 and 否. Runs through the dialog service as a modal form.
#pragma once

#include <string>
#include <vector>

#include "platform/controls/forms.h"

class TButton;
class TLabel;
class TListBox;

class TFormListQuestion : public TForm {
 public:
  explicit TFormListQuestion(TComponent* owner);

  // What the items are, above the list: two lines (labels do not wrap).
  TLabel* Summary = nullptr;
  TLabel* Details = nullptr;
  TListBox* Items = nullptr;   // every item, one a line
  TLabel* Question = nullptr;  // what 是 and 否 do, below the list
  TButton* YesButton = nullptr;
  TButton* NoButton = nullptr;  // also Esc and the close box
};

// Shows the question modally; true only when the user answers 是.
bool AskAboutListed(const std::string& caption, const std::string& summary, const std::string& details,
                    const std::vector<std::string>& items, const std::string& question);
