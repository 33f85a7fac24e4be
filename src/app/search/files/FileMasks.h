/** @file FileMasks.h
 *  Which files of a searched folder are read: the file mask or the list of file types, and the
 *  built-in list of extensions of files that are never read. Names are compared ignoring case. */
#pragma once

#include <string>
#include <string_view>

namespace wexo::search {

/** Extensions the folder search never reads, each followed by a blank. */
inline constexpr std::u16string_view BinaryFileExtensions =
    u".7z .ace .alz .arc .arj .bzip2 .cab .com .cpl .elf .eea .obj .exp .exe .msi .dll .ocx .sys .vxd .bmp .gz "
    u".sit .gzip .jar .lha .lzo .lzma .lzx .pak .rar .tar .tgz .gz .tib .zip .bpl .class .dcu .jar .vbx .ocx .chm "
    u".otf .ttf .bin .chm ";

/** The extension of a file name with its dot (".c" of "a.b.c"), empty when the name has none. */
[[nodiscard]] std::u16string_view FileExtension(std::u16string_view fileName) noexcept;

/** Lower case, character by character. */
[[nodiscard]] std::u16string LowerCaseText(std::u16string_view text);

/** Whether a lower-case extension with its dot is a whole entry of BinaryFileExtensions. */
[[nodiscard]] bool IsBinaryFileExtension(std::u16string_view lowerExtension) noexcept;

/** Whether `name` matches `mask`: "*" any run, "?" any one character, the rest ignoring case.
 *  "*.*" matches every name, also one without a dot, as the folder listing does. */
[[nodiscard]] bool MatchesFileMask(std::u16string_view name, std::u16string_view mask);

/** Whether the lower-case extension (with its dot) stands in the lower-case type list ("*.c;*.h"):
 *  followed there by a blank, a comma, a semicolon or the list's end, "?" on either side matching
 *  any character. True at once when `mask` is not "*.*"; an empty extension is in no list. */
[[nodiscard]] bool ExtensionInList(std::u16string_view extension, std::u16string_view list, std::u16string_view mask);

/** The file test of a folder search for one value of the file types: one mask, or a list of
 *  types separated by ";" or "," (then every name passes the mask "*.*" and the extension must
 *  be in the list, or the list holds "*.*"). An empty value means "*.*". */
class TFileTypeFilter {
public:
  explicit TFileTypeFilter(std::u16string_view fileTypes);

  /** Whether a file of this name is read. */
  [[nodiscard]] bool Accepts(std::u16string_view fileName) const;
  /** Whether the name passes the mask and the type test (the binary extensions aside). */
  [[nodiscard]] bool MatchesTypes(std::u16string_view fileName) const;
  [[nodiscard]] const std::u16string& Mask() const noexcept { return FMask; }

private:
  std::u16string FMask;
  std::u16string FLowerTypes;
  bool FAnyType = false;
};

}  // namespace wexo::search
