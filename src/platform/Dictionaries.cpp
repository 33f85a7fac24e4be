/** @file Dictionaries.cpp
 *  The system's dictionary folders: where the distribution's Hunspell dictionaries install. */
#include "platform/Dictionaries.h"

namespace wexo::platform {

std::vector<std::string> systemDictionaryFolders() { return {"/usr/share/hunspell"}; }

}  // namespace wexo::platform
