#pragma once
// Our temporary files beside a settings file (named as temp_file_names.h says) on POSIX.

#include <ctime>
#include <string>

namespace qtm614::ini::posix {

// The template for mkostemp: "<folder>/.<file name>.saving-XXXXXX".
std::string tempFileTemplate(const std::string& folder, const std::string& fileName);

// Removes the regular files of ours for fileName in folder that belong to the user who saves
// (the effective user) and were last modified more than a minute before `now` (another running
// copy of the program may be saving with a fresh one). Other users' files, symbolic links,
// folders and everything else stay; failures are no concern of the save.
void removeStaleTempFiles(const std::string& folder, const std::string& fileName,
                          const timespec& now);

}  // namespace qtm614::ini::posix
