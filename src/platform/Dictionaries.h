/** @file Dictionaries.h
 *  Where the system keeps its spelling dictionaries (".aff" and ".dic" pairs). */
#pragma once

#include <string>
#include <vector>

namespace wexo::platform {

/** The system's dictionary folders, in the order they are searched. */
[[nodiscard]] std::vector<std::string> systemDictionaryFolders();

}  // namespace wexo::platform
