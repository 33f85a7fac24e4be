/** @file WordCountForm.cpp
 *  The word-count dialog (see WordCountForm.h). */
#include "app/tools/WordCountForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/tools/MemoWordCount.h"
#include "memo/control/QXMemo.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

// Counts the words, characters and lines of the active memo and shows the figures, with a
// word-frequency list on request. Showing the dialog starts a one-shot timer whose timeout runs
// CountWithFeedback: DoWordCount fills AWC, then DoShowResult writes it into ListView2. The List
// button takes the same path but also collects WordList, which FillFrequencyList hands to the
// model for sorting. Figures and captions are matched by row position alone. CopyText reads back
// what the widgets and the model hold, so it copies the list in its current sort order.
constexpr int kPadding = 20;

// Text of 20 or more characters comes back whole, never cut, so a long word pushes the later
// columns of its row to the right. "Words" gets 15 blanks.
QString padded(const QString& text) {
  return text.size() >= kPadding ? text : text + QString(kPadding - text.size(), QLatin1Char(' '));
}

struct TStatisticRow {
  std::u16string_view Key;
  std::u16string_view Default;
};
// The order is a contract with DoShowResult, which fills the rows by index 0 to 6. A new row needs
// a value at the same place in both of its arrays and a higher loop bound.
constexpr TStatisticRow kStatisticRows[] = {
    {u"157", u"Words"}, {u"158", u"Characters"}, {u"159", u"Spaces"},      {u"160", u"Tabs"},
    {u"161", u"Lines"}, {u"162", u"Blank lines"}, {u"163", u"Longest line"},
};

}  // namespace

// Rounds to two decimals first and strips afterwards: 33.333 gives "33.33", 12.5 gives "12.50" and
// then "12.5".
QString FormatFrequency(double percent) {
  const QLocale locale;
  QString text = locale.toString(percent, 'f', 2);
  const QString point = locale.decimalPoint();
  // Zeros may go only when a separator stops the loop: "100.00" shrinks to "100." and no further,
  // while a bare "100" would end as "1".
  if (text.contains(point)) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    // The separator is a string of the locale, so its own length is removed rather than one
    // character.
    if (text.endsWith(point)) text.chop(point.size());
  }
  return text;
}

// ---- The frequency list -------------------------------------------------------------------------

void TWordFrequencyModel::Fill(std::vector<TFreq> words, int nWords) {
  // Rows and total change inside one reset, so that a view never computes shares of the new rows
  // against the old total.
  beginResetModel();
  FRows = std::move(words);
  FWords = nWords;
  endResetModel();
}

void TWordFrequencyModel::Sort(TWordSortType order) {
  // Stable, so that rows of equal rank keep the order they had.
  const auto byCountDown = [](const TFreq& a, const TFreq& b) { return a.nr > b.nr; };
  beginResetModel();
  switch (order) {
    // Words compare by UTF-16 code unit, not by the locale's rules, so "Zebra" sorts before
    // "apple".
    case wsTextAsc: std::stable_sort(FRows.begin(), FRows.end(), [](const TFreq& a, const TFreq& b) { return a.Word < b.Word; }); break;
    case wsTextDesc: std::stable_sort(FRows.begin(), FRows.end(), [](const TFreq& a, const TFreq& b) { return b.Word < a.Word; }); break;
    case wsFreqAsc: std::stable_sort(FRows.begin(), FRows.end(), [](const TFreq& a, const TFreq& b) { return a.nr < b.nr; }); break;
    // No order means most frequent first. Ties stay as they were: with a 3, b 5, c 3 in
    // alphabetical order the result is b, a, c.
    case wsFreqDesc:
    case wsNone: std::stable_sort(FRows.begin(), FRows.end(), byCountDown); break;
  }
  endResetModel();
}

QString TWordFrequencyModel::FrequencyText(int row) const {
  // The cast comes before the division, which would otherwise be done in integers: 1 of 3 words
  // gives 33.33. A total of zero, as after Clear, gives 0 instead of a division by zero.
  const double share = FWords > 0 ? static_cast<double>(Entry(row).nr) / FWords * 100.0 : 0.0;
  return FormatFrequency(share);
}

int TWordFrequencyModel::rowCount(const QModelIndex& parent) const {
  // The list is flat. A tree view also asks for the children of each row, and a valid parent must
  // answer zero.
  return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TWordFrequencyModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant TWordFrequencyModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  if (role == Qt::TextAlignmentRole && index.column() > 0) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case 0: return QString::fromStdU16String(Entry(index.row()).Word);
    case 1: return FrequencyText(index.row());
    default: return QString::number(Entry(index.row()).nr);
  }
}

QVariant TWordFrequencyModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // CopyText takes its captions from here too, so a change shows in the copied text as well as in
  // the view.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case 0: return LangString(u"Misc", u"245", u"Word");
    case 1: return LangString(u"Misc", u"246", u"Frequency");
    default: return LangString(u"Misc", u"164", u"Total");
  }
}

// ---- The dialog ---------------------------------------------------------------------------------

TWordCountForm::TWordCountForm(QWidget* owner, std::function<TQXMemo*()> activeMemo)
    : QDialog(owner), FActiveMemo(std::move(activeMemo)) {
  setObjectName(QStringLiteral("WordCountForm"));
  setWindowTitle(LangString(u"Misc", u"156", u"Word Count"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);

  ListView2 = new QTreeWidget(this);
  ListView2->setObjectName(QStringLiteral("ListView2"));
  ListView2->setRootIsDecorated(false);
  ListView2->setColumnCount(3);
  ListView2->setHeaderLabels({LangString(u"Misc", u"247", u"Statistics"), LangString(u"Misc", u"164", u"Total"),
                              LangString(u"Misc", u"165", u"Selection")});
  // These rows must stay in table order, because the figures are written by index.
  ListView2->header()->setSectionsClickable(false);
  ListView2->setColumnWidth(0, 140);
  ListView2->setColumnWidth(1, 100);
  ListView2->setColumnWidth(2, 100);
  for (const TStatisticRow& row : kStatisticRows) {
    // Passing the tree as parent appends the item, so its top-level index equals its place in the
    // table. The two figure columns stay blank until the first count.
    auto* item = new QTreeWidgetItem(ListView2, {LangString(u"Misc", row.Key, row.Default), QString(), QString()});
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  }
  layout->addWidget(ListView2);

  FrequencyModel = new TWordFrequencyModel(this);
  EasyListview1 = new QTreeView(this);
  EasyListview1->setObjectName(QStringLiteral("EasyListview1"));
  EasyListview1->setRootIsDecorated(false);
  EasyListview1->setUniformRowHeights(true);
  // The model has to be set before the widths below: without it the header has no sections, and
  // resizing them would do nothing.
  EasyListview1->setModel(FrequencyModel);
  EasyListview1->header()->setSectionsClickable(true);
  EasyListview1->setColumnWidth(0, 140);
  EasyListview1->setColumnWidth(1, 100);
  EasyListview1->setColumnWidth(2, 100);
  connect(EasyListview1->header(), &QHeaderView::sectionClicked, this, [this](int column) { ListColumnClick(column); });
  layout->addWidget(EasyListview1, 1);

  auto* strip = new QHBoxLayout;
  btnAddWords = new QPushButton(LangString(u"Misc", u"342", u"List"), this);
  btnAddWords->setObjectName(QStringLiteral("btnAddWords"));
  // Push buttons in a dialog are auto-default and would take Enter once focused. With that off
  // here and on Copy, Enter stays with Close.
  btnAddWords->setAutoDefault(false);
  cbCase = new QCheckBox(LangString(u"Hints", u"291", u"Case"), this);
  cbCase->setObjectName(QStringLiteral("cbCase"));
  cbCase->setChecked(SettingsIni != nullptr && SettingsIni->ReadBool(u"EditorMisc", u"WordCountCase", false));
  btnCopy = new QPushButton(LangString(u"CharView", u"007", u"Copy to Clipboard"), this);
  btnCopy->setObjectName(QStringLiteral("btnCopy"));
  btnCopy->setAutoDefault(false);
  TntBitBtn1 = new QPushButton(LangString(u"Buttons", u"108", u"Close"), this);
  TntBitBtn1->setObjectName(QStringLiteral("TntBitBtn1"));
  TntBitBtn1->setDefault(true);
  strip->addWidget(btnAddWords);
  strip->addWidget(cbCase);
  strip->addStretch(1);
  strip->addWidget(btnCopy);
  strip->addWidget(TntBitBtn1);
  layout->addLayout(strip);

  connect(btnAddWords, &QPushButton::clicked, this, [this] { btnAddWordsClick(); });
  // Reacts to clicked, not toggled, so that setting the box from code neither saves the setting
  // nor drops the list.
  connect(cbCase, &QCheckBox::clicked, this, [this] { cbCaseClick(); });
  connect(btnCopy, &QPushButton::clicked, this, [this] { btnCopyClick(); });
  connect(TntBitBtn1, &QPushButton::clicked, this, &QDialog::accept);

  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  Timer1->setInterval(300);
  connect(Timer1, &QTimer::timeout, this, [this] { CountWithFeedback(false); });
  resize(481, 477);
}

TWordCountForm::~TWordCountForm() = default;

void TWordCountForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The count waits 300 ms so that the dialog can paint first. Each further show starts the timer
  // again and so counts afresh.
  Timer1->start();
}

void TWordCountForm::DoWordCount(bool bAddWords) {
  WordList.clear();
  // The memo is asked for at every count and not kept, so the figures follow whichever editor is
  // active now. Without one, AWC keeps its last values, though WordList is already empty.
  TQXMemo* memo = FActiveMemo ? FActiveMemo() : nullptr;
  if (memo == nullptr) return;
  acnWordCount(*memo, AWC, bAddWords ? &WordList : nullptr, cbCase->isChecked());
}

void TWordCountForm::DoShowResult() {
  // A new count makes the old frequency list stale. This also means that the list may only be
  // filled after this method has run.
  FrequencyModel->Clear();
  const int totals[] = {AWC.nWords, AWC.nCharacters, AWC.nSpaces, AWC.nTabs, AWC.nLines, AWC.nBlank, AWC.nLongest};
  const int selected[] = {AWC.nsWords, AWC.nsCharacters, AWC.nsSpaces, AWC.nsTabs, AWC.nsLines, AWC.nsBlank, AWC.nsLongest};
  for (int i = 0; i < 7; ++i) {
    QTreeWidgetItem* item = ListView2->topLevelItem(i);
    item->setText(1, QString::number(totals[i]));
    item->setText(2, QString::number(selected[i]));
  }
}

void TWordCountForm::CountWithFeedback(bool bAddWords) {
  // List may be pressed before the 300 ms are over. The pending timeout would then count again
  // without words and wipe the list just filled.
  Timer1->stop();
  setWindowTitle(LangString(u"Messages", u"008", u"Working..."));
  // Override cursors form a stack, so this call needs exactly one restore. The catch below lets
  // control reach it after a failed count.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    DoWordCount(bAddWords);
    DoShowResult();
  } catch (const std::exception& error) {
    // A count that ran out of memory shows what it had; the dialog stays usable.
    ShowErrorMessage(QString::fromLocal8Bit(error.what()));
  }
  QApplication::restoreOverrideCursor();
  setWindowTitle(LangString(u"Misc", u"156", u"Word Count"));
}

void TWordCountForm::FillFrequencyList() {
  // Fill takes its vector by value: the model sorts a copy, and WordList keeps the order in which
  // the count delivered it.
  FrequencyModel->Fill(WordList, AWC.nWords);
  FWordSort = wsFreqDesc;
  FrequencyModel->Sort(FWordSort);
}

void TWordCountForm::btnAddWordsClick() {
  // The count must come first, since it collects WordList, sets the total and clears the model.
  CountWithFeedback(true);
  FillFrequencyList();
  // Pressing again is pointless until the case option changes; cbCaseClick enables the button
  // again.
  btnAddWords->setEnabled(false);
}

void TWordCountForm::ListColumnClick(int column) {
  if (column == 0) FWordSort = FWordSort == wsTextAsc ? wsTextDesc : wsTextAsc;
  else FWordSort = FWordSort == wsFreqAsc ? wsFreqDesc : wsFreqAsc;
  FrequencyModel->Sort(FWordSort);
}

void TWordCountForm::cbCaseClick() {
  if (!isVisible()) return;
  if (SettingsIni != nullptr) static_cast<void>(SettingsIni->WriteBool(u"EditorMisc", u"WordCountCase", cbCase->isChecked()));
  // Words counted under the other case rule no longer apply, so the list is dropped and has to be
  // requested again. The figures above it stay untouched.
  btnAddWords->setEnabled(true);
  FrequencyModel->Clear();
  WordList.clear();
}

QString TWordCountForm::CopyText() const {
  // Plain line breaks: the clipboard's text form on this desktop.
  const QString eol = QStringLiteral("\n");
  QString text;
  const QTreeWidgetItem* header = ListView2->headerItem();
  text += padded(header->text(0)) + padded(header->text(1)) + header->text(2) + QLatin1Char(':') + eol;
  for (int i = 0; i < ListView2->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = ListView2->topLevelItem(i);
    text += padded(item->text(0)) + padded(item->text(1)) + item->text(2) + eol;
  }
  // The last figure row already ended its line, so these two breaks give two blank lines. The
  // list's caption row follows even when the list is empty.
  text += eol + eol;
  const auto caption = [this](int section) { return FrequencyModel->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString(); };
  text += padded(caption(0)) + padded(caption(1)) + caption(2) + QLatin1Char(':') + eol;
  for (int row = 0; row < FrequencyModel->rowCount(); ++row) {
    text += padded(QString::fromStdU16String(FrequencyModel->Entry(row).Word)) + padded(FrequencyModel->FrequencyText(row)) +
            QString::number(FrequencyModel->Entry(row).nr) + eol;
  }
  return text;
}

void TWordCountForm::btnCopyClick() {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(CopyText());
}

}  // namespace wexo::app
