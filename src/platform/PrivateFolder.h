/** @file PrivateFolder.h
 *  The per-user folder for our sockets and lock files. Only its owner may enter it, so nothing of
 *  another user can reach what lies inside. */
#pragma once

#include <stdexcept>
#include <string>

namespace wexo::platform {

class PrivateFolderError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

/** $XDG_RUNTIME_DIR/wexo, or /tmp/wexo-<uid> when XDG_RUNTIME_DIR is unset or unusable; created
 *  with mode 0700 when missing. Throws PrivateFolderError when it is not a real folder of ours. */
[[nodiscard]] std::string privateRuntimeFolder();

/** Creates `path` with mode 0700 when missing, then checks that it is a folder (not a link),
 *  owned by the current user; a folder of ours with a wider mode is narrowed to 0700. Throws
 *  PrivateFolderError. */
void ensurePrivateFolder(const std::string& path);

}  // namespace wexo::platform
