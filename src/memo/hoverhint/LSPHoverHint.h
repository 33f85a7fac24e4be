/** @file LSPHoverHint.h
 *  The hover hint: a popup for a language server's hover answer or diagnostic, a title, details
 *  and documentation written in Markdown, shown as styled HTML with a row of action links that
 *  an options menu filters. Nothing in the program feeds it yet; it is built and tested as a
 *  component. Markdown goes through a CommonMark renderer with raw HTML switched off, and a link
 *  is handed to the host's link action only, never opened by the hint itself. */
#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "memo/control/QXMemoTypes.h"

class QLabel;
class QMenu;
class QToolButton;
class QAction;

namespace wexo {

struct TLinkItemRec {
  std::u16string Name;      // the text shown
  std::u16string LinkType;  // "Definition", "References", … or any other action
};

/** The link types the options menu governs, with their settings keys and defaults. */
struct THoverLinkOption {
  const char16_t* Item;
  const char16_t* Caption;
  const char16_t* LanguageKey;
  const char16_t* LinkType;
  const char16_t* SettingKey;
  bool Default;
};
[[nodiscard]] const std::array<THoverLinkOption, 8>& HoverLinkOptions();

/** What the hint's HTML is made of. */
struct THoverHintContent {
  std::u16string Title, Details, Documentation;
  std::vector<TLinkItemRec> Links;
  TColor BackgroundColor = colors::clWhite;
  TColor TitleColor = colors::clBlack;
  TColor TextColor = colors::clBlack;
  TColor LinkColor = colors::clBlue;
  /** A diagnostic of kind 1 error, 2 warning, 3 information, 4 hint; its tint. */
  bool Diagnostics = false;
  TColor Tint = colors::clNone;
  /** Whether a link type is shown (the options menu's checks). */
  std::function<bool(std::u16string_view linkType)> LinkShown;
};

/** One section (Markdown) as the hint shows it. */
[[nodiscard]] std::u16string HoverSectionHtml(std::u16string_view markdown, const THoverHintContent& content);
/** The hint's whole HTML: title, details, documentation, then the link row. */
[[nodiscard]] std::u16string HoverHintHtml(const THoverHintContent& content);
/** A colour as HTML writes it: "#" and red, green, blue in upper-case hexadecimal. */
[[nodiscard]] std::u16string HtmlColor(TColor color);

class TLSPHoverHintForm : public QWidget {
  Q_OBJECT

public:
  /** `editor` (may be null) supplies fonts, colours, settings and language texts. */
  explicit TLSPHoverHintForm(TQXCustomMemo* editor);

  std::u16string Title, Details, Documentation;
  std::vector<TLinkItemRec> Links;

  /** Builds the HTML from the fields and sizes the form. */
  void UpdateHint(bool bDiagnostics, int kind);
  [[nodiscard]] QString Html() const;
  [[nodiscard]] QLabel* Label() const noexcept { return FLabel; }
  [[nodiscard]] QMenu* OptionsMenu() const noexcept { return FMenu; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void LoadOptions();
  void SaveOptions();
  [[nodiscard]] bool LinkShown(std::u16string_view linkType) const;

  TQXCustomMemo* FEditor;
  QLabel* FLabel = nullptr;
  QToolButton* FOptions = nullptr;
  QMenu* FMenu = nullptr;
  std::array<QAction*, 8> FItems{};
  bool FInitialized = false;
  bool FLastDiagnostics = false;
  int FLastKind = 0;
};

}  // namespace wexo
