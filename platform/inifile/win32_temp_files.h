#pragma once
// Our temporary files beside a settings file: ".<file name>.saving-" and six letters or digits,
// with the hidden attribute, of a form no user picks, so that one left behind by a crash can be
// told from the user's own files and removed later. The same names as on POSIX.

#include <windows.h>

#include <string>
#include <string_view>

namespace qtm614::ini::win32 {

// A fresh name for a temporary file of fileName in folder (both as the system spells them).
std::wstring tempFileName(const std::wstring& folder, const std::wstring& fileName);

bool isOurTempFile(std::wstring_view entry, std::wstring_view fileName);

// Removes the regular files of ours for fileName in folder last written more than a minute
// before `now` (another running copy of the program may be saving with a fresh one). Folders and
// everything else stay; failures are no concern of the save.
void removeStaleTempFiles(const std::wstring& folder, const std::wstring& fileName,
                          const FILETIME& now);

}  // namespace qtm614::ini::win32
