#pragma once

#include "service/files/file_path.h"

namespace qrn {

// The running program's executable, and its folder.
CFilePath GetModulePath();
CFilePath GetModuleDirectory();
// The temporary folder ($TMPDIR when absolute, else /tmp), ending in "/".
CFilePath GetTempDirectory();
CFilePath GetCurrentDirectoryPath();

// A new empty file of a unique name, "QRN" first, in the temporary folder, or
// with the given prefix in the given folder; empty when the system refuses.
CFilePath MakeTempFile();
CFilePath MakeTempFile(const CFilePath& folder, const std::wstring& prefix);

} // namespace qrn
