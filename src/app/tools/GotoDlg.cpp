/** @file GotoDlg.cpp
 *  The go-to dialog (see GotoDlg.h). */
#include "app/tools/GotoDlg.h"

#include <QCheckBox>
#include <QCollator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/tools/GotoDlgIcons.h"
#include "app/tools/NumberEdit.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/strings/QXUniUtils.h"

namespace wexo::app {

namespace {

/** A line number, with or without a column: what no function filter looks like, since names do
 *  not begin with a digit. */
bool looksLikeLineNumber(const QString& text) {
  // The empty test comes first because front() must not be called on an empty string.
  if (text.isEmpty() || !text.front().isDigit()) return false;
  qsizetype at = 0;
  while (at < text.size() && text.at(at).isDigit()) ++at;
  if (at == text.size()) return true;
  const QChar separator = text.at(at);
  if (separator != QLatin1Char(':') && separator != QLatin1Char('.') && separator != QLatin1Char(',')) return false;
  // The loop does not run when nothing follows the separator, so "12:" already counts as a line
  // number while the column is still being typed. "12:3" passes too; "12:3:4" and "3d" do not and
  // stay ordinary filter text.
  for (++at; at < text.size(); ++at) {
    if (!text.at(at).isDigit()) return false;
  }
  return true;
}

// Data kept with each row of the function list: the memo row of the entry, its depth, and its bare
// name. The display role holds the full text, which the filter searches.
constexpr int kLineRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;

/** An integer as the line box takes it: decimal with an optional sign, or hexadecimal after
 *  "$" or "0x". */
bool toInteger(const QString& part, int& value) {
  const QString text = part.trimmed();
  bool ok = false;
  // toInt() writes 0 to value on failure, so callers must look at the result and not at the
  // number. "$FF" gives 255, "0x10" gives 16, and a number too large for an int fails.
  if (text.startsWith(QLatin1Char('$'))) value = text.mid(1).toInt(&ok, 16);
  else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) value = text.mid(2).toInt(&ok, 16);
  else value = text.toInt(&ok, 10);
  // A sign after a hexadecimal prefix is no number.
  if (ok && text.size() > 1 && (text.startsWith(QLatin1Char('$')) || text.at(1) == QLatin1Char('x') || text.at(1) == QLatin1Char('X')) &&
      (text.contains(QLatin1Char('-')) || text.contains(QLatin1Char('+'))))
    ok = false;
  return ok;
}

/** The row text of the bookmark list: without white space and control characters at its ends. */
QString trimmedRow(std::u16string_view row) {
  // Everything up to and including the space character is cut. The from < to tests stop both loops
  // on a row of blanks only, which gives an empty string, and keep to - 1 from running below zero.
  std::size_t from = 0, to = row.size();
  while (from < to && row[from] <= u' ') ++from;
  while (to > from && row[to - 1] <= u' ') --to;
  return QString::fromStdU16String(std::u16string(row.substr(from, to - from)));
}

/** A function-list row: the entry's name, indented by its depth, and while a filter is typed
 *  the names of the entries around it in grey. */
class TFunctionDelegate final : public QStyledItemDelegate {
public:
  // The line edit is only read, not owned. Its text is asked for at each paint, so the grey part
  // follows the filter without being told.
  TFunctionDelegate(QLineEdit* filter, QObject* parent) : QStyledItemDelegate(parent), FFilter(filter) {}

  // Draws the whole row itself, background included, without calling the base class's paint().
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette& palette = option.palette;
    painter->save();
    painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
    // Each level moves the row by half of this width. With 16-pixel pictures indent is 18, so the
    // picture of a level 2 entry starts at 18 * 2 / 2 + 2 = 20 pixels, and its name at 20 + 15 + 4
    // = 39, since QRect::right() is the last pixel inside.
    const int indent = option.decorationSize.width() + 2;
    const int level = std::max(0, index.data(kLevelRole).toInt());
    QRect text = option.rect.adjusted(indent * (level + 1) / 2 + 2, 0, -2, 0);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
      // The entry's picture at its level's indent, the name after it.
      const QSize size = option.decorationSize;
      const QRect place(option.rect.left() + indent * level / 2 + 2, option.rect.top() + (option.rect.height() - size.height()) / 2,
                        size.width(), size.height());
      icon.paint(painter, place, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);
      text.setLeft(place.right() + 4);
    }
    const QString name = index.data(kNameRole).toString();
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextExpandTabs, name);
    if (FFilter != nullptr && !FFilter->text().isEmpty()) {
      const QString display = index.data(Qt::DisplayRole).toString();
      // The surrounding names are what stands before the name in the display text, less three
      // separating characters. With "Unit - Run" and the name "Run", at is 7 and the path is
      // "Unit". A name that is not found, or that has nothing before it, gives an empty path and
      // no grey text.
      const qsizetype at = display.indexOf(name);
      const QString path = at > 3 ? display.left(at - 3) : QString();
      if (!path.isEmpty()) {
        text.setLeft(text.left() + option.fontMetrics.horizontalAdvance(name));
        QColor grey = palette.color(QPalette::Disabled, QPalette::Text);
        if (selected) {
          // 30 % of the way from the highlighted text's colour to grey.
          const QColor base = palette.highlightedText().color();
          // 76 / 256 is about 0.3. From 255 towards 120 this gives 255 - 40 = 215, and the result
          // stays between the two inputs, so it is a valid colour value.
          const auto mix = [](int c1, int c2) { return c2 + (c1 - c2) * 76 / 256; };
          grey = QColor(mix(grey.red(), base.red()), mix(grey.green(), base.green()), mix(grey.blue(), base.blue()));
        }
        painter->setPen(grey);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("  (") + path + QLatin1Char(')'));
      }
    }
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The list is set to uniform item sizes, so this height serves for all rows.
    size.setHeight(std::max(size.height(), 17));
    return size;
  }

private:
  QLineEdit* FFilter;
};

}  // namespace

TGotoLineRequest ParseGotoLine(const QString& text, bool hexView, int caretLine) {
  TGotoLineRequest request;
  // Empty is kept apart from invalid: btnGotoClick closes the dialog quietly for an empty text,
  // but shows a message for a wrong one. Blanks alone are not empty here; they fail as a number.
  if (text.isEmpty()) {
    request.Empty = true;
    return request;
  }
  // Records the failing part as it was typed, for the message. Valid stays false until a branch
  // below sets it.
  const auto integer = [&request](const QString& part, int& value) {
    if (toInteger(part, value)) return true;
    request.BadPart = part;
    return false;
  };
  if (hexView) {
    request.Valid = integer(text, request.Line);
    return request;
  }
  // A colon wins over a dot, and a dot over a comma, wherever they stand. "1.2:3" is therefore
  // split at the colon, and "1.2" is reported as the bad part.
  qsizetype separator = text.indexOf(QLatin1Char(':'));
  if (separator < 0) separator = text.indexOf(QLatin1Char('.'));
  if (separator < 0) separator = text.indexOf(QLatin1Char(','));
  if (separator < 0) {
    request.Valid = integer(text, request.Line);
    return request;
  }
  if (separator == 0) {
    request.Line = caretLine;
  } else if (!integer(text.left(separator), request.Line)) {
    return request;
  }
  const QString after = text.mid(separator + 1);
  // "200:" is valid and keeps Column at 0. "200:10" gives Column 9, since the typed column counts
  // from 1; a typed 0 or negative column also ends at 0.
  if (!after.isEmpty()) {
    int column = 0;
    if (!integer(after, column)) return request;
    request.Column = std::max(0, column - 1);
  }
  request.Valid = true;
  return request;
}

// Works with two ways of counting: a logical line is what the user numbers, a row is a piece of it
// after wrapping. The line comes in as logical, is turned into a row, and the caret is then set by
// row.
bool GotoLineInMemo(TQXMemo& memo, int line, int column, bool bExtendSelection) {
  if (memo.HexView()) return false;  // the hex view's offsets come with the hex view
  memo.ExitMultiEditMode();
  const TQXMemoStrings& store = memo.Lines();
  const int count = store.Count();
  if (count == 0) {
    if (!bExtendSelection) memo.ClearSelection(true);
    return false;
  }
  // The last row's logical index plus one is the number of logical lines. The inner max() keeps
  // the upper bound of the clamp from falling below the lower one, which std::clamp does not
  // allow.
  const int lines = memo.GetRealLine(count - 1) + 1;
  int y = std::clamp(line, 1, std::max(1, lines)) - 1;
  int x = 0;
  // Turns the logical line in y into its first row; x is set from the wanted column only
  // afterwards.
  store.GetWrappedPos(x, y);
  y = std::clamp(y, 0, count - 1);
  x = std::max(0, column);
  // Carries the column down through the wrapped rows of the same line. With rows of 80, 80 and 30
  // characters, column 100 becomes column 20 of the second row. Column 80 stays at the end of the
  // first, and column 500 ends at the last row, where the min() below cuts it to 30.
  while (x > store.GetLineLength(y) && y + 1 < count && memo.GetWrapped(y + 1)) {
    x -= store.GetLineLength(y);
    ++y;
  }
  x = std::min(x, store.GetLineLength(y));
  // A line inside a closed fold is shown, or the caret would land on the fold's head.
  if (memo.IsLineHidden(y)) memo.OpenNodesInRange(y, y);
  // The flag is raised for this move only and then put back, so the memo keeps the setting it had.
  const bool findScroll = memo.FindScroll();
  memo.SetFindScroll(true);
  memo.SetTextCursor(x, y, !bExtendSelection);
  // The selection is extended after the caret has moved, because it has to reach the new position.
  if (bExtendSelection) memo.ExpandSelection(false, true, false, true);
  memo.SetFindScroll(findScroll);
  return true;
}

// ---- The dialog ---------------------------------------------------------------------------------

TGotoForm::TGotoForm(QWidget* owner, std::function<TQXMemo*()> activeMemo)
    : QDialog(owner), FActiveMemo(std::move(activeMemo)) {
  setObjectName(QStringLiteral("GotoForm"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  // The widgets made below are children of the dialog, which deletes them; the member pointers do
  // not own them.
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  rbFunctions = new QRadioButton(this);
  rbFunctions->setObjectName(QStringLiteral("rbFunctions"));
  // The three radio buttons exclude one another simply because they share a parent. Putting one
  // into a container of its own would break that.
  rbFunctions->setChecked(true);
  EditFind = new QLineEdit(this);
  EditFind->setObjectName(QStringLiteral("EditFind"));
  EditFind->setPlaceholderText(QStringLiteral("<Find>"));
  btnGoto = new QPushButton(this);
  btnGoto->setObjectName(QStringLiteral("btnGoto"));
  btnGoto->setDefault(true);
  btnGoto->setEnabled(false);
  top->addWidget(rbFunctions);
  top->addWidget(EditFind, 1);
  top->addWidget(btnGoto);
  layout->addLayout(top);

  ListBoxFunctions = new QListWidget(this);
  ListBoxFunctions->setObjectName(QStringLiteral("ListBoxFunctions"));
  // The list takes no focus, so a click leaves the keyboard in the filter box. The arrow keys
  // reach the list through eventFilter.
  ListBoxFunctions->setFocusPolicy(Qt::NoFocus);
  ListBoxFunctions->setUniformItemSizes(true);
  ListBoxFunctions->setItemDelegate(new TFunctionDelegate(EditFind, ListBoxFunctions));
  layout->addWidget(ListBoxFunctions, 1);

  rbBookmark = new QRadioButton(this);
  rbBookmark->setObjectName(QStringLiteral("rbBookmark"));
  layout->addWidget(rbBookmark);
  ListBoxBookmarks = new QListWidget(this);
  ListBoxBookmarks->setObjectName(QStringLiteral("ListBoxBookmarks"));
  ListBoxBookmarks->setMaximumHeight(110);
  layout->addWidget(ListBoxBookmarks);

  auto* bottom = new QHBoxLayout;
  rbLine = new QRadioButton(this);
  rbLine->setObjectName(QStringLiteral("rbLine"));
  txtGotoLine = new TNumberEdit(this);
  txtGotoLine->setObjectName(QStringLiteral("txtGotoLine"));
  cbExtendSelection = new QCheckBox(this);
  cbExtendSelection->setObjectName(QStringLiteral("cbExtendSelection"));
  bottom->addWidget(rbLine);
  bottom->addWidget(txtGotoLine, 1);
  bottom->addWidget(cbExtendSelection);
  layout->addLayout(bottom);

  // The caption shares the menu item's text, without its accelerator mark.
  setWindowTitle(LangString(u"FindReplace", u"177", u"Go to").remove(QLatin1Char('&')));
  rbFunctions->setText(LangString(u"FindReplace", u"203", u"Functions"));
  rbBookmark->setText(LangString(u"FindReplace", u"175", u"Bookmark"));
  cbExtendSelection->setText(LangString(u"FindReplace", u"176", u"Extend sel"));
  btnGoto->setText(LangString(u"Buttons", u"143", u"Go"));
  // Also gives rbLine its caption, which is why it is not set with the others above.
  SetHexViewMode(0);

  // textEdited comes only from the user's typing, not from setText(). A proposal put into the box
  // by showEvent therefore cannot turn the dialog to the line page, even if it starts with a
  // digit; the textChanged connection below still filters by it.
  connect(EditFind, &QLineEdit::textEdited, this, [this](const QString& text) {
    // A number typed on the functions page is a line to go to.
    if (looksLikeLineNumber(text)) TakeLineNumber(text);
  });
  connect(EditFind, &QLineEdit::textChanged, this, [this](const QString& text) { FilterFunctionList(text); });
  // The Go button serves all three pages, so each of these handlers touches it only while its own
  // page is checked.
  connect(ListBoxFunctions, &QListWidget::currentRowChanged, this, [this](int row) {
    if (rbFunctions->isChecked()) btnGoto->setEnabled(row >= 0);
  });
  connect(ListBoxBookmarks, &QListWidget::currentRowChanged, this, [this](int row) {
    if (rbBookmark->isChecked()) btnGoto->setEnabled(row >= 0);
  });
  connect(ListBoxFunctions, &QListWidget::itemDoubleClicked, this, [this] { btnGotoClick(); });
  connect(ListBoxBookmarks, &QListWidget::itemDoubleClicked, this, [this] { btnGotoClick(); });
  // A click on the row that is already current changes no row, so the button is enabled here as
  // well.
  connect(ListBoxFunctions, &QListWidget::itemClicked, this, [this] { btnGoto->setEnabled(true); });
  connect(txtGotoLine, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (rbLine->isChecked()) btnGoto->setEnabled(!text.isEmpty());
  });
  // clicked is not sent by setChecked(), so ChoosePage can check the button without calling itself
  // again.
  for (QRadioButton* page : {rbFunctions, rbBookmark, rbLine})
    connect(page, &QRadioButton::clicked, this, [this, page] { ChoosePage(page); });
  connect(btnGoto, &QPushButton::clicked, this, [this] { btnGotoClick(); });
  EditFind->installEventFilter(this);
  ListBoxBookmarks->installEventFilter(this);
  resize(557, 390);
}

TGotoForm::~TGotoForm() = default;

void TGotoForm::SetHexViewMode(int Value) {
  FHexViewMode = Value;
  if (Value > 0) {
    rbLine->setText(LangString(u"FindReplace", u"197", u"Offset:"));
    txtGotoLine->setPlaceholderText(QStringLiteral("65280 (0xFF00)"));
    txtGotoLine->SetExtraChars(QStringLiteral("ABCDEFabcdefx"));
  } else {
    rbLine->setText(LangString(u"FindReplace", u"174", u"Line:Column"));
    txtGotoLine->setPlaceholderText(QStringLiteral("200 (200:10)"));
    txtGotoLine->SetExtraChars(QString());
  }
}

void TGotoForm::FillFunctionList() {
  FFunctionList.clear();
  if (TQXMemo* memo = FActiveMemo ? FActiveMemo() : nullptr) {
    TElWideStringList list;
    memo->GetFunctionList(list);
    for (int i = 0; i < list.Count(); ++i) {
      // Entries whose object is of another type are left out. The object is copied into the entry,
      // because the list it comes from is local to this block.
      const auto* object = dynamic_cast<const TFunctionListObject*>(list.GetObject(i));
      if (object != nullptr) FFunctionList.push_back(TEntry{list.Get(i), *object});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names are compared by the locale's rules without regard to case. The stable sort leaves
    // entries with equal texts in the order the memo gave them.
    std::stable_sort(FFunctionList.begin(), FFunctionList.end(), [&collator](const TEntry& a, const TEntry& b) {
      return collator.compare(QString::fromStdU16String(a.Text), QString::fromStdU16String(b.Text)) < 0;
    });
  }
  FilterFunctionList(EditFind->text());
}

void TGotoForm::FilterFunctionList(const QString& filter) {
  const std::u16string needle = filter.toStdU16String();
  ListBoxFunctions->setUpdatesEnabled(false);
  ListBoxFunctions->clear();
  for (const TEntry& entry : FFunctionList) {
    // The search runs over the full display text, so an entry also stays when only the names
    // around it match. An empty filter keeps everything.
    if (!needle.empty() && TQXUniUtils::WNCPosEx(needle, entry.Text, 1) <= 0) continue;
    auto* item = new QListWidgetItem(GotoListIcon(TGotoIconKind::Function), QString::fromStdU16String(entry.Text), ListBoxFunctions);
    item->setData(kLineRole, entry.Object.Line);
    item->setData(kLevelRole, entry.Object.Level);
    item->setData(kNameRole, QString::fromStdU16String(entry.Object.Name));
  }
  if (ListBoxFunctions->count() > 0) {
    // Signals are blocked so that this choice does not run the handler that sets the Go button;
    // ChoosePage reads the current row itself.
    const QSignalBlocker quiet(ListBoxFunctions);
    ListBoxFunctions->setCurrentRow(0);
  }
  ListBoxFunctions->setUpdatesEnabled(true);
}

void TGotoForm::FillBookmarkList() {
  ListBoxBookmarks->clear();
  // The header takes row 0, so the marks start at row 1. GoToSelectedBookmark and ChoosePage count
  // on this.
  ListBoxBookmarks->addItem(LangString(u"FindReplace", u"140", u"Bookmarks and line marks"));
  if (TQXMemo* memo = FActiveMemo ? FActiveMemo() : nullptr) {
    const TQXMemoStrings& store = memo->Lines();
    const QString prefix = LangString(u"FindReplace", u"135", u"Line");
    for (int r = 0, n = store.Count(); r < n; ++r) {
      if (!store.HasOwnLineAttribute(r)) continue;
      const TAttribute& a = store.GetLineAttribute(r);
      // A negative Bookmark means none; 0 is a bookmark like the others.
      if (!a.Linemark() && a.Bookmark < 0) continue;
      // A row with both shows its bookmark.
      new QListWidgetItem(GotoListIcon(a.Bookmark >= 0 ? TGotoIconKind::Bookmark : TGotoIconKind::Linemark),
                          prefix + QStringLiteral(": ") + QString::number(r + 1) + QStringLiteral(" - ") +
                              trimmedRow(store.GetLineView(r)),
                          ListBoxBookmarks);
    }
  }
  const QSignalBlocker quiet(ListBoxBookmarks);
  ListBoxBookmarks->setCurrentRow(0);
}

void TGotoForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Lets this opening store its page once more. The lists are filled before ChoosePage, which
  // reads their current rows to set the Go button.
  FPageStored = false;
  FillFunctionList();
  FillBookmarkList();
  QRadioButton* page = nullptr;
  if (SelectFunction) page = rbFunctions;
  else if (SelectLine) page = rbLine;
  else if (SelectBookmarks) page = rbBookmark;
  else {
    const int stored = SettingsIni != nullptr ? SettingsIni->ReadInteger(u"Search", u"GotoType", 0) : 0;
    // The numbers must match those written by StorePage; an unknown one falls back to the
    // functions page.
    page = stored == 0 ? rbFunctions : stored == 1 ? rbLine : stored == 2 ? rbBookmark : rbFunctions;
  }
  ChoosePage(page);
  if (page == rbFunctions) {
    if (TQXMemo* memo = FActiveMemo ? FActiveMemo() : nullptr) {
      // The selected text is proposed if there is any, otherwise the token at the caret. When both
      // are empty, the filter of the last opening stays and is selected.
      const std::u16string seed = memo->CanCopy() ? memo->GetSelectionText() : memo->TokenAtCursor();
      if (!seed.empty()) EditFind->setText(QString::fromStdU16String(seed));
      // Typing replaces the proposal.
      EditFind->selectAll();
    }
  }
}

void TGotoForm::TakeLineNumber(const QString& text) {
  {
    // Keeps this clear() from running the filter handler; the list is refilled by the call below.
    const QSignalBlocker quiet(EditFind);
    EditFind->clear();
  }
  FilterFunctionList(QString());
  // The page is changed first, so that the line box is enabled and focused before it gets its
  // text. The caret then goes to the end, so that a "2" typed after a "1" makes "12".
  ChoosePage(rbLine);
  txtGotoLine->setText(text);
  txtGotoLine->setCursorPosition(static_cast<int>(text.size()));
  btnGoto->setEnabled(true);
}

void TGotoForm::ChoosePage(QRadioButton* page) {
  page->setChecked(true);
  // Must come before the setFocus() calls: a disabled widget does not take the focus.
  UpdateControlStates();
  if (page == rbFunctions) {
    btnGoto->setEnabled(ListBoxFunctions->currentRow() >= 0);
    EditFind->setFocus();
  } else if (page == rbBookmark) {
    // Above 0 and not from 0, because row 0 is the header and leads nowhere.
    btnGoto->setEnabled(ListBoxBookmarks->currentRow() > 0);
    ListBoxBookmarks->setFocus();
  } else {
    btnGoto->setEnabled(!txtGotoLine->text().isEmpty());
    txtGotoLine->setFocus();
  }
}

void TGotoForm::UpdateControlStates() {
  const bool functions = rbFunctions->isChecked();
  const bool line = rbLine->isChecked();
  EditFind->setEnabled(functions);
  ListBoxFunctions->setEnabled(functions);
  txtGotoLine->setEnabled(line);
  // Disabling the box leaves its check mark as it is, and the function and bookmark moves read
  // that mark too.
  cbExtendSelection->setEnabled(line);
  ListBoxBookmarks->setEnabled(rbBookmark->isChecked());
}

void TGotoForm::StorePage() {
  // A page forced by one of the Select flags is not stored, so the user's own last choice survives
  // such an opening.
  if (FPageStored || SelectFunction || SelectLine || SelectBookmarks || SettingsIni == nullptr) return;
  FPageStored = true;
  const int page = rbLine->isChecked() ? 1 : rbBookmark->isChecked() ? 2 : 0;
  static_cast<void>(SettingsIni->WriteInteger(u"Search", u"GotoType", page));
}

// accept(), reject() and closing the window all end here, so the page is stored however the dialog
// is left.
void TGotoForm::done(int result) {
  StorePage();
  QDialog::done(result);
}

void TGotoForm::Message(const QString& caption, const QString& text) {
  if (OnMessage) OnMessage(caption, text);
  else QMessageBox::information(this, caption, text);
}

void TGotoForm::btnGotoClick() {
  // Asked for once, before the dialog closes, so that the whole action works on the same memo.
  TQXMemo* memo = FActiveMemo ? FActiveMemo() : nullptr;
  if (rbLine->isChecked()) {
    const bool hex = memo != nullptr && memo->HexView();
    // The caret's row becomes a 1-based logical line, needed only for a text such as ":10".
    const int caretLine = memo != nullptr ? memo->GetRealLine(memo->CurY()) + 1 : 1;
    const TGotoLineRequest request = ParseGotoLine(txtGotoLine->text(), hex, caretLine);
    if (request.Empty) {
      accept();
      return;
    }
    if (!request.Valid) {
      // Said while the dialog is still open, so that the text can be mended.
      Message(windowTitle(), QStringLiteral("'%1' is not a valid integer value").arg(request.BadPart));
      txtGotoLine->setFocus();
      return;
    }
    // The dialog closes before the caret moves. Its controls are still read afterwards, so closing
    // must not destroy it before this method returns.
    accept();
    if (memo != nullptr && !GotoLineInMemo(*memo, request.Line, request.Column, cbExtendSelection->isChecked())) {
      Message(LangString(u"Messages", u"074", u"Go to"), LangString(u"Messages", u"099", u"There is no line to go to."));
    }
    return;
  }
  accept();
  if (memo == nullptr) return;
  if (rbFunctions->isChecked()) GoToSelectedFunction(*memo);
  else GoToSelectedBookmark(*memo);
}

void TGotoForm::GoToSelectedFunction(TQXMemo& memo) {
  const QListWidgetItem* item = ListBoxFunctions->currentItem();
  if (item == nullptr) return;
  // The entry names a row; the move takes a logical line.
  const int row = item->data(kLineRole).toInt();
  static_cast<void>(GotoLineInMemo(memo, memo.GetRealLine(row) + 1, 0, cbExtendSelection->isChecked()));
}

void TGotoForm::GoToSelectedBookmark(TQXMemo& memo) {
  const int wanted = ListBoxBookmarks->currentRow();
  if (wanted <= 0) return;  // the header row
  const TQXMemoStrings& store = memo.Lines();
  // The list items do not carry their rows, so the marks are counted again in the same order. With
  // marks in rows 4, 9 and 30, a wanted of 2 stops at row 9. The two tests below must stay the
  // same as in FillBookmarkList, and the marks must not have changed since it ran.
  int seen = 0;
  for (int r = 0, n = store.Count(); r < n; ++r) {
    if (!store.HasOwnLineAttribute(r)) continue;
    const TAttribute& a = store.GetLineAttribute(r);
    if (!a.Linemark() && a.Bookmark < 0) continue;
    if (++seen != wanted) continue;
    if (memo.IsLineHidden(r)) memo.OpenNodesInRange(r, r);
    const bool findScroll = memo.FindScroll();
    memo.SetFindScroll(true);
    // r is already a row, so the caret is set directly, without the conversion in GotoLineInMemo.
    memo.SetTextCursor(0, r, !cbExtendSelection->isChecked());
    if (cbExtendSelection->isChecked()) memo.ExpandSelection(false, true, false, true);
    memo.SetFindScroll(findScroll);
    return;
  }
}

bool TGotoForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  if (watched == EditFind && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
    const int count = ListBoxFunctions->count();
    if (count > 0) {
      const int row = ListBoxFunctions->currentRow() + (key->key() == Qt::Key_Down ? 1 : -1);
      // The choice stops at both ends and does not wrap round. With no current row (-1), both keys
      // lead to row 0.
      ListBoxFunctions->setCurrentRow(std::clamp(row, 0, count - 1));
      btnGoto->setEnabled(true);
    }
    // The key is consumed even when the list is empty, so the line edit does not see it.
    return true;
  }
  if ((watched == EditFind || watched == ListBoxBookmarks) && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
    // Called directly, whether or not the Go button is enabled. Returning true keeps the key from
    // also pressing the default button, which would run the action twice.
    btnGotoClick();
    return true;
  }
  // A digit typed on the bookmark page starts a line number, as on the functions page.
  if (watched == ListBoxBookmarks && (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0 &&
      key->text().size() == 1 && key->text().front().isDigit()) {
    // Shift is not among the excluded modifiers, since some keyboard layouts need it for digits.
    TakeLineNumber(key->text());
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace wexo::app
