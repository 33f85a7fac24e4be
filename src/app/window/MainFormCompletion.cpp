/** @file MainFormCompletion.cpp
 *  The main window's answers to an editor's completion list: the host's entries (favourites,
 *  Emmet names and clips for "#emmet#"), the list's order from the highlighter, and the images
 *  of the entries' kinds, drawn for the screen's pixel ratio. */
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

#include <map>
#include <memory>

#include "app/window/MainForm.h"
#include "memo/completion/QXMemoCompletion.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXMemoStyles.h"
#include "syntax/support/QXBitmap.h"

namespace wexo::app {

namespace {

/** One image: a letter on a rounded square of a colour that tells kinds apart. */
struct TKindImage {
  const char* Letter;
  QRgb Color;
};

// By image index: the glyph letters of the syntax lists (0 .. 27), the language-server kinds'
// images (28 file, 29 favourite, 30 text), then a document word and an Emmet abbreviation,
// which the list takes as its second-to-last and last images.
constexpr TKindImage kImages[] = {
    {"K", 0x7a5fbf}, {"C", 0x2e8b57}, {"V", 0x3c78c8}, {"E", 0xc8782d}, {"M", 0x8c3cb4}, {"F", 0x8c3cb4},
    {"O", 0x46829b}, {"T", 0x2f7f7f}, {"N", 0x6e6e6e}, {"C", 0xc0902a}, {"\u2022", 0x6f7f95}, {"1", 0x6f7f95},
    {"S", 0x5a8f3c}, {"3", 0x6f7f95}, {"P", 0x3c78c8}, {"M", 0x8c3cb4}, {"?", 0x7f7f7f}, {"#", 0xb44646},
    {"8", 0x6f7f95}, {"V", 0x2e8b57}, {"<", 0xc0602a}, {"A", 0x3c78c8}, {"B", 0x6f7f95}, {"G", 0x6f7f95},
    {"P", 0x2f7f9f}, {"I", 0x6f7f95}, {"U", 0x6f7f95}, {"W", 0x6f7f95}, {"F", 0x6e6e6e}, {"\u2605", 0xc0902a},
    {"T", 0x7f7f7f}, {"w", 0x5f8f5f}, {"E", 0x2e8b57},
};

TImageList* CompletionImages(qreal ratio) {
  static std::map<int, std::unique_ptr<TImageList>> byRatio;
  const int key = qRound(ratio * 100);
  std::unique_ptr<TImageList>& images = byRatio[key];
  if (images) return images.get();
  images = std::make_unique<TImageList>();
  const int side = 16;
  for (const TKindImage& k : kImages) {
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(1.5, 1.5, side - 3, side - 3), 3, 3);
    painter.fillPath(path, QColor::fromRgb(k.Color));
    QFont font = QGuiApplication::font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, QString::fromUtf8(k.Letter));
    painter.end();
    images->append(pixmap);
  }
  return images.get();
}

}  // namespace

void TMainForm::AddAbbreviationEntries(TQXMemo* memo, TElWideStrings& list) {
  if (memo == nullptr) return;
  std::vector<TAbbreviationEntry> entries;
  GetAbbrevFavorites(entries);
  GetEmmetNames(*memo, entries);
  GetAbbreviationClips(entries);
  if (list.GetCapacity() < list.Count() + static_cast<std::ptrdiff_t>(entries.size()))
    list.SetCapacity(list.Count() + static_cast<std::ptrdiff_t>(entries.size()) + 32);
  for (TAbbreviationEntry& entry : entries) {
    auto bitmap = std::make_unique<TQXBitmap>();
    bitmap->nr = entry.Image;
    bitmap->IsEmmet = entry.IsEmmet;
    list.AddObject(entry.Text, bitmap.release());
  }
}

void TMainForm::HookCompletionEvents(TQXMemo* memo) {
  memo->OnGetAutoCompleteImages = [this](TQXCustomMemo*, TImageList*& images) {
    images = CompletionImages(windowHandle() != nullptr ? windowHandle()->devicePixelRatio() : devicePixelRatioF());
  };
  memo->OnGetAutoCompletionList = [this](TQXCustomMemo* sender, const std::u16string& token, TElWideStringList* list,
                                         bool bUserMenu) {
    if (FMacroRecording || list == nullptr || (!bUserMenu && token.empty())) return;
    if (token == u"#emmet#") AddAbbreviationEntries(qobject_cast<TQXMemo*>(sender), *list);
    // The order follows the highlighter: 0 or 2 as added, 1 sorted.
    const TQXMemoSyntax* syntax = sender != nullptr ? sender->SyntaxIfAny() : nullptr;
    const TQXCustomMemoStyles* styles = syntax != nullptr ? syntax->Main() : nullptr;
    if (styles == nullptr) return;
    if (styles->AutoCompleteSort == 0 || styles->AutoCompleteSort == 2) list->SetSorted(false);
    else if (styles->AutoCompleteSort == 1) list->SetSorted(true);
  };
}

}  // namespace wexo::app
