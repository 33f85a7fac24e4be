/** @file ClipboardText.cpp */
#include "memo/editing/ClipboardText.h"

#include <QString>

#include <ostream>

#include "platform/LargeMemory.h"

namespace wexo {

// Holds a copied text in one of two stores: an ordinary string, or a block from the system for
// large sizes. A TClipboardText fills its buffer once and then shares it as const, so copies of
// the object point at the same characters. Empty text has no buffer at all, and View answers with
// an empty view for it.
struct TClipboardText::Buffer {
  std::u16string Small;
  char16_t* Large = nullptr;
  std::size_t LargeUnits = 0;

  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer() {
    // The release needs the same byte count as the allocation, so LargeUnits must stay as it was
    // set.
    if (Large != nullptr) platform::freeLarge(Large, LargeUnits * sizeof(char16_t));
  }
  [[nodiscard]] std::u16string_view View() const noexcept {
    return Large != nullptr ? std::u16string_view(Large, LargeUnits) : std::u16string_view(Small);
  }
};

TClipboardText::TClipboardText(std::u16string text) {
  if (text.empty()) return;
  auto buffer = std::make_shared<Buffer>();
  buffer->Small = std::move(text);
  FBuffer = std::move(buffer);
}

TClipboardText TClipboardText::Written(std::size_t length, const std::function<void(char16_t*)>& fill) {
  TClipboardText result;
  if (length == 0) return result;
  auto buffer = std::make_shared<Buffer>();
  if (length * sizeof(char16_t) >= platform::kHugePageThreshold) {
    // Pages come as the writers first touch them, in huge pages where the system has them.
    buffer->Large = static_cast<char16_t*>(platform::allocateLarge(length * sizeof(char16_t)));
    // Pointer and length are both set before `fill` runs, so the destructor frees the block if
    // `fill` throws.
    buffer->LargeUnits = length;
    fill(buffer->Large);
  } else {
    buffer->Small.resize(length);
    fill(buffer->Small.data());
  }
  result.FBuffer = std::move(buffer);
  return result;
}

std::u16string_view TClipboardText::View() const noexcept { return FBuffer ? FBuffer->View() : std::u16string_view(); }

void PrintTo(const TClipboardText& text, std::ostream* out) {
  const std::u16string_view view = text.View();
  *out << '"' << QString::fromUtf16(view.data(), static_cast<qsizetype>(view.size())).toStdString() << '"';
}

}  // namespace wexo
