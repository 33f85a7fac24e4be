/** @file Process.h
 *  The running process and its surroundings: the program file, the current folder, environment
 *  variables, the user's base folders, and giving freed memory back to the system. */
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wexo::platform {

/** The running program file, links resolved; empty when the system cannot tell. */
[[nodiscard]] std::string executablePath();
/** The folder of the running program file (see test_hooks::setExecutableFolder). */
[[nodiscard]] std::string executableFolder();
/** The current working folder; empty when it cannot be read (for example when it was removed). */
[[nodiscard]] std::string currentFolder();

[[nodiscard]] std::optional<std::string> environmentVariable(std::string_view name);

/** $HOME, else the home folder of the user's account entry; empty when neither is known. */
[[nodiscard]] std::string homeFolder();
/** $XDG_CONFIG_HOME when it is an absolute path, else ~/.config; empty when there is no home. */
[[nodiscard]] std::string xdgConfigHome();
/** $XDG_DATA_HOME when it is an absolute path, else ~/.local/share; empty when there is no home. */
[[nodiscard]] std::string xdgDataHome();

[[nodiscard]] unsigned currentUserId() noexcept;

/** Returns heap memory the process no longer uses to the system. */
void trimWorkingSet() noexcept;

/** Desktop composition as the other system reports it: there is no such switch here. */
[[nodiscard]] constexpr bool isAeroCompositionEnabled() noexcept { return false; }

namespace test_hooks {
/** Makes executableFolder() answer `folder`; an empty text restores the real one. */
void setExecutableFolder(std::string folder);
}  // namespace test_hooks

}  // namespace wexo::platform
