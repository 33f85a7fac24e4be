/** @file SharedBlock.h
 *  A small named block of memory shared by the processes of one user (POSIX shared memory).
 *
 *  A process that uses the block holds a shared lock on a companion file in the private runtime
 *  folder. A block that no live process holds counts as absent: the next process to create it
 *  starts afresh, so a crashed holder leaves nothing behind. A second lock file serialises the
 *  short steps that create, join, read and write the block. */
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace wexo::platform {

class SharedBlock {
public:
  /** `folder` is the private runtime folder; empty means privateRuntimeFolder(). */
  SharedBlock(std::string name, std::size_t size, std::string folder = {});
  ~SharedBlock();
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;

  enum class Attach { Created, Joined, Failed };
  /** Creates the block (zero-filled) when no live process holds one of this name, else joins the
   *  live one; either way the block is held from then on. */
  Attach createOrJoin();
  /** Joins and holds the live block; false when there is none or it cannot be opened. */
  bool join();
  [[nodiscard]] bool isHeld() const noexcept { return FData != nullptr; }
  /** Lets go of the block; the last holder also removes it. */
  void release() noexcept;
  /** Why the last createOrJoin or join failed. */
  [[nodiscard]] const std::string& lastError() const noexcept { return FLastError; }

  /** The block's bytes, locked against every other process's access while this object lives. */
  class Access {
  public:
    Access(Access&& other) noexcept;
    Access& operator=(Access&&) = delete;
    Access(const Access&) = delete;
    Access& operator=(const Access&) = delete;
    ~Access();
    [[nodiscard]] std::byte* data() const noexcept { return FData; }

  private:
    friend class SharedBlock;
    Access(std::byte* data, int guardDescriptor) noexcept : FData(data), FGuardDescriptor(guardDescriptor) {}
    std::byte* FData;
    int FGuardDescriptor;
  };
  /** Locked access to a held block; nothing when the block is not held or the lock is not free
   *  within a few seconds. Never nest two accesses of one process. */
  [[nodiscard]] std::optional<Access> access();

  [[nodiscard]] std::size_t size() const noexcept { return FSize; }
  /** The shared-memory object's name: made of the user id, the block's name and the folder. */
  [[nodiscard]] std::string objectName() const;
  [[nodiscard]] std::string lockFilePath() const;

private:
  bool openLockFiles();
  bool lockGuard() noexcept;
  void unlockGuard() noexcept;
  bool mapObject(int descriptor);
  bool mapExisting();
  bool fail(const std::string& message);

  std::string FName;
  std::size_t FSize;
  std::string FFolder;
  std::string FLastError;
  int FGuardDescriptor = -1;
  int FLiveDescriptor = -1;
  std::byte* FData = nullptr;
};

}  // namespace wexo::platform
