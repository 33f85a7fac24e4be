/** @file Colors.cpp */
#include "platform/qt/Colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace wexo::platform::qt {

namespace {

// The palette role that stands for each system colour index.
QColor paletteColor(int index) {
  // The palette is fetched on each call and nothing is cached, so a colour resolved after a
  // palette change already follows the new palette.
  const QPalette palette = QGuiApplication::palette();
  switch (index) {
    case 0: return palette.color(QPalette::Mid);                       // scroll bar
    case 1: return palette.color(QPalette::Window);                    // desktop
    case 2: case 27: return palette.color(QPalette::Highlight);        // active caption
    // Naming the Inactive group keeps these entries apart from the active captions above, which
    // read the same role from the palette's current group.
    case 3: case 28: return palette.color(QPalette::Inactive, QPalette::Highlight);
    case 4: case 30: return palette.color(QPalette::Window);           // menu, menu bar
    case 5: return palette.color(QPalette::Base);                      // window
    case 6: return palette.color(QPalette::Shadow);                    // window frame
    case 7: return palette.color(QPalette::WindowText);                // menu text
    case 8: return palette.color(QPalette::Text);                      // window text
    case 9: return palette.color(QPalette::HighlightedText);           // caption text
    case 10: case 11: return palette.color(QPalette::Window);          // borders
    case 12: return palette.color(QPalette::Dark);                     // application workspace
    case 13: case 29: return palette.color(QPalette::Highlight);       // highlight, menu highlight
    case 14: return palette.color(QPalette::HighlightedText);
    case 15: return palette.color(QPalette::Button);                   // button face
    case 16: return palette.color(QPalette::Dark);                     // button shadow
    case 17: return palette.color(QPalette::Disabled, QPalette::Text); // grey text
    case 18: return palette.color(QPalette::ButtonText);
    case 19: return palette.color(QPalette::Inactive, QPalette::HighlightedText);
    case 20: return palette.color(QPalette::Light);                    // button highlight
    case 21: return palette.color(QPalette::Shadow);                   // 3-D dark shadow
    case 22: return palette.color(QPalette::Midlight);                 // 3-D light
    case 23: return palette.color(QPalette::ToolTipText);
    case 24: return palette.color(QPalette::ToolTipBase);
    case 26: return palette.color(QPalette::Link);                     // hot light
    // Index 25, which has no constant in the header, and any index above 30 end here, so every low
    // byte yields a colour.
    default: return palette.color(QPalette::Window);
  }
}

}  // namespace

QColor toQColor(TColor color) {
  // Tested first because neither value carries the system tag: decoded as channels, clNone would
  // come out white and clDefault black.
  if (color == clNone || color == clDefault) return {};
  // The low byte is the index: clBtnFace is 0xFF00000F, so index 15 gives the Button role.
  if (isSystemColor(color)) return paletteColor(static_cast<int>(static_cast<std::uint32_t>(color) & 0xFF));
  const auto value = static_cast<std::uint32_t>(color);
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF), static_cast<int>((value >> 16) & 0xFF));
}

// Alpha is dropped, and an invalid QColor reads as zero channels, so clNone passed through
// toQColor and back becomes clBlack.
TColor fromQColor(const QColor& color) noexcept {
  return static_cast<TColor>(static_cast<std::uint32_t>(color.red()) | (static_cast<std::uint32_t>(color.green()) << 8) |
                             (static_cast<std::uint32_t>(color.blue()) << 16));
}

// clNone and clDefault pass through unchanged, which lets toPixel still recognise them after this
// call.
TColor colorToRGB(TColor color) { return isSystemColor(color) ? fromQColor(toQColor(color)) : color; }

std::uint32_t toPixel(TColor color) {
  const TColor plain = colorToRGB(color);
  if (plain == clNone || plain == clDefault) return 0xFF000000u;
  // Red and blue trade places and the top byte is set to opaque: clMaroon, 0x00000080, becomes
  // 0xFF800000. fromPixel reverses the swap.
  return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(plain)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(plain)) << 8) | static_cast<std::uint32_t>(GetBValue(plain));
}

}  // namespace wexo::platform::qt
