/** @file ClipboardText.h
 *  The text of a copy, shared by the clipboard and whoever made the copy: passing it on never
 *  copies its characters. A large text lives in a block from the system that huge pages can
 *  back, written once where it is made. */
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace wexo {

class TClipboardText {
public:
  /** No text. */
  TClipboardText() = default;
  explicit TClipboardText(std::u16string text);
  /** A text of `length` units that fill writes, every unit of it, into the room it is given.
   *  Throws std::bad_alloc. */
  [[nodiscard]] static TClipboardText Written(std::size_t length, const std::function<void(char16_t*)>& fill);

  [[nodiscard]] std::u16string_view View() const noexcept;
  [[nodiscard]] std::size_t size() const noexcept { return View().size(); }
  [[nodiscard]] bool empty() const noexcept { return View().empty(); }
  [[nodiscard]] std::u16string ToString() const { return std::u16string(View()); }

  friend bool operator==(const TClipboardText& a, std::u16string_view b) noexcept { return a.View() == b; }
  /** For test messages: the text as UTF-8. */
  friend void PrintTo(const TClipboardText& text, std::ostream* out);

private:
  struct Buffer;
  std::shared_ptr<const Buffer> FBuffer;
};

}  // namespace wexo
