/** @file LSPHoverHint.cpp
 *  The hover hint's HTML (Markdown through md4c, raw HTML off) and its window. */
#include "memo/hoverhint/LSPHoverHint.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QWheelEvent>

#include <md4c-html.h>

#include <algorithm>
#include <cstdio>

#include "memo/control/QXCustomMemo.h"
#include "memo/control/QXMemoUtils.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "platform/Codec.h"

namespace wexo {

namespace {

void ReplaceAll(std::u16string& s, std::u16string_view from, std::u16string_view to) {
  // An empty search text would match at every position, so it is refused.
  if (from.empty()) return;
  std::size_t at = 0;
  while ((at = s.find(from, at)) != std::u16string::npos) {
    s.replace(at, from.size(), to);
    // Steps over the inserted text. Several callers replace a tag by something that contains the
    // same tag, such as "<p>" by "<p>" plus a span, and searching from the old position would
    // never end.
    at += to.size();
  }
}

void ReplaceFirst(std::u16string& s, std::u16string_view from, std::u16string_view to) {
  const std::size_t at = s.find(from);
  if (at != std::u16string::npos) s.replace(at, from.size(), to);
}

// Converts to UTF-8 for md4c and back again. The parser hands out its result in pieces, so the
// sink appends each one to the string given as user data. A parser failure gives an empty string,
// and the section then adds no text.
std::u16string MarkdownToHtml(std::u16string_view markdown) {
  const std::string input = platform::encodeText(65001, markdown);
  std::string output;
  const auto sink = [](const MD_CHAR* text, MD_SIZE size, void* user) {
    static_cast<std::string*>(user)->append(text, size);
  };
  if (md_html(input.data(), static_cast<MD_SIZE>(input.size()), sink, &output, MD_DIALECT_COMMONMARK | MD_FLAG_NOHTML, 0) != 0)
    return {};
  return platform::decodeBytes(65001, output);
}

/** Every start tag `<name …>` becomes `<name>`. */
void DropAttributes(std::u16string& html, std::u16string_view name) {
  std::u16string open(1, u'<');
  open.append(name);
  std::size_t at = 0;
  while ((at = html.find(open, at)) != std::u16string::npos) {
    const std::size_t after = at + open.size();
    // The blank after the name separates real attributes from longer tag names, so "<codex>" is
    // left alone. The erased range ends before ">", which turns "<code class=\"x\">" into
    // "<code>". A tag that is never closed ends the search.
    if (after < html.size() && html[after] == u' ') {
      const std::size_t close = html.find(u'>', after);
      if (close == std::u16string::npos) break;
      html.erase(after, close - after);
    }
    at = after;
  }
}

}  // namespace

// The order matters: the window's FItems array is filled and read with the same indexes as this
// table. The LinkType column is what LinkShown compares with a link's type.
const std::array<THoverLinkOption, 8>& HoverLinkOptions() {
  static const std::array<THoverLinkOption, 8> options{{
      {u"mActions", u"Actions", u"520", u"Action", u"Link-Action", false},
      {u"mDefinition", u"Definition", u"521", u"Definition", u"Link-Definition", true},
      {u"mTypeDefinition", u"Type definition", u"522", u"TypeDefinition", u"Link-TypeDefinition", false},
      {u"mDeclaration", u"Declaration", u"523", u"Declaration", u"Link-Declaration", false},
      {u"mImplementation", u"Implementation", u"524", u"Implementation", u"Link-Implementation", false},
      {u"mReferences", u"References", u"525", u"References", u"Link-References", true},
      {u"mRename", u"Rename", u"526", u"Rename", u"Link-Rename", true},
      {u"mHighlight", u"Highlight", u"527", u"Highlight", u"Link-Highlight", true},
  }};
  return options;
}

std::u16string HtmlColor(TColor color) {
  const TColor rgb = platform::qt::colorToRGB(color);
  char text[8];
  // The red part is in the lowest byte, so 0x0000FF gives "#FF0000". The seven characters and the
  // terminating zero fill the buffer exactly.
  std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
  return platform::decodeBytes(65001, text);
}

// Turns one Markdown section into HTML and then rewrites tags as plain text, so the order of the
// replacements counts. Line breaks are settled first, then diagnostic paragraphs get their spans,
// and code and emphasis get theirs last.
std::u16string HoverSectionHtml(std::u16string_view markdown, const THoverHintContent& content) {
  std::u16string text(markdown);
  // Markdown leaves entities inside code untouched, so "&lt;" there would appear literally. With
  // the plain character in place the parser does the escaping itself, and because raw HTML is off
  // the restored brackets stay text.
  ReplaceAll(text, u"&lt;", u"<");
  ReplaceAll(text, u"&gt;", u">");
  std::u16string html = MarkdownToHtml(text);
  // The pairs go first; replacing the single line feeds before them would leave the carriage
  // returns behind.
  ReplaceAll(html, u"\r\n", u"<br>");
  ReplaceAll(html, u"\n", u"<br>");
  // These two drop the break after the first code element and the first code block, where the line
  // feed would otherwise become an extra empty line.
  ReplaceFirst(html, u"</code><br>", u"</code>");
  ReplaceFirst(html, u"</code></pre><br>", u"</code></pre>");
  // Adds to the break already made from the line feed after a paragraph: "Hi" is parsed to
  // "<p>Hi</p>" and a line feed, and ends here as "<p>Hi</p><br><br>". HoverHintHtml looks for
  // this double break before it adds the links.
  ReplaceAll(html, u"</p>", u"</p><br>");
  if (content.Diagnostics) {
    // A diagnostic without a colour of its own is blended from the background colour instead.
    const TColor tint = content.Tint == colors::clNone ? content.BackgroundColor : content.Tint;
    const std::u16string span = u"<span style=\"background-color:" + HtmlColor(BlendColorsByPercent(content.BackgroundColor, tint, 60)) +
                                u"; color:#e0e0e0\">";
    // The span opens inside the paragraph and is closed before its end tag, so each paragraph
    // carries its own and the tags stay nested.
    ReplaceAll(html, u"<p>", u"<p>" + span);
    ReplaceAll(html, u"</p>", u"</span></p>");
  }
  // Must come before the replacement of "<code>" below, which matches only the tag without
  // attributes; a block with a language class would miss its colours.
  DropAttributes(html, u"code");
  const std::u16string code = u"<span style=\"background-color:" +
                              HtmlColor(BlendColorsByPercent(content.BackgroundColor, colors::RGB(0xB4, 0xA0, 0x8C), 40)) +
                              u"; color:#202020; font-family:'DejaVu Sans Mono'\">";
  ReplaceAll(html, u"<code>", u"<code>" + code);
  ReplaceAll(html, u"</code>", u"</span></code>");
  ReplaceAll(html, u"<em>", u"<em><span style=\"color:#728fce\">");
  ReplaceAll(html, u"</em>", u"</span></em>");
  return html;
}

// Joins title, details and documentation in this order, leaving out empty ones, and puts the links
// on a line after them. It works only from `content`, without touching a widget.
std::u16string HoverHintHtml(const THoverHintContent& content) {
  std::u16string html;
  if (!content.Title.empty()) html += HoverSectionHtml(content.Title, content);
  if (!content.Details.empty()) html += HoverSectionHtml(content.Details, content);
  // A documentation that consists of a lone line break counts as empty.
  if (!content.Documentation.empty() && content.Documentation != u"<br>") html += HoverSectionHtml(content.Documentation, content);
  // This is the two characters backslash and n as they stand in the text, not a line feed; they
  // become a break as well.
  ReplaceAll(html, u"\\n", u"<br>");
  ReplaceAll(html, u"\r\n", u"<br>");
  ReplaceAll(html, u"\n", u"<br>");
  if (!content.Links.empty()) {
    // The links need a line of their own. Text that ends in a paragraph already has two breaks and
    // gets no third.
    if (html.size() < 8 || html.compare(html.size() - 8, 8, u"<br><br>") != 0) html += u"<br>";
    for (std::size_t i = 0; i < content.Links.size(); ++i) {
      const TLinkItemRec& link = content.Links[i];
      // Both highlight links share one menu entry, so "ClearHL" is looked up as "Highlight". The
      // link's target below still carries its own type.
      const std::u16string_view type = link.LinkType == u"ClearHL" ? std::u16string_view(u"Highlight") : std::u16string_view(link.LinkType);
      const bool shown = !content.LinkShown || content.LinkShown(type);
      if (shown) {
        // The type is the target; the text is shown as text.
        std::u16string name = link.Name;
        // The ampersand has to go first, or the one in a freshly written "&lt;" would be escaped
        // again.
        ReplaceAll(name, u"&", u"&amp;");
        ReplaceAll(name, u"<", u"&lt;");
        std::u16string target = link.LinkType;
        // A quotation mark in the type would end the href attribute early.
        ReplaceAll(target, u"\"", u"&quot;");
        html += u"<a href=\"" + target + u"\">" + name + u"</a>";
      }
      if (shown || i + 1 < content.Links.size()) html += i + 1 < content.Links.size() ? u" | " : u"  ";
    }
  }
  return html;
}

// ---- The window -----------------------------------------------------------------------------------

TLSPHoverHintForm::TLSPHoverHintForm(TQXCustomMemo* editor)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), FEditor(editor) {
  // The editor keeps the focus when the hint appears, so typing is not interrupted.
  setAttribute(Qt::WA_ShowWithoutActivating);
  resize(620, 193);
  QFont tahoma(QStringLiteral("Tahoma"));
  tahoma.setPixelSize(11);
  setFont(tahoma);
  FLabel = new QLabel(this);
  FLabel->move(16, 16);
  FLabel->setTextFormat(Qt::RichText);
  FLabel->setWordWrap(false);
  // Links name actions, not addresses. With opening turned off a click arrives as linkActivated,
  // and its target, the link type, goes to the editor's handler.
  FLabel->setOpenExternalLinks(false);
  connect(FLabel, &QLabel::linkActivated, this, [this](const QString& link) {
    if (FEditor != nullptr && FEditor->OnMemoLSPHoverLinkAction) FEditor->OnMemoLSPHoverLinkAction(FEditor, link.toStdU16String());
  });
  FMenu = new QMenu(this);
  const auto& options = HoverLinkOptions();
  for (std::size_t i = 0; i < options.size(); ++i) {
    QAction* item = FMenu->addAction(QString::fromStdU16String(options[i].Caption));
    item->setCheckable(true);
    item->setChecked(options[i].Default);
    item->setObjectName(QString::fromStdU16String(options[i].Item));
    // Stored at the table's index; LinkShown, LoadOptions and SaveOptions rely on both arrays
    // running in step.
    FItems[i] = item;
    const bool highlight = std::u16string_view(options[i].LinkType) == u"Highlight";
    connect(item, &QAction::triggered, this, [this, item, highlight](bool checked) {
      // Highlight keeps its check: only the setting changes it.
      if (highlight) item->setChecked(!checked);
      // Rebuilds the text with the arguments of the last call, so the new choice shows at once.
      // UpdateHint also saves the options at its end.
      UpdateHint(FLastDiagnostics, FLastKind);
    });
  }
  // Captions are asked for each time the menu opens, so a changed language is picked up. The
  // table's own caption is the starting value and stays if the handler leaves it alone.
  connect(FMenu, &QMenu::aboutToShow, this, [this] {
    if (FEditor == nullptr || !FEditor->OnMemoReadLanguageValue) return;
    const auto& all = HoverLinkOptions();
    for (std::size_t i = 0; i < all.size(); ++i) {
      std::u16string caption = all[i].Caption;
      FEditor->OnMemoReadLanguageValue(FEditor, u"Misc", all[i].LanguageKey, caption);
      FItems[i]->setText(QString::fromStdU16String(caption));
    }
  });
  FOptions = new QToolButton(this);
  FOptions->setFixedSize(22, 22);
  FOptions->setText(QStringLiteral("\u2026"));
  connect(FOptions, &QToolButton::clicked, this, [this] {
    FMenu->popup(FOptions->mapToGlobal(QPoint(0, FOptions->height() + 1)));
  });
  hide();
}

// The menu check decides for the types in the table; a type that is not listed there is always
// shown.
bool TLSPHoverHintForm::LinkShown(std::u16string_view linkType) const {
  const auto& options = HoverLinkOptions();
  for (std::size_t i = 0; i < options.size(); ++i)
    if (linkType == options[i].LinkType) return FItems[i]->isChecked();
  return true;
}

void TLSPHoverHintForm::LoadOptions() {
  // Set before the test for a handler, so UpdateHint tries to load only once. Without a handler
  // the menu keeps the defaults from the table.
  FInitialized = true;
  if (FEditor == nullptr || !FEditor->OnMemoReadBooleanSetting) return;
  const auto& options = HoverLinkOptions();
  for (std::size_t i = 0; i < options.size(); ++i) {
    // Starts from the default, which therefore stands when the handler does not change the value.
    bool value = options[i].Default;
    FEditor->OnMemoReadBooleanSetting(FEditor, u"LSPHover", options[i].SettingKey, value, options[i].Default);
    FItems[i]->setChecked(value);
  }
}

void TLSPHoverHintForm::SaveOptions() {
  if (FEditor == nullptr || !FEditor->OnMemoWriteBooleanSetting) return;
  const auto& options = HoverLinkOptions();
  for (std::size_t i = 0; i < options.size(); ++i)
    FEditor->OnMemoWriteBooleanSetting(FEditor, u"LSPHover", options[i].SettingKey, FItems[i]->isChecked());
}

// Builds and measures the whole window from Title, Details, Documentation and Links, which the
// caller sets beforehand. It loads the options on the first call, collects colours and content,
// makes the HTML, sizes the window around the label and saves the options. It does not show or
// place the window.
void TLSPHoverHintForm::UpdateHint(bool bDiagnostics, int kind) {
  // Kept for the options menu, which calls again with the same arguments after a change.
  FLastDiagnostics = bDiagnostics;
  FLastKind = kind;
  FLabel->setWordWrap(false);
  if (!FInitialized) LoadOptions();
  THoverHintContent content;
  if (FEditor != nullptr) {
    QFont editorFont = FEditor->font();
    QFont f = font();
    const int size = std::max(QApplication::font().pointSize(), 8);
    if (f.family() != editorFont.family() || f.pointSize() != size) {
      f.setFamily(editorFont.family());
      f.setPointSize(size);
      setFont(f);
      FLabel->setFont(f);
    }
    // Without a syntax definition the background comes from the editor, and text and links fall
    // back to black and blue.
    const TQXCustomMemoStyles* styles = FEditor->HasSyntaxStyles() ? FEditor->Syntax().Main() : nullptr;
    const TColor silver = colors::RGB(0xC0, 0xC0, 0xC0);
    const TColor bk = styles != nullptr ? static_cast<TColor>(styles->BkColor) : FEditor->BkColor();
    content.BackgroundColor = BlendColorsByPercent(platform::qt::colorToRGB(bk), silver, 90);
    content.TextColor = styles != nullptr ? static_cast<TColor>(styles->TextColor) : colors::clBlack;
    content.TitleColor = styles != nullptr ? static_cast<TColor>(styles->StringStyle.TextColor) : content.TextColor;
    content.LinkColor = styles != nullptr ? static_cast<TColor>(styles->CommentStyle.TextColor) : colors::clBlue;
    // The kind selects which of the editor's line colours tints a diagnostic: 1 error, 2 warning,
    // 3 information, 4 hint. Any other value leaves the tint at its default.
    switch (kind) {
      case 1: content.Tint = FEditor->ErrorLineColor(); break;
      case 2: content.Tint = FEditor->WarningLineColor(); break;
      case 3: content.Tint = FEditor->InformationLineColor(); break;
      case 4: content.Tint = FEditor->HintLineColor(); break;
      default: break;
    }
  }
  content.Title = Title;
  content.Details = Details;
  content.Documentation = Documentation;
  content.Links = Links;
  content.Diagnostics = bDiagnostics;
  // Lets HoverHintHtml ask for the menu's checks without knowing the window. The call captures
  // this window and is used only while `content` exists.
  content.LinkShown = [this](std::u16string_view type) { return LinkShown(type); };
  if (bDiagnostics && !Title.empty()) Title.clear();
  const std::u16string html = HoverHintHtml(content);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, platform::qt::toQColor(platform::qt::colorToRGB(content.BackgroundColor)));
  colours.setColor(QPalette::WindowText, platform::qt::toQColor(platform::qt::colorToRGB(content.TextColor)));
  colours.setColor(QPalette::Link, platform::qt::toQColor(platform::qt::colorToRGB(content.LinkColor)));
  setPalette(colours);
  setAutoFillBackground(true);
  FLabel->setText(QString::fromStdU16String(html));
  FLabel->adjustSize();
  // Three quarters of the editor's width, with the 2 added to round to the nearest pixel: 1001
  // gives 3005 / 4 = 751. Without an editor the limit is 600.
  const int limit = FEditor != nullptr ? (FEditor->width() * 3 + 2) / 4 : 600;
  // The label is measured unwrapped first, so short text keeps its natural width and only wider
  // text is wrapped. The second adjustSize then finds the height for the wrapped lines.
  if (FLabel->width() > limit) {
    FLabel->setWordWrap(true);
    FLabel->setFixedWidth(limit);
    FLabel->adjustSize();
  }
  // The label sits at 16, 16, so 16 pixels remain below it and 48 to its right, which leaves room
  // for the 22 pixel options button in the corner.
  resize(FLabel->width() + 64, FLabel->height() + 32);
  FOptions->move(width() - FOptions->width() - 2, height() - FOptions->height() - 2);
  SaveOptions();
}

QString TLSPHoverHintForm::Html() const { return FLabel->text(); }

void TLSPHoverHintForm::keyPressEvent(QKeyEvent* event) {
  // Keys that reach this window are passed to the editor, so typing goes on as if the hint were
  // not there.
  if (FEditor != nullptr) QApplication::sendEvent(FEditor, event);
}

void TLSPHoverHintForm::keyReleaseEvent(QKeyEvent* event) {
  if (FEditor != nullptr) QApplication::sendEvent(FEditor, event);
  // The release reaches the editor first, then the hint goes; pressing alone does not hide it.
  hide();
}

void TLSPHoverHintForm::wheelEvent(QWheelEvent* event) {
  // The wheel goes to the editor's viewport, not to the editor widget as the keys do.
  if (FEditor != nullptr) QApplication::sendEvent(FEditor->viewport(), event);
}

void TLSPHoverHintForm::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // The focus returns to the editor after the close event has been handled by the base class.
  if (FEditor != nullptr) FEditor->SetFocus();
}

}  // namespace wexo
