#pragma once
// Our temporary files beside a settings file (named as temp_file_names.h says, with the hidden
// attribute) on Windows.

#include <windows.h>

#include <string>

namespace qtm614::ini::win32 {

// A fresh name for a temporary file of fileName in folder (both as the system spells them).
std::wstring tempFileName(const std::wstring& folder, const std::wstring& fileName);

// Removes the regular files of ours for fileName in folder that this user created (their owner
// SID is this user's, or the owner this user's new files get) and last written more than a minute
// before `now` (another running copy of the program may be saving with a fresh one). Other users'
// files, folders and everything else stay; failures are no concern of the save.
void removeStaleTempFiles(const std::wstring& folder, const std::wstring& fileName,
                          const FILETIME& now);

}  // namespace qtm614::ini::win32
