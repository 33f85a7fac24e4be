// The abbreviation dialog: history, favourites and the delayed preview.
#include "app/tools/EmmetAbbreviationForm.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

#include "app/tools/GotoDlgIcons.h"
#include "text/ini/QXIniFiles.h"

namespace wexo::app {

namespace {
// Runs a frameless dialog where an abbreviation is typed, recalled from the history or picked from
// the favourites, with a preview after a pause in typing. The edit text of ComboBox1 is the shared
// state: list clicks write to it, and the preview, the history and the favourites read from it.
// Both lists are loaded from the settings in the constructor, live in the widgets while the dialog
// exists, and are saved in done(), through which accepting and cancelling both pass.
constexpr char16_t kSeparator = 0x1F;
constexpr int kClientWidth = 271;
constexpr int kPreviewDelayMs = 400;
}  // namespace

// Skipping empty parts drops the piece after the closing separator that JoinItems writes, so an
// empty setting gives an empty list and not one blank entry.
QStringList TEmmetAbbreviationForm::SplitItems(const std::u16string& value) {
  QStringList items = QString::fromStdU16String(value).split(QChar(kSeparator), Qt::SkipEmptyParts);
  return items;
}

// Every item is followed by the separator, the last one too: "a" and "b" become a, U+001F, b,
// U+001F.
std::u16string TEmmetAbbreviationForm::JoinItems(const QStringList& items) {
  std::u16string out;
  for (const QString& item : items) {
    out += item.toStdU16String();
    out.push_back(kSeparator);
  }
  return out;
}

TEmmetAbbreviationForm::TEmmetAbbreviationForm(QWidget* owner, TCustomIniFile& settings, std::function<int()> mainHeight)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), FSettings(settings), FMainHeight(std::move(mainHeight)) {
  setObjectName(QStringLiteral("EmmetAbbreviationForm"));
  resize(kClientWidth, 205);
  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
  ComboBox1->setEditable(true);
  // An editable combo box has a completer by default, which would extend the typed text with a
  // history entry.
  ComboBox1->setCompleter(nullptr);
  // Enter must not add entries by itself; AcceptText keeps the order, the limit and the absence of
  // duplicates.
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->setGeometry(8, 8, 224, 28);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName(QStringLiteral("ListBox1"));
  ListBox1->setGeometry(8, 41, 224, 154);
  // Sorting applies to later additions too, so favourites are also saved in sorted order.
  ListBox1->setSortingEnabled(true);
  btnFavorites = new QToolButton(this);
  btnFavorites->setObjectName(QStringLiteral("btnFavorites"));
  btnFavorites->setCheckable(true);
  btnFavorites->setIcon(ToolButtonIcon(TToolIconKind::Favorites));
  btnFavorites->setGeometry(238, 8, 26, 28);
  btnAdd = new QToolButton(this);
  btnAdd->setObjectName(QStringLiteral("btnAdd"));
  btnAdd->setIcon(ToolButtonIcon(TToolIconKind::Add));
  btnAdd->setGeometry(238, 41, 26, 26);
  btnDel = new QToolButton(this);
  btnDel->setObjectName(QStringLiteral("btnDel"));
  btnDel->setIcon(ToolButtonIcon(TToolIconKind::Remove));
  btnDel->setGeometry(238, 70, 26, 26);
  FShape1 = new QFrame(this);
  FShape1->setFrameShape(QFrame::VLine);
  FShape2 = new QFrame(this);
  FShape2->setFrameShape(QFrame::HLine);
  FTimer = new QTimer(this);
  FTimer->setSingleShot(true);
  FTimer->setInterval(kPreviewDelayMs);
  // The ToolTip flag makes the label a window of its own despite its parent, so it can lie outside
  // the dialog and is moved in screen coordinates.
  FHint = new QLabel(this, Qt::ToolTip);
  // Expansions can contain markup, which must appear as text and not be rendered.
  FHint->setTextFormat(Qt::PlainText);
  FHint->setMargin(4);
  FHint->setFrameStyle(QFrame::Box | QFrame::Plain);

  ListBox1->addItems(SplitItems(FSettings.ReadString(u"Customize", u"AbbrevFavorites", u"")));
  QStringList history = SplitItems(FSettings.ReadString(u"Customize", u"EmmetAbbrHistory", u""));
  while (history.size() > kHistoryMax) history.removeLast();
  ComboBox1->addItems(history);
  // Filling an empty combo box selects its first entry; this and the next line make the dialog
  // start blank. The signals are connected further down, so none of this starts the preview timer.
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setEditText(QString());

  // Starting a running timer restarts it, so the preview appears 400 ms after the last change and
  // not during steady typing.
  connect(ComboBox1, &QComboBox::editTextChanged, this, [this] { FTimer->start(); });
  connect(FTimer, &QTimer::timeout, this, [this] { UpdatePreview(); });
  connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ComboBox1->setEditText(item->text()); });
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] {
    ComboBox1->setFocus();
    ShowFavorites(false);
  });
  // The button's checked state is the only record of whether the favourites are shown.
  // ShowFavorites just sets it, and a change arrives here to do the resizing and move the focus.
  connect(btnFavorites, &QToolButton::toggled, this, [this](bool down) {
    FitHeight();
    if (down) ListBox1->setFocus();
    else ComboBox1->setFocus();
  });
  connect(btnAdd, &QToolButton::clicked, this, [this] { AddFavorite(); });
  connect(btnDel, &QToolButton::clicked, this, [this] { DeleteFavorite(); });
  ComboBox1->installEventFilter(this);
  if (ComboBox1->lineEdit() != nullptr) ComboBox1->lineEdit()->installEventFilter(this);
  ListBox1->installEventFilter(this);
  FitHeight();
}

QString TEmmetAbbreviationForm::Abbreviation() const { return ComboBox1->currentText(); }

void TEmmetAbbreviationForm::SetAbbreviation(const QString& text) { ComboBox1->setEditText(text); }

QStringList TEmmetAbbreviationForm::History() const {
  QStringList items;
  for (int i = 0; i < ComboBox1->count(); ++i) items << ComboBox1->itemText(i);
  return items;
}

QStringList TEmmetAbbreviationForm::Favorites() const {
  QStringList items;
  for (int i = 0; i < ListBox1->count(); ++i) items << ListBox1->item(i)->text();
  return items;
}

bool TEmmetAbbreviationForm::FavoritesShown() const { return btnFavorites->isChecked(); }

void TEmmetAbbreviationForm::ShowFavorites(bool bShow) { btnFavorites->setChecked(bShow); }

// With the favourites shown, the height is a quarter of the main window's but at least 120: 800
// gives 200, 400 gives 120. Otherwise, or without a height callback, it just fits the combo box.
// The list loses 49 pixels, 41 above and 8 below, and the max keeps its height from going negative
// when collapsed.
void TEmmetAbbreviationForm::FitHeight() {
  const int h = btnFavorites->isChecked() && FMainHeight ? std::max(FMainHeight() / 4, 120) : ComboBox1->height() + 19;
  setFixedSize(kClientWidth, h);
  ListBox1->setGeometry(8, 41, 224, std::max(0, h - 49));
  ListBox1->setVisible(btnFavorites->isChecked());
  btnAdd->setVisible(btnFavorites->isChecked());
  btnDel->setVisible(btnFavorites->isChecked());
  FShape1->setGeometry(kClientWidth - 1, 0, 1, h);
  FShape2->setGeometry(0, h - 1, kClientWidth, 1);
}

// Stopping the timer first keeps a direct call from being followed by a second, pending preview.
void TEmmetAbbreviationForm::UpdatePreview() {
  FTimer->stop();
  std::u16string title;
  const std::u16string text = OnPreview ? OnPreview(Abbreviation().toStdU16String(), title) : std::u16string();
  if (text.empty()) {
    FHint->hide();
    return;
  }
  QString shown = QString::fromStdU16String(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (!title.empty()) shown = QString::fromStdU16String(title) + QStringLiteral("\n\n") + shown;
  FHint->setText(shown);
  FHint->adjustSize();
  FHint->move(mapToGlobal(QPoint(1, height())));
  FHint->show();
}

QString TEmmetAbbreviationForm::PreviewText() const { return FHint->isVisible() ? FHint->text() : QString(); }

bool TEmmetAbbreviationForm::PreviewVisible() const { return FHint->isVisible(); }

// The dialog is reused, so the height is fitted again in case the main window has changed, and the
// old text is selected so that typing replaces it.
void TEmmetAbbreviationForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FitHeight();
  ComboBox1->setFocus();
  if (ComboBox1->lineEdit() != nullptr) ComboBox1->lineEdit()->selectAll();
}

// Moves the text to the top of the history: an equal entry is removed first, with case counting,
// and at 50 entries a new one pushes out the oldest. The text is held in a local copy because
// removing items can change the edit text. Empty text accepts too but leaves the history alone.
void TEmmetAbbreviationForm::AcceptText() {
  const QString text = Abbreviation();
  if (!text.isEmpty()) {
    const int at = ComboBox1->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (at >= 0) ComboBox1->removeItem(at);
    ComboBox1->insertItem(0, text);
    while (ComboBox1->count() > kHistoryMax) ComboBox1->removeItem(ComboBox1->count() - 1);
    ComboBox1->setCurrentIndex(0);
  }
  accept();
}

void TEmmetAbbreviationForm::AddFavorite() {
  const QString text = Abbreviation();
  if (text.isEmpty() || !ListBox1->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty()) return;
  ListBox1->addItem(text);
}

// takeItem hands over ownership, hence the delete; with no current row it returns null and nothing
// happens.
void TEmmetAbbreviationForm::DeleteFavorite() { delete ListBox1->takeItem(ListBox1->currentRow()); }

// Handles keys for the list, the combo box and its line edit; returning true keeps a key from
// going further. In the list, Enter or Space acts on release: it copies the current item and folds
// the favourites away. Elsewhere, Enter accepts on press and its release is swallowed.
bool TEmmetAbbreviationForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
  if (watched == ListBox1) {
    if (type == QEvent::KeyPress && key->key() == Qt::Key_Escape) {
      reject();
      return true;
    }
    if (type == QEvent::KeyRelease && (enter || key->key() == Qt::Key_Space)) {
      if (ListBox1->currentItem() != nullptr) ComboBox1->setEditText(ListBox1->currentItem()->text());
      ComboBox1->setFocus();
      ShowFavorites(false);
      return true;
    }
    return QDialog::eventFilter(watched, event);
  }
  if (enter) {
    if (type == QEvent::KeyPress) AcceptText();
    return true;
  }
  if (type == QEvent::KeyPress && key->key() == Qt::Key_Escape) {
    reject();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// activeWindow() is null while another program is active, so switching programs does not cancel
// the dialog. The preview is a window as well and is exempt.
void TEmmetAbbreviationForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Clicking elsewhere closes the box as Cancel.
  if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() &&
      QApplication::activeWindow() != nullptr && QApplication::activeWindow() != FHint)
    reject();
}

// The history is written in list order, newest first, which the constructor relies on when it
// trims from the end.
void TEmmetAbbreviationForm::Save() {
  FSettings.WriteString(u"Customize", u"EmmetAbbrHistory", JoinItems(History()));
  FSettings.WriteString(u"Customize", u"AbbrevFavorites", JoinItems(Favorites()));
}

// The timer is stopped so that no preview pops up after closing. A failed save is swallowed so
// that the dialog still closes.
void TEmmetAbbreviationForm::done(int result) {
  FTimer->stop();
  FHint->hide();
  try {
    Save();
  } catch (...) {
    // The settings are written again at the next close and when the program ends.
  }
  QDialog::done(result);
}

}  // namespace wexo::app
