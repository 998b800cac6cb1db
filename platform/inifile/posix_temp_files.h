#pragma once
// Our temporary files beside a settings file: ".<file name>.saving-" and six letters or digits,
// hidden and of a form no user picks, so that one left behind by a crash can be told from the
// user's own files and removed later.

#include <ctime>
#include <string>
#include <string_view>

namespace qtm614::ini::posix {

// The template for mkostemp: "<folder>/.<file name>.saving-XXXXXX".
std::string tempFileTemplate(const std::string& folder, const std::string& fileName);

bool isOurTempFile(std::string_view entry, std::string_view fileName);

// Removes the regular files of ours for fileName in folder last modified more than a minute
// before `now` (another running copy of the program may be saving with a fresh one). Symbolic
// links, folders and everything else stay; failures are no concern of the save.
void removeStaleTempFiles(const std::string& folder, const std::string& fileName,
                          const timespec& now);

}  // namespace qtm614::ini::posix
