// The find bar: its controls laid out by hand (the tool bar's buttons are as high and wide as the
// text box is high), its settings and texts through the host's events, and its options.
#include "memo/find/QXFindForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>

#include "memo/control/QXCustomMemo.h"
#include "memo/highlights/QXMemoHighlights.h"

namespace wexo {

namespace {

// Runs an incremental find bar beside a memo's text; the searching itself is left to the host's
// FindEvent and FindNextEvent handlers. Typed text reaches TextChanged, which turns it into
// FFindText through SearchTextOf, marks the hits when highlighting is on and raises FindEvent. The
// option handlers raise the search again, renew the marks and write their setting. SetMemo has to
// come before ShowBar, since without a memo there is nothing to place the bar against or to mark.
// Signals and keys call their handlers through Safely, which swallows exceptions so that none
// unwinds into Qt's event dispatch.
template <typename Handler>
void Safely(Handler handler) noexcept {
  try {
    handler();
  } catch (...) {
    // Nothing of a search may leave a key or click handler.
  }
}

// HexDigitsToText does no checking of its own; SearchTextOf tests each character with this first.
bool IsHexDigit(char16_t c) noexcept { return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }

/** Groups of `width` hex digits, each one character; an incomplete group at the end is left out. */
std::u16string HexDigitsToText(const std::u16string& digits, int width) {
  std::u16string text;
  const std::size_t w = static_cast<std::size_t>(width);
  for (std::size_t i = 0; i + w <= digits.size(); i += w) {
    unsigned value = 0;
    for (std::size_t k = i; k < i + w; ++k) {
      const char16_t c = digits[k];
      // Two comparisons are enough because digits, capitals and small letters follow one another
      // in code order: 'b' is above 'F', so it gives 98 - 97 + 10 = 11. Any other character would
      // give a meaningless value.
      const unsigned digit = c <= u'9' ? c - u'0' : (c <= u'F' ? c - u'A' + 10 : c - u'a' + 10);
      // With width 4, "0041" runs through 0, 0, 4 and 65 and becomes "A"; with width 2 the same
      // digits become two characters, 0 and 65. Four digits reach at most 0xFFFF, which still fits
      // one char16_t.
      value = value * 16 + digit;
    }
    text.push_back(static_cast<char16_t>(value));
  }
  return text;
}

QToolButton* ToolButton(QWidget* parent, const char* name, const QString& text, bool checkable) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(text);
  button->setCheckable(checkable);
  button->setAutoRaise(true);
  // A click on a button leaves the focus in the text box, so typing can go on at once.
  button->setFocusPolicy(Qt::NoFocus);
  // The text is what shows until SetImages gives the button an icon.
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}

}  // namespace

TQFindForm::TQFindForm(QWidget* AOwner) : QFrame(AOwner) {
  setObjectName(QStringLiteral("QFindForm"));
  setFrameShape(QFrame::NoFrame);
  setAutoFillBackground(true);
  setFont(QFont(QStringLiteral("DejaVu Sans")));
  resize(kClientWidth, kClientHeight);

  FEdit = new QLineEdit(this);
  FEdit->setObjectName(QStringLiteral("txtFind"));
  QFont editFont(QStringLiteral("DejaVu Sans"));
  editFont.setPixelSize(13);
  FEdit->setFont(editFont);
  // The filter sees keys before the line edit does, which lets eventFilter take Enter, Escape and
  // the arrows.
  FEdit->installEventFilter(this);

  FToolbar = new QWidget(this);
  FToolbar->setObjectName(QStringLiteral("RzToolbar1"));
  auto* row = new QHBoxLayout(FToolbar);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  FUp = ToolButton(FToolbar, "btnUp", QStringLiteral("\u25B2"), false);
  FDown = ToolButton(FToolbar, "btnDown", QStringLiteral("\u25BC"), false);
  FCase = ToolButton(FToolbar, "mCase", QStringLiteral(" ^"), true);
  FWord = ToolButton(FToolbar, "mWord", QStringLiteral(" W"), true);
  FHex = ToolButton(FToolbar, "mHex", QStringLiteral("0x"), true);
  // Hides the button itself, so that isHidden() holds for it: Layout then leaves it out of the
  // count and HexMode answers false.
  FHex->setVisible(false);
  FHex->setChecked(FHexDown);
  FOptions = ToolButton(FToolbar, "btnOptions", QStringLiteral("\u2261"), false);
  FClose = ToolButton(FToolbar, "btnClose", QStringLiteral("\u2715"), false);
  for (QToolButton* button : {FUp, FDown, FCase, FWord, FHex, FOptions, FClose}) {
    row->addWidget(button);
    button->installEventFilter(this);
  }

  FMenu = new QMenu(this);
  FMenu->setObjectName(QStringLiteral("ElPopupMenu1"));
  FSkipTags = FMenu->addAction(QStringLiteral("Skip tags"));
  FSkipTags->setObjectName(QStringLiteral("mSkipTags"));
  FStartFromCursor = FMenu->addAction(QStringLiteral("Cursor"));
  FStartFromCursor->setObjectName(QStringLiteral("mStartFromCursor"));
  FMenu->addSeparator();
  FHighlight = FMenu->addAction(QStringLiteral("Highlight"));
  FHighlight->setObjectName(QStringLiteral("mHighlight"));
  for (QAction* item : {FSkipTags, FStartFromCursor, FHighlight}) item->setCheckable(true);
  FHighlight->setChecked(true);

  FShape1 = new QFrame(this);
  FShape1->setObjectName(QStringLiteral("Shape1"));
  FShape2 = new QFrame(this);
  FShape2->setObjectName(QStringLiteral("Shape2"));
  for (QFrame* line : {FShape1, FShape2}) {
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, QColor(192, 192, 192));
    line->setPalette(palette);
  }

  // clicked and triggered come from activating a control, not from setChecked, so ReadSettings and
  // ShowBar can set the states without running these handlers. textChanged does follow a change
  // made by code, which is why ShowBar blocks it while clearing the box.
  connect(FEdit, &QLineEdit::textChanged, this, [this] { Safely([this] { TextChanged(); }); });
  connect(FUp, &QToolButton::clicked, this, [this] { Safely([this] { RaiseFindNext(false); }); });
  connect(FDown, &QToolButton::clicked, this, [this] { Safely([this] { RaiseFindNext(true); }); });
  connect(FCase, &QToolButton::clicked, this, [this] { Safely([this] { CaseClick(); }); });
  connect(FWord, &QToolButton::clicked, this, [this] { Safely([this] { WordClick(); }); });
  connect(FHex, &QToolButton::clicked, this, [this] { Safely([this] { HexClick(); }); });
  connect(FOptions, &QToolButton::clicked, this, [this] { Safely([this] { OptionsClick(); }); });
  connect(FClose, &QToolButton::clicked, this, [this] { Safely([this] { RaiseClose(); }); });
  connect(FSkipTags, &QAction::triggered, this, [this] { Safely([this] { SkipTagsClick(); }); });
  connect(FStartFromCursor, &QAction::triggered, this, [this] { Safely([this] { StartFromCursorClick(); }); });
  connect(FHighlight, &QAction::triggered, this, [this] { Safely([this] { HighlightClick(); }); });

  ResetEditColor();
  Layout();
  // An explicit hide keeps the bar closed when its parent is shown; only ShowBar opens it.
  hide();
}

TQFindForm::~TQFindForm() = default;

void TQFindForm::SetMemo(TQXCustomMemo* Value) {
  // The old viewport has to lose the filter: its events would no longer match the viewport test in
  // eventFilter and would fall through to the key handling there.
  if (FMemo != nullptr) FMemo->viewport()->removeEventFilter(this);
  FMemo = Value;
  // The bar follows the text area's size: it stays at its right.
  if (FMemo != nullptr) FMemo->viewport()->installEventFilter(this);
}

void TQFindForm::SetImages(const TImageList& Value) {
  FImages = Value;
  const struct {
    QToolButton* Button;
    int Index;
  } images[] = {{FUp, 20}, {FDown, 19}, {FHex, 33}, {FOptions, 28}, {FClose, 35}};
  for (const auto& image : images) {
    // A list that is too short or has a null image leaves the button as it is, so its text label
    // remains usable. The case and word buttons are not in the table and keep their text.
    if (image.Index >= FImages.size() || FImages[image.Index].isNull()) continue;
    image.Button->setIcon(QIcon(FImages[image.Index]));
    image.Button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
}

// isHidden() asks about the button's own state, while isVisible() would be false as long as the
// bar is closed. ShowBar needs the right answer before show(), when it calls UpdateHexInput.
bool TQFindForm::HexMode() const { return !FHex->isHidden() && FHex->isChecked(); }

// Digits per character: "41" is a whole character in binary mode but half of one otherwise, where
// four digits fill a UTF-16 unit. Without a memo the group is four.
int TQFindForm::HexGroup() const { return FMemo != nullptr && FMemo->BinaryMode() ? 2 : 4; }

TColor TQFindForm::WindowColor() const { return platform::qt::colorToRGB(platform::qt::clWindow); }

void TQFindForm::SetEditColor(TColor Color) {
  FEditColor = Color;
  QPalette palette = FEdit->palette();
  palette.setColor(QPalette::Base, platform::qt::toQColor(Color));
  FEdit->setPalette(palette);
}

void TQFindForm::ResetEditColor() { SetEditColor(WindowColor()); }

// ---- Showing -------------------------------------------------------------------------------------

void TQFindForm::Layout() {
  const int h = std::max(16, FEdit->sizeHint().height());
  int buttons = 0;
  for (QToolButton* button : {FUp, FDown, FCase, FWord, FHex, FOptions, FClose}) {
    button->setFixedSize(h, h);
    button->setIconSize(QSize(std::max(8, h - 8), std::max(8, h - 8)));
    // Counts by isHidden() because the layout is also computed while the bar is closed. One of the
    // word and hex buttons is hidden in either view that ShowBar sets up, so six remain.
    if (!button->isHidden()) ++buttons;
  }
  const int toolbarWidth = buttons * h;
  const int height = h + 4;
  // With h = 24 and six buttons the tool bar takes 144 pixels and the bar at least 224. The 80
  // extra pixels leave the text box 80 - 5 - 10 - 4 = 61 at the least.
  const int width = std::max(kClientWidth, toolbarWidth + 80);
  setFixedSize(width, height);
  FToolbar->setGeometry(width - 5 - toolbarWidth, (height - h) / 2, toolbarWidth, h);
  const int left = 4;
  FEdit->setGeometry(left, FToolbar->y(), std::max(20, FToolbar->x() - 10 - left), h);
  FShape1->setGeometry(0, height - 1, width, 1);
  FShape2->setGeometry(0, 0, 1, height);
}

void TQFindForm::PlaceBar() {
  if (FMemo == nullptr) return;
  // The text area in the viewport's coordinates, without the document map.
  const platform::TRect area = FMemo->EditorRect(false, -1);
  const QPoint origin = FMemo->viewport()->mapTo(FMemo, QPoint(0, 0));
  // move() counts in the parent's coordinates, while the origin is mapped to the memo, so the sum
  // fits a bar whose parent is the memo. A text area ending at 800 puts a bar 300 wide at 500,
  // plus the viewport's offset.
  move(origin.x() + area.Right - width(), origin.y() + 1);
}

void TQFindForm::ShowBar() {
  Layout();
  {
    // Clearing must not start a search yet: the options still hold the values of the last showing
    // until ReadSettings has run.
    const QSignalBlocker quiet(FEdit);
    FEdit->clear();
  }
  FFindText.clear();
  if (FMemo != nullptr) {
    if (QWidget* form = FMemo->window()) setFont(form->font());
    const bool hex = FMemo->HexView();
    FWord->setVisible(!hex);
    FHex->setVisible(hex);
    FHex->setChecked(FHexDown);
    FCase->setEnabled(!hex);
    FHighlight->setEnabled(!hex);
    FSkipTags->setEnabled(!hex);
    // The switch between word and hex button has changed what is shown, so the sizes are computed
    // again; PlaceBar comes after because it uses the bar's width.
    Layout();
    PlaceBar();
  }
  ReadSettings();
  // Needs the hex button's visibility and check state set above, since HexMode reads both.
  UpdateHexInput();
  ApplyLanguage();
  show();
  raise();
  // The box is empty here, so this removes marks left over in the memo and raises FindEvent with
  // an empty FFindText.
  TextChanged();
  FEdit->setFocus(Qt::OtherFocusReason);
}

void TQFindForm::CloseBar() {
  hide();
  if (FMemo == nullptr) return;
  // Switching the option off has already removed the marks through RenewMarks, so only the
  // switched-on case has some to drop.
  if (FHighlight->isChecked()) FMemo->RemoveHighlightFindsFromList();
  FMemo->Invalidate();
}

// ---- Settings and texts ----------------------------------------------------------------------------

bool TQFindForm::ReadSetting(const std::u16string& key, bool bDefault) {
  // The value goes to the handler holding the default, which therefore stands when no handler is
  // set or the handler leaves it alone. Lang works the same way with its text.
  bool value = bDefault;
  if (OnReadBooleanSetting) OnReadBooleanSetting(this, u"Search", key, value);
  return value;
}

void TQFindForm::WriteSetting(const std::u16string& key, bool value) {
  if (OnWriteBooleanSetting) OnWriteBooleanSetting(this, u"Search", key, value);
}

// The hex button has no setting here: its state lives in FHexDown, from which ShowBar restores it.
void TQFindForm::ReadSettings() {
  FHighlight->setChecked(ReadSetting(u"IncrementHighlightAll", true));
  FStartFromCursor->setChecked(ReadSetting(u"IncrementStartFromCursor", false));
  FWord->setChecked(ReadSetting(u"IncrementWholeWords", false));
  FCase->setChecked(ReadSetting(u"IncrementCase", false));
  FSkipTags->setChecked(ReadSetting(u"IncrementSkipTags", false));
}

QString TQFindForm::Lang(const std::u16string& section, const std::u16string& key, const std::u16string& text) {
  std::u16string value = text;
  if (OnReadLanguageValue) OnReadLanguageValue(this, section, key, value);
  return QString::fromStdU16String(value);
}

void TQFindForm::ApplyLanguage() {
  FEdit->setToolTip(Lang(u"Misc", u"267", u"Text to find"));
  FUp->setToolTip(Lang(u"Misc", u"268", u"Find previous"));
  FDown->setToolTip(Lang(u"Misc", u"269", u"Find next"));
  FOptions->setToolTip(Lang(u"Misc", u"270", u"Options"));
  FClose->setToolTip(Lang(u"Misc", u"271", u"Close"));
  FCase->setToolTip(Lang(u"Hints", u"291", u"Match case"));
  FWord->setToolTip(Lang(u"Hints", u"290", u"Whole word"));
  FHex->setToolTip(Lang(u"Hints", u"419", u"Hexadecimal"));
  FSkipTags->setText(Lang(u"FindReplace", u"016", u"Skip tags"));
  FHighlight->setText(Lang(u"FindReplace", u"169", u"Highlight all"));
  FStartFromCursor->setText(Lang(u"FindReplace", u"190", u"Start from the caret"));
}

// ---- The text and its marks --------------------------------------------------------------------------

void TQFindForm::UpdateHexInput() {
  // Typing, pasting and dropping alike: in hex mode the box takes hex digits only.
  if (HexMode()) {
    // Called on each showing and each hex click, so an existing validator is kept instead of
    // adding another child to the box.
    if (FEdit->validator() == nullptr)
      FEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), FEdit));
  } else if (const QValidator* validator = FEdit->validator()) {
    // setValidator does not delete the validator it replaces; it is detached first and deleted
    // after.
    FEdit->setValidator(nullptr);
    delete validator;
  }
}

// On false, `text` is left untouched, and callers then keep their former FFindText. Empty input
// counts as complete, in hex mode too.
bool TQFindForm::SearchTextOf(const std::u16string& typed, std::u16string& text) const {
  if (!HexMode() || typed.empty()) {
    text = typed;
    return true;
  }
  const std::size_t group = static_cast<std::size_t>(HexGroup());
  // The digits are tested again because a validator does not remove text that was in the box
  // before it was set. With groups of four, "00410042" gives "AB", while "00410" is refused for
  // its odd fifth digit.
  if (typed.size() % group != 0 || !std::all_of(typed.begin(), typed.end(), IsHexDigit)) return false;
  text = HexDigitsToText(typed, static_cast<int>(group));
  return true;
}

void TQFindForm::MarkText() {
  if (FMemo == nullptr) return;
  // The bar's marks are plain hits of its text over the whole document.
  TFindAllSettings& settings = FMemo->FindAllSettingsRef();
  // These are the memo's own settings, changed through a reference, so the values stay in force
  // after this call. Case, whole word and skip tags are passed as arguments below instead.
  settings.bFindReplace = false;
  settings.bRegEx = false;
  settings.bSelection = false;
  settings.bCursor = false;
  settings.bColumn = false;
  settings.bSkipStrings = false;
  settings.bSkipComments = false;
  // Marks FFindText, not the box's content, so callers assign it first.
  FMemo->Highlights().AddPlainHighlightFindToList(FFindText, FCase->isChecked(), FWord->isChecked(), FSkipTags->isChecked());
  FMemo->Invalidate();
}

void TQFindForm::TextChanged() {
  // The old marks go before the text is checked, so that an unfinished hex group does not leave
  // the hits of the former text on show.
  if (FMemo != nullptr && FMemo->GetHighlightFindRows() > 0) {
    FMemo->RemoveHighlightFindsFromList();
    FMemo->Invalidate();
  }
  const std::u16string typed = FEdit->text().toStdU16String();
  std::u16string text;
  // Hex digits are searched once they fill whole characters.
  if (!SearchTextOf(typed, text)) return;
  FFindText = text;
  // Empty text sets no marks but still goes on to FindEvent, which tells the host that the search
  // text is gone.
  if (FHighlight->isChecked() && !typed.empty()) MarkText();
  RaiseFind();
}

void TQFindForm::RenewMarks() {
  if (FMemo == nullptr) return;
  FMemo->RemoveHighlightFindsFromList();
  std::u16string text;
  if (FHighlight->isChecked() && !FEdit->text().isEmpty() && SearchTextOf(FEdit->text().toStdU16String(), text)) {
    FFindText = text;
    MarkText();
  } else {
    // MarkText repaints by itself; without new marks the removal above still has to be drawn.
    FMemo->Invalidate();
  }
}

// ---- Events ------------------------------------------------------------------------------------------

void TQFindForm::RaiseFind() {
  if (FindEvent) FindEvent(this, FFoundText);
}

void TQFindForm::RaiseFindNext(bool bDown) {
  if (FindNextEvent) FindNextEvent(this, bDown, FFoundText);
}

void TQFindForm::RaiseClose() {
  // A host that sets CloseEvent takes over the closing: the bar does not hide itself then.
  if (CloseEvent) CloseEvent(this);
  else CloseBar();
}

// ---- Options -------------------------------------------------------------------------------------------

void TQFindForm::CaseClick() {
  // The button has already toggled when clicked arrives, so the host's search sees the new state.
  RaiseFind();
  if (FHighlight->isChecked()) RenewMarks();
  WriteSetting(u"IncrementCase", FCase->isChecked());
}

void TQFindForm::WordClick() {
  RaiseFind();
  if (FHighlight->isChecked()) RenewMarks();
  WriteSetting(u"IncrementWholeWords", FWord->isChecked());
}

void TQFindForm::SkipTagsClick() {
  RaiseFind();
  if (FHighlight->isChecked()) RenewMarks();
  WriteSetting(u"IncrementSkipTags", FSkipTags->isChecked());
}

void TQFindForm::StartFromCursorClick() {
  RaiseFind();
  WriteSetting(u"IncrementStartFromCursor", FStartFromCursor->isChecked());
  if (FHighlight->isChecked()) RenewMarks();
}

void TQFindForm::HighlightClick() {
  WriteSetting(u"IncrementHighlightAll", FHighlight->isChecked());
  // Serves both directions: RenewMarks removes the marks and sets new ones only if the option is
  // now on.
  RenewMarks();
  RaiseFind();
}

void TQFindForm::HexClick() {
  // Kept apart from the button so that the next ShowBar can restore it.
  FHexDown = FHex->isChecked();
  UpdateHexInput();
  RaiseFind();
  if (FHighlight->isChecked()) {
    // Clearing a filled box runs TextChanged through its signal, which empties FFindText and
    // raises FindEvent once more. With highlighting off the typed text stays.
    FEdit->clear();
    if (FMemo != nullptr) {
      FMemo->RemoveHighlightFindsFromList();
      FMemo->Invalidate();
    }
  }
}

void TQFindForm::OptionsClick() {
  // Under the button, its right edge at the button's: the bar sits at the text area's right.
  const QFontMetrics metrics(FMenu->font());
  int widest = 0;
  for (const QAction* item : FMenu->actions()) widest = std::max(widest, metrics.horizontalAdvance(item->text()));
  const int menuWidth = widest + 50;
  // The offset is usually negative: a button 24 wide and a widest text of 110 give a menu width of
  // 160 and an x of -136, which brings the right edges together. The width is an estimate, made
  // before the menu is shown.
  const QPoint below = FOptions->mapToGlobal(QPoint(FOptions->width() - menuWidth, FOptions->height() + 7));
  FMenu->popup(below);
}

// ---- Keys ----------------------------------------------------------------------------------------------

bool TQFindForm::eventFilter(QObject* watched, QEvent* event) {
  if (FMemo != nullptr && watched == FMemo->viewport()) {
    // A closed bar needs no move, as ShowBar places it anew. Returning false lets the memo handle
    // its own resize.
    if (event->type() == QEvent::Resize && isVisible()) PlaceBar();
    return false;
  }
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (event->type() == QEvent::ShortcutOverride) {
    // The bar's keys before any shortcut of the window.
    if (key->key() == Qt::Key_Escape || (watched == FEdit && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)))
      event->accept();
    return false;
  }
  if (key->key() == Qt::Key_Escape) {
    Safely([this] { RaiseClose(); });
    // Reports the key as handled even if the close handler threw, since Safely has absorbed the
    // exception.
    return true;
  }
  if (watched != FEdit) return false;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // Shift+Enter goes backwards.
      const bool down = (key->modifiers() & Qt::ShiftModifier) == 0;
      Safely([this, down] { RaiseFindNext(down); });
      return true;
    }
    case Qt::Key_Down:
      Safely([this] { RaiseFindNext(true); });
      return true;
    case Qt::Key_Up:
      Safely([this] { RaiseFindNext(false); });
      return true;
    default: return false;
  }
}

// The filter is installed on the box and the buttons, not on the bar, so an Escape sent to the bar
// itself is caught here.
void TQFindForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Safely([this] { RaiseClose(); });
    return;
  }
  QFrame::keyPressEvent(event);
}

}  // namespace wexo
