/*
 * Copies the whole memory stream into a string and passes it, with the name in native form, to
 * ReplaceFileContents.
 */
#include "imaging/io/iefilereplace.h"

#include "platform/runtime/classes.h"
#include "platform/runtime/inifiles.h"
#include "platform/runtime/sysutils.h"

bool IEReplaceFile(const std::string& fileName, TCustomMemoryStream& contents) {
  const std::string bytes(static_cast<const char*>(contents.Memory()), static_cast<size_t>(contents.GetSize()));
  return ReplaceFileContents(NativePath(fileName), bytes);
}
