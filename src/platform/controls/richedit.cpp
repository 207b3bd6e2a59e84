/*
 * Keeps the rich look of a memo's text in two side arrays, one character format per UTF-16 unit
 * and one alignment per line, the lines split at "\r\n". Dispatch matches both arrays to the text
 * on each text change through TextEdited, and on caret moves picks the format that new typing
 * gets. TTextAttributes reads and writes those formats either for the selection or for the
 * defaults, and TParaAttributes sets the alignment of the lines a selection spans.
 */
#include "platform/controls/richedit.h"

#include <QString>
#include <algorithm>

namespace {

// Decodes UTF-8 into UTF-16, so positions count the same units formats_ holds one entry for.
QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

}  // namespace

// New text starts out with the default look.
TRichEdit::TRichEdit(TComponent* owner) : TMemo(owner) { typing_ = default_; }

TRichEdit::~TRichEdit() = default;

// Outside the text, as at -1 or past the end, the last character's format answers, or the typing
// format when there is no text.
TRichEdit::TCharFormat TRichEdit::FormatAt(int pos) const {
  if (pos >= 0 && pos < int(formats_.size())) return formats_[size_t(pos)];
  return formats_.empty() ? typing_ : formats_.back();
}

int TRichEdit::LineOf(int pos) const {
  QString text = Q(GetText()).left(pos);
  return int(text.count("\r\n"));
}

TAlignment TRichEdit::AlignmentOfLine(int line) const {
  return line >= 0 && line < int(alignments_.size()) ? alignments_[size_t(line)] : taLeftJustify;
}

// Keeps one format per character across any change of the text: what
// stayed before and after the changed middle keeps its look, the new
// middle takes the typing format.
void TRichEdit::TextEdited(const std::string& before, const std::string& after) {
  QString a = Q(before), b = Q(after);
  // Common head and tail of the two texts, the tail bounded so it never overlaps the head: for
  // "abc" to "aXc" both are 1, and the one new middle unit takes the typing format.
  int prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  int suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix && a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
    ++suffix;
  // Pads formats_ to the old text's length so the copies of head and tail below stay inside it.
  formats_.resize(size_t(a.size()), typing_);
  std::vector<TCharFormat> next(formats_.begin(), formats_.begin() + prefix);
  next.insert(next.end(), size_t(b.size() - prefix - suffix), typing_);
  next.insert(next.end(), formats_.end() - suffix, formats_.end());
  formats_ = std::move(next);
  // One alignment per line; added lines take the last line's alignment, and removed ones are
  // dropped from the end.
  alignments_.resize(size_t(b.count("\r\n") + 1), alignments_.empty() ? taLeftJustify : alignments_.back());
}

void TRichEdit::Dispatch(TMessage& m) {
  // The arrays follow the new text before the memo handles the message.
  if (m.Msg == CM_TEXTCHANGED) {
    TextEdited(lastText_, GetText());
    lastText_ = GetText();
  }
  // A caret move picks up the look of the character before it for typing.
  int oldStart = GetSelStart();
  TMemo::Dispatch(m);
  // Only a caret move with nothing selected, not caused by a text change and not to position 0,
  // changes the typing format.
  if (IsWindow(this) && m.Msg != CM_TEXTCHANGED && GetSelStart() != oldStart && GetSelLength() == 0 && GetSelStart() > 0)
    typing_ = FormatAt(GetSelStart() - 1);
}

template <class F>
void TRichEdit::ApplyToSelection(F change) {
  // The typing format changes too, so what is typed next gets the new look; selected characters
  // beyond formats_ are skipped.
  change(typing_);
  int start = GetSelStart(), end = start + GetSelLength();
  for (int i = start; i < end && i < int(formats_.size()); ++i) change(formats_[size_t(i)]);
  Invalidate();
}

// TTextAttributes -----------------------------------------------------------------------

namespace {

template <class Get>
auto Read(TRichEdit* edit, bool selection, const TRichEdit::TCharFormat& def, Get get) {
  // With nothing selected the character before the caret answers; at the start that is -1, which
  // FormatAt maps to the last character's format.
  if (!selection) return get(def);
  if (edit->GetSelLength() > 0) return get(edit->FormatAt(edit->GetSelStart()));
  return get(edit->FormatAt(edit->GetSelStart() - 1));
}

}  // namespace

// For the default view the setter writes both default_ and typing_, so the next typed text follows
// the new default at once.
#define CW_ATTRIBUTE(Type, Getter, Setter, Field)                                              \
  Type TTextAttributes::Getter() const {                                                        \
    return Read(edit_, selection_, edit_->default_, [](const TRichEdit::TCharFormat& f) { return f.Field; }); \
  }                                                                                             \
  void TTextAttributes::Setter(Type value) {                                                   \
    if (!selection_) {                                                                          \
      edit_->default_.Field = value;                                                            \
      edit_->typing_.Field = value;                                                             \
      return;                                                                                   \
    }                                                                                           \
    edit_->ApplyToSelection([&](TRichEdit::TCharFormat& f) { f.Field = value; });               \
  }

CW_ATTRIBUTE(TFontStyles, GetStyle, SetStyle, Style)
CW_ATTRIBUTE(TColor, GetColor, SetColor, Color)
CW_ATTRIBUTE(int, GetHeight, SetHeight, Height)
CW_ATTRIBUTE(uint8_t, GetCharset, SetCharset, Charset)
#undef CW_ATTRIBUTE

std::string TTextAttributes::GetName() const {
  return Read(edit_, selection_, edit_->default_, [](const TRichEdit::TCharFormat& f) { return f.Name; });
}

void TTextAttributes::SetName(const std::string& name) {
  if (!selection_) {
    edit_->default_.Name = edit_->typing_.Name = name;
    return;
  }
  edit_->ApplyToSelection([&](TRichEdit::TCharFormat& f) { f.Name = name; });
}

int TTextAttributes::GetSize() const {
  // Only the pixel height is stored; points are converted through TFont.
  TFont font;
  font.Height = GetHeight();
  return font.GetSize();
}

void TTextAttributes::SetSize(int points) {
  TFont font;
  font.SetSize(points);
  SetHeight(font.Height);
}

void TTextAttributes::Assign(TPersistent* source) {
  if (auto* font = dynamic_cast<TFont*>(source)) {
    SetStyle(font->Style);
    SetColor(font->Color);
    SetName(font->Name);
    SetHeight(font->Height);
    SetCharset(font->Charset);
    return;
  }
  if (auto* other = dynamic_cast<TTextAttributes*>(source)) {
    SetStyle(other->GetStyle());
    SetColor(other->GetColor());
    SetName(other->GetName());
    SetHeight(other->GetHeight());
    SetCharset(other->GetCharset());
    return;
  }
  // Any other source goes to the base class.
  TPersistent::Assign(source);
}

// TParaAttributes -----------------------------------------------------------------------

TAlignment TParaAttributes::GetAlignment() const { return edit_->AlignmentOfLine(edit_->LineOf(edit_->GetSelStart())); }

void TParaAttributes::SetAlignment(TAlignment alignment) {
  // The line of the selection's end is included, so a selection ending just after "\r\n" also sets
  // the following line; if alignments_ is short, it grows with left-justified lines.
  int first = edit_->LineOf(edit_->GetSelStart());
  int last = edit_->LineOf(edit_->GetSelStart() + edit_->GetSelLength());
  if (int(edit_->alignments_.size()) <= last) edit_->alignments_.resize(size_t(last + 1), taLeftJustify);
  for (int i = first; i <= last; ++i) edit_->alignments_[size_t(i)] = alignment;
  edit_->Invalidate();
}
