/*
 * Offers a modal dialog listing the scanner sources by product name for the user to pick one.
 * IETW_ChooseSelectedSource passes the selected source's name in as the preselection and selects
 * the confirmed name.
 */
#include "imaging/io/imscanselect.h"

#include <memory>

#include "imaging/io/imscan.h"
#include "platform/controls/stdctrls.h"

// Each control is created with the form as its owner and parent.
TIETWSelectSourceDialog::TIETWSelectSourceDialog(TComponent* owner) : TForm(owner) {
  SetBorderStyle(bsDialog);
  SetCaption("Select Source");
  Position = poScreenCenter;
  SetClientWidth(320);
  SetClientHeight(220);
  SourceList = new TListBox(this);
  SourceList->Name = "SourceList";
  SourceList->SetParent(this);
  SourceList->SetBounds(8, 8, 304, 168);
  OkButton = new TButton(this);
  OkButton->Name = "OkButton";
  OkButton->SetParent(this);
  OkButton->SetBounds(152, 184, 75, 25);
  OkButton->SetCaption("Select");
  OkButton->ModalResult = mrOk;
  OkButton->Default = true;
  CancelButton = new TButton(this);
  CancelButton->Name = "CancelButton";
  CancelButton->SetParent(this);
  CancelButton->SetBounds(237, 184, 75, 25);
  CancelButton->SetCaption("Cancel");
  CancelButton->ModalResult = mrCancel;
  CancelButton->Cancel = true;
}

bool TIETWSelectSourceDialog::Execute(const std::vector<std::string>& names, const std::string& selected,
                                      std::string& name) {
  SourceList->Clear();
  for (const std::string& n : names) SourceList->GetItems()->Add(n);
  // Preselects `selected` when listed, otherwise the first item, or nothing when the list is
  // empty.
  SourceList->SetItemIndex(SourceList->GetItems()->IndexOf(selected) >= 0 ? SourceList->GetItems()->IndexOf(selected)
                                                                          : (names.empty() ? -1 : 0));
  if (ShowModal() != mrOk) return false;
  int index = SourceList->GetItemIndex();
  // Cancel, or OK with no item chosen, returns false and leaves `name` unchanged.
  if (index < 0 || index >= static_cast<int>(names.size())) return false;
  name = names[static_cast<size_t>(index)];
  return true;
}

bool IETW_SelectImageSource(std::string& name, TIETWainShared* shared) {
  std::vector<TIETWIdentity> sources;
  IETW_GetSourceList(sources, shared);
  // With no sources the dialog is not shown.
  if (sources.empty()) return false;
  std::vector<std::string> names;
  for (const TIETWIdentity& id : sources) names.push_back(id.ProductName);
  auto dialog = std::make_unique<TIETWSelectSourceDialog>(Application);
  // `name` is both the preselection and the result, changed only on a confirmed choice.
  return dialog->Execute(names, name, name);
}

bool IETW_ChooseSelectedSource(TIETWainParams* params) {
  std::string name = params->GetSourceName(params->SelectedSource);
  if (!IETW_SelectImageSource(name, &params->Shared)) return false;
  params->SelectSourceByName(name);
  return true;
}
