// Fields of the current record and the BLOB stream.
#include <cstdio>
#include <cstring>

#include "platform/db/db.h"
#include "platform/runtime/savestream.h"
#include "platform/runtime/gbk.h"

// Field ------------------------------------------------------------------------

TField::TField(TDataSet* dataSet, std::string name, TFieldType type, int size, int index)
    : FieldName(std::move(name)), DataType(type), Size(size), Index(index), dataSet_(dataSet) {}

std::string TField::GetAsString() const {
  std::string value;
  // Yields "" both when there is no current record and when InternalGetText reports no value, so a
  // null field and an empty one read alike here.
  if (!dataSet_->HasRecord() || !dataSet_->InternalGetText(*this, value)) return {};
  return value;
}

void TField::SetAsString(const std::string& value) {
  // Edit state is checked before the value is set, and the data set is told of the change only
  // after the value is in place.
  dataSet_->CheckEditing(*this);
  dataSet_->InternalSetText(*this, value);
  dataSet_->FieldChanged(*this);
}

int TField::GetAsInteger() const {
  std::string text = Trim(GetAsString());
  if (text.empty()) return 0;
  int value = 0;
  // An integer parse is tried first. A float is accepted only if it is whole and fits in int:
  // "12.0" gives 12, while "12.5" or "3e9" raise EConvertError.
  if (TryStrToInt(text, value)) return value;
  double number = 0;
  if (TryStrToFloat(text, number) && number == double(int64_t(number)) && number >= -2147483648.0 && number <= 2147483647.0)
    return int(number);
  throw EConvertError("'" + text + "'不是有效的整数值");
}

void TField::SetAsInteger(int value) { SetAsString(IntToStr(value)); }

double TField::GetAsFloat() const {
  std::string text = Trim(GetAsString());
  return text.empty() ? 0.0 : StrToFloat(text);
}

void TField::SetAsFloat(double value) {
  char buffer[64];
  // %.15g writes at most 15 significant digits, so 0.1 is stored as "0.1" and not with its binary
  // tail.
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  SetAsString(buffer);
}

bool TField::IsNull() const {
  // A BLOB counts as null exactly when its size is 0, so an empty BLOB is null.
  if (auto* blob = dynamic_cast<const TBlobField*>(this)) return blob->BlobSize() == 0;
  std::string value;
  return !dataSet_->HasRecord() || !dataSet_->InternalGetText(*this, value);
}

void TField::Clear() {
  dataSet_->CheckEditing(*this);
  dataSet_->InternalClearField(*this);
  dataSet_->FieldChanged(*this);
}

// BLOB fields ------------------------------------------------------------------

int64_t TBlobField::BlobSize() const { return dataSet_->HasRecord() ? dataSet_->InternalBlobSize(*this) : 0; }

std::string TBlobField::GetAsString() const { return dataSet_->HasRecord() ? dataSet_->InternalGetBlob(*this) : std::string(); }

void TBlobField::SetAsString(const std::string& value) {
  dataSet_->CheckEditing(*this);
  dataSet_->InternalSetBlob(*this, value);
  dataSet_->FieldChanged(*this);
}

void TBlobField::LoadFromStream(TStream* stream) {
  // The whole stream is read from position 0, whatever its position was on entry.
  std::string data(size_t(stream->GetSize()), '\0');
  stream->SetPosition(0);
  stream->ReadBuffer(data.data(), int64_t(data.size()));
  // The qualified call skips any override (such as TMemoField's GBK conversion), so the stream's
  // bytes are stored unchanged.
  TBlobField::SetAsString(data);
}

void TBlobField::SaveToStream(TStream* stream) const {
  std::string data = TBlobField::GetAsString();
  stream->WriteBuffer(data.data(), int64_t(data.size()));
}

void TBlobField::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

void TBlobField::SaveToFile(const std::string& fileName) const {
  TSaveFileStream file(fileName);
  SaveToStream(&file);
  // Commit is reached only after every byte was written; an exception from SaveToStream skips it.
  file.Commit();
}

// The stored bytes are GBK; callers of a memo get UTF-8, and SetAsString converts back.
std::string TMemoField::GetAsString() const { return GbkToUtf8(TBlobField::GetAsString()); }

void TMemoField::SetAsString(const std::string& value) { TBlobField::SetAsString(Utf8ToGbk(value)); }

// BLOB stream ------------------------------------------------------------------

TBlobStream::TBlobStream(TBlobField* field, TBlobStreamMode mode) : field_(field) {
  // Write and read-write modes require edit state up front, not at the destructor.
  if (mode != bmRead) field->DataSet()->CheckEditing(*field);
  // A write-mode stream starts empty and already counts as written, so closing it untouched clears
  // the field.
  if (mode == bmWrite) {
    written_ = true;
    return;
  }
  std::string data = field->TBlobField::GetAsString();
  TMemoryStream::Write(data.data(), int64_t(data.size()));
  SetPosition(0);
}

TBlobStream::~TBlobStream() {
  // Only a stream that was written or resized stores its bytes back; a read stream never does.
  if (!written_) return;
  try {
    const char* bytes = static_cast<const char*>(Memory());
    // Memory() may be null for an empty stream, which then stores "".
    field_->TBlobField::SetAsString(bytes ? std::string(bytes, size_t(GetSize())) : std::string());
  } catch (...) {
    // The data set left edit state while the stream was open: nothing to store into.
  }
}

int64_t TBlobStream::Write(const void* buffer, int64_t count) {
  written_ = true;
  return TMemoryStream::Write(buffer, count);
}

void TBlobStream::SetSize(int64_t size) {
  written_ = true;
  TMemoryStream::SetSize(size);
}
