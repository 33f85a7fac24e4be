/** @file SortForm.cpp
 *  The sort dialog, its enabling rules and options, and the column picker. */
#include "app/tools/SortForm.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <utility>

#include "app/settings/LanguageFiles.h"
#include "app/tools/DialogInput.h"
#include "memo/control/QXMemo.h"

namespace wexo::app {

namespace {

// Collects the settings of up to four sort keys and hands them to the active editor. For a key's
// columns, SortSampleLine picks a line, SampleColumns splits it, and TGetColumnsForm lets the user
// tick one of the parts, whose start and end return to the key's boxes. The keys form a chain: a
// later key counts only when those before it do. Options() takes a snapshot of the controls, and
// btnSortClick checks it before sorting. The editor is asked for at each use, since the dialog
// stays open while editors change.
bool IsColumnSeparator(char16_t c) noexcept {
  return c == u'\t' || c == u' ' || c == u',' || c == u':' || c == u';' || c == u'|' || c == u'\u00A0';
}

QString FromU16(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

/** The sample line under a character ruler: a tick in every cell, a longer one with the cell
 *  number below at every tenth. */
class TRulerPanel final : public QWidget {
public:
  // FText is used below because `text` has been moved from. The size is measured once; three text
  // heights leave room for the ruler's numbers and the sample.
  TRulerPanel(QWidget* parent, QString text) : QWidget(parent), FText(std::move(text)) {
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(8);
    setFont(font);
    const QFontMetrics metrics(font);
    setMinimumSize(metrics.horizontalAdvance(FText) + 40, metrics.height() * 3 + 8);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    const int w = std::max(1, metrics.horizontalAdvance(QLatin1Char('W')));
    const int cells = static_cast<int>(FText.size()) + 1;
    for (int cell = 1; cell <= cells; ++cell) {
      // Ticks stand in the middle of their cell: with w = 8, cell 10 starts at 73 and its tick is
      // at 77.
      const int x = 1 + (cell - 1) * w + w / 2;
      const bool tenth = cell % 10 == 0;
      painter.drawLine(x, 0, x, tenth ? 6 : 3);
      // Starting one cell to the left centres a two-digit number under its tick.
      if (tenth) painter.drawText(x - w, 6 + metrics.ascent(), QString::number(cell));
    }
    // The sample starts at 1, where cell 1 starts, so each character of the fixed-width font
    // stands under its own tick.
    painter.drawText(1, 8 + metrics.height() + metrics.ascent(), FText);
  }

private:
  QString FText;
};

}  // namespace

// Each pass takes the text from p up to a separator at s, then moves p past the run of separators.
// "ab", two spaces and "cd" give column 1 from 1 to 4 with the text "ab" and column 2 from 5 to 6
// with "cd". An empty line gives no columns.
std::vector<TSampleColumn> SampleColumns(std::u16string_view line) {
  std::vector<TSampleColumn> columns;
  const int length = static_cast<int>(line.size());
  auto at = [&line](int p) { return line[static_cast<std::size_t>(p - 1)]; };  // 1-based
  int p = 1;
  int n = 1;
  while (p <= length) {
    // Positions count from 1, which leaves 0 free to mean that no separator lies ahead.
    int s = 0;
    // A double space anywhere ahead wins over a nearer tab: "a", tab, "b", two spaces, "c" gives a
    // first column holding "a", the tab and "b".
    const std::size_t doubleSpace = line.find(u"  ", static_cast<std::size_t>(p - 1));
    if (doubleSpace != std::u16string_view::npos) {
      s = static_cast<int>(doubleSpace) + 1;
    } else {
      const std::size_t tab = line.find(u'\t', static_cast<std::size_t>(p - 1));
      if (tab != std::u16string_view::npos) {
        s = static_cast<int>(tab) + 1;
        if (s == p && p == length) break;  // a tab that ends the line is no column
      }
    }
    TSampleColumn column;
    column.Number = n;
    column.Start = p;
    if (s == 0) {
      column.Text = std::u16string(line.substr(static_cast<std::size_t>(p - 1)));
    } else {
      // The text stops before the separator, while End below also covers the gap. The skip that
      // follows halts at the last character, so s stays within the line.
      column.Text = std::u16string(line.substr(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(s - p)));
      while (s < length && IsColumnSeparator(at(s))) ++s;
    }
    // The column reaches to just before the next one, less one closing ",", ":", ";" or "|". With
    // a tab and ";" between "a" and "b", s is 4, end starts at 3 and becomes 2.
    int end = s - 1;
    if (end >= 1 && end <= length) {
      const char16_t c = at(end);
      if (c == u',' || c == u':' || c == u';' || c == u'|') --end;
    }
    // Without a separator s - 1 is -1, and the last column runs to the end of the line.
    if (end <= 0) end = length;
    column.End = end;
    columns.push_back(std::move(column));
    // Ends after the last column, and also when s has not moved on, which would otherwise loop for
    // ever.
    if (s == 0 || s <= p) break;
    p = s;
    ++n;
  }
  return columns;
}

std::u16string SortSampleLine(const TQXMemo& memo) {
  const TQXMemoStrings& store = memo.Lines();
  // The selection's ends can come in either order, so the upper row is taken; a negative one means
  // that the caret's row is used.
  int row = std::min(memo.SelStartY(), memo.SelEndY());
  if (row < 0) row = memo.CurY();
  for (int r = std::max(row, 0); r < store.Count(); ++r) {
    // Empty rows are passed over because they show no columns. The row is copied, so the picker
    // does not depend on the store; if no row has text the result is empty.
    if (store.GetLineLength(r) > 0) return std::u16string(store.GetLineView(r));
  }
  return {};
}

// ---- The column picker ------------------------------------------------------------------------

TGetColumnsForm::TGetColumnsForm(QWidget* parent, std::u16string sample, QString startX, QString endX)
    : QDialog(parent), FStartX(std::move(startX)), FEndX(std::move(endX)), FSample(std::move(sample)) {
  setWindowTitle(LangString(u"Misc", u"445", u"Get columns"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  FListView1 = new QTreeWidget(this);
  FListView1->setRootIsDecorated(false);
  FListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  FListView1->setHeaderLabels({LangString(u"Misc", u"129", u"Column"), LangString(u"Misc", u"139", u"Start at"),
                               LangString(u"Misc", u"140", u"End at"), LangString(u"Misc", u"339", u"Column text")});
  FListView1->header()->setStretchLastSection(true);
  layout->addWidget(FListView1);
  auto* scroll = new QScrollArea(this);
  scroll->setWidget(new TRulerPanel(scroll, FromU16(FSample)));
  // The ruler keeps its full width, and a long sample scrolls instead of being squeezed.
  scroll->setWidgetResizable(false);
  scroll->setFixedHeight(scroll->widget()->minimumHeight() + 24);
  layout->addWidget(scroll);
  auto* buttons = new QDialogButtonBox(this);
  FOk = buttons->addButton(LangString(u"Buttons", u"100", u"Ok"), QDialogButtonBox::AcceptRole);
  buttons->addButton(LangString(u"Buttons", u"101", u"Cancel"), QDialogButtonBox::RejectRole);
  FOk->setDefault(true);
  // OK stays off until ListView1ItemChecked sees a ticked row.
  FOk->setEnabled(false);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  // itemChanged fires for a change in any column, but only column 0 carries the check box.
  connect(FListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (column == 0) ListView1ItemChecked(item);
  });
  FillColumns();
}

void TGetColumnsForm::FillColumns() {
  // Creating and ticking items raises itemChanged; the flag makes the handler ignore those
  // signals.
  FFilling = true;
  FListView1->clear();
  for (const TSampleColumn& c : SampleColumns(FSample)) {
    auto* item = new QTreeWidgetItem(FListView1, {QString::number(c.Number), QString::number(c.Start),
                                                  QString::number(c.End), FromU16(c.Text)});
    // The comparison is by text and needs both ends: "5" and "6" tick the row from 5 to 6, but
    // "05" matches nothing.
    const bool preset = QString::number(c.Start) == FStartX && QString::number(c.End) == FEndX;
    item->setCheckState(0, preset ? Qt::Checked : Qt::Unchecked);
  }
  FFilling = false;
}

// Makes the check boxes act like radio buttons: ticking one row clears the others, and clearing
// the ticked row turns OK off.
void TGetColumnsForm::ListView1ItemChecked(QTreeWidgetItem* Item) {
  if (FFilling || Item == nullptr) return;
  // Clearing the other rows raises itemChanged again; without the flag each of them would run this
  // handler in turn.
  FFilling = true;
  for (int i = 0; i < FListView1->topLevelItemCount(); ++i) {
    QTreeWidgetItem* other = FListView1->topLevelItem(i);
    if (other != Item) other->setCheckState(0, Qt::Unchecked);
  }
  FFilling = false;
  const bool ticked = Item->checkState(0) == Qt::Checked;
  FOk->setEnabled(ticked);
  // The texts of columns 1 and 2 are the start and end, which RunPicker reads after OK.
  if (ticked) {
    FStartX = Item->text(1);
    FEndX = Item->text(2);
  }
}

// ---- The sort dialog --------------------------------------------------------------------------

TSortForm::TSortForm(QWidget* parent, std::function<TQXMemo*()> activeMemo)
    : QDialog(parent), FActiveMemo(std::move(activeMemo)) {
  setModal(false);
  setWindowTitle(LangString(u"Misc", u"134", u"Sort"));
  auto* layout = new QVBoxLayout(this);
  auto* keys = new QGridLayout;
  const char16_t* enableKeys[] = {u"145", u"146", u"147", u"148"};
  const char16_t* enableDefaults[] = {u"Enable key 1", u"Enable key 2", u"Enable key 3", u"Enable key 4"};
  for (int k = 0; k < 4; ++k) {
    TKeyControls& c = FKeys[static_cast<std::size_t>(k)];
    c.Box = new QGroupBox(LangString(u"Misc", enableKeys[k], enableDefaults[k]), this);
    c.Box->setCheckable(true);
    auto* grid = new QGridLayout(c.Box);
    c.ColumnStart = new QLineEdit(c.Box);
    c.ColumnStart->setToolTip(LangString(u"Misc", u"139", u"Start column"));
    c.ColumnEnd = new QLineEdit(c.Box);
    c.ColumnEnd->setToolTip(LangString(u"Misc", u"140", u"End column"));
    c.GetColumn = new QPushButton(QStringLiteral("..."), c.Box);
    grid->addWidget(c.ColumnStart, 0, 0);
    grid->addWidget(c.ColumnEnd, 0, 1);
    grid->addWidget(c.GetColumn, 0, 2);
    // Radio buttons exclude each other within one parent, so each key needs its own box to keep
    // its order independent.
    c.Order = new QGroupBox(LangString(u"Misc", u"135", u"Sort Order"), c.Box);
    auto* order = new QVBoxLayout(c.Order);
    c.Ascending = new QRadioButton(LangString(u"Misc", u"136", u"Ascending"), c.Order);
    c.Descending = new QRadioButton(LangString(u"Misc", u"137", u"Descending"), c.Order);
    c.Ascending->setChecked(true);
    order->addWidget(c.Ascending);
    order->addWidget(c.Descending);
    grid->addWidget(c.Order, 1, 0, 4, 1);
    c.IgnoreCase = new QCheckBox(LangString(u"Misc", u"141", u"Ignore Case"), c.Box);
    c.Numeric = new QCheckBox(LangString(u"Misc", u"142", u"Numeric Sort"), c.Box);
    c.RemoveKeyDuplicates = new QCheckBox(LangString(u"Misc", u"144", u"Remove Key Duplicates"), c.Box);
    c.OnlyKeepKeyDuplicates = new QCheckBox(LangString(u"Misc", u"149", u"Only keep Key Duplicates"), c.Box);
    grid->addWidget(c.IgnoreCase, 1, 1, 1, 2);
    grid->addWidget(c.Numeric, 2, 1, 1, 2);
    grid->addWidget(c.RemoveKeyDuplicates, 3, 1, 1, 2);
    grid->addWidget(c.OnlyKeepKeyDuplicates, 4, 1, 1, 2);
    // Two keys to a row: k = 2 goes to row 1, column 0.
    keys->addWidget(c.Box, k / 2, k % 2);
    // Must come before the connection below. A checkable box starts ticked, so clearing it emits
    // toggled, and KeyTicked would reach for the next key's box, which does not exist yet.
    c.Box->setChecked(k == 0);
    connect(c.Box, &QGroupBox::toggled, this, [this, k](bool on) { KeyTicked(k, on); });
    connect(c.RemoveKeyDuplicates, &QCheckBox::toggled, this, [this, k] { RemoveKeyDuplicatesChanged(k); });
    connect(c.OnlyKeepKeyDuplicates, &QCheckBox::toggled, this, [this, k] { OnlyKeepKeyDuplicatesChanged(k); });
    connect(c.GetColumn, &QPushButton::clicked, this, [this, k] { GetColumnsForKey(k); });
  }
  // A checkable box disables its children while it is clear; keys 3 and 4 start disabled.
  FKeys[2].Box->setEnabled(false);
  FKeys[3].Box->setEnabled(false);
  layout->addLayout(keys);
  FRemoveDuplicates = new QCheckBox(LangString(u"Misc", u"143", u"Remove duplicates"), this);
  layout->addWidget(FRemoveDuplicates);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  FSort = new QPushButton(LangString(u"Buttons", u"127", u"Sort"), this);
  FCancel = new QPushButton(LangString(u"Buttons", u"101", u"Cancel"), this);
  FHelp = new QPushButton(LangString(u"Buttons", u"102", u"Help"), this);
  FSort->setDefault(true);
  buttons->addWidget(FSort);
  buttons->addWidget(FCancel);
  buttons->addWidget(FHelp);
  layout->addLayout(buttons);
  connect(FSort, &QPushButton::clicked, this, [this] { btnSortClick(); });
  // Hiding keeps the controls as they are for the next showing.
  connect(FCancel, &QPushButton::clicked, this, &QDialog::hide);
  // OnHelp is tested at each click, so the owner can set it after construction.
  connect(FHelp, &QPushButton::clicked, this, [this] {
    if (OnHelp) OnHelp();
  });
  // While this is empty, RunPicker shows the built-in picker.
  GetColumns = nullptr;
}

void TSortForm::KeyTicked(int k, bool on) {
  // Every later key is cleared; the next box can be ticked exactly when this one is.
  if (k + 1 < 4) {
    TKeyControls& next = FKeys[static_cast<std::size_t>(k + 1)];
    // Clearing the next box emits its own toggled signal, which brings KeyTicked back for the key
    // after it. With keys 1 to 3 ticked, clearing key 1 clears key 2, and that clears key 3.
    if (!on && next.Box->isChecked()) next.Box->setChecked(false);
    // A key that removes its duplicates keeps the next box disabled even while it is ticked
    // itself.
    next.Box->setEnabled(on && !FKeys[static_cast<std::size_t>(k)].RemoveKeyDuplicates->isChecked());
  }
}

void TSortForm::RemoveKeyDuplicatesChanged(int k) {
  const bool removing = FKeys[static_cast<std::size_t>(k)].RemoveKeyDuplicates->isChecked();
  // A key whose duplicates go has no groups for the keys after it to refine.
  for (int next = k + 1; next < 4; ++next) {
    // Each later box also needs the key just before it ticked: with keys 1 and 2 ticked, ending
    // the removal on key 1 enables keys 2 and 3 but not 4. A disabled box keeps its tick, which is
    // why Options() tests both states.
    FKeys[static_cast<std::size_t>(next)].Box->setEnabled(FKeys[static_cast<std::size_t>(next - 1)].Box->isChecked() &&
                                                          !removing);
  }
  // The two duplicate settings exclude each other. This runs the other handler, which finds its
  // box clear and does nothing, so the signals do not circle.
  if (removing) FKeys[static_cast<std::size_t>(k)].OnlyKeepKeyDuplicates->setChecked(false);
}

void TSortForm::OnlyKeepKeyDuplicatesChanged(int k) {
  if (FKeys[static_cast<std::size_t>(k)].OnlyKeepKeyDuplicates->isChecked()) {
    // Clearing this box runs RemoveKeyDuplicatesChanged, which can enable the later keys again.
    FKeys[static_cast<std::size_t>(k)].RemoveKeyDuplicates->setChecked(false);
  }
}

TAdvancedSortOptions TSortForm::Options() const {
  TAdvancedSortOptions o;
  auto key = [this](int k) -> const TKeyControls& { return FKeys[static_cast<std::size_t>(k)]; };
  // Only a key that is ticked and can be reached takes part.
  auto used = [&](int k) { return key(k).Box->isChecked() && key(k).Box->isEnabled(); };
  auto text = [](const QLineEdit* e) { return e->text().toStdU16String(); };
  o.bUseKeyA = used(0);
  o.bUseKeyB = used(1);
  o.bUseKeyC = used(2);
  o.bUseKeyD = used(3);
  o.sColumnStartA = text(key(0).ColumnStart);
  o.sColumnEndA = text(key(0).ColumnEnd);
  // Key 1 alone has defaults: an empty box or one starting with "-", such as "-5", becomes 1 for
  // the start and 8192 for the end. The other keys' texts go out as typed.
  if (o.sColumnStartA.empty() || o.sColumnStartA.front() == u'-') o.sColumnStartA = u"1";
  if (o.sColumnEndA.empty() || o.sColumnEndA.front() == u'-') o.sColumnEndA = u"8192";
  o.sColumnStartB = text(key(1).ColumnStart);
  o.sColumnEndB = text(key(1).ColumnEnd);
  o.sColumnStartC = text(key(2).ColumnStart);
  o.sColumnEndC = text(key(2).ColumnEnd);
  o.sColumnStartD = text(key(3).ColumnStart);
  o.sColumnEndD = text(key(3).ColumnEnd);
  // These settings are copied for unused keys too; the bUseKey flags tell which keys count.
  o.bAscendingA = key(0).Ascending->isChecked();
  o.bAscendingB = key(1).Ascending->isChecked();
  o.bAscendingC = key(2).Ascending->isChecked();
  o.bAscendingD = key(3).Ascending->isChecked();
  o.bNumericA = key(0).Numeric->isChecked();
  o.bNumericB = key(1).Numeric->isChecked();
  o.bNumericC = key(2).Numeric->isChecked();
  o.bNumericD = key(3).Numeric->isChecked();
  o.bIgnoreCaseA = key(0).IgnoreCase->isChecked();
  o.bIgnoreCaseB = key(1).IgnoreCase->isChecked();
  o.bIgnoreCaseC = key(2).IgnoreCase->isChecked();
  o.bIgnoreCaseD = key(3).IgnoreCase->isChecked();
  o.bRemoveKeyDuplicatesA = key(0).RemoveKeyDuplicates->isChecked();
  o.bRemoveKeyDuplicatesB = key(1).RemoveKeyDuplicates->isChecked();
  o.bRemoveKeyDuplicatesC = key(2).RemoveKeyDuplicates->isChecked();
  o.bRemoveKeyDuplicatesD = key(3).RemoveKeyDuplicates->isChecked();
  o.bOnlyKeepKeyDuplicatesA = key(0).OnlyKeepKeyDuplicates->isChecked();
  o.bOnlyKeepKeyDuplicatesB = key(1).OnlyKeepKeyDuplicates->isChecked();
  o.bOnlyKeepKeyDuplicatesC = key(2).OnlyKeepKeyDuplicates->isChecked();
  o.bOnlyKeepKeyDuplicatesD = key(3).OnlyKeepKeyDuplicates->isChecked();
  o.bRemoveDuplicates = FRemoveDuplicates->isChecked();
  return o;
}

void TSortForm::btnSortClick() {
  TQXMemo* memo = FActiveMemo ? FActiveMemo() : nullptr;
  if (memo == nullptr) return;
  // The same snapshot is checked and then sorted with, so the editor gets exactly the values that
  // passed.
  const TAdvancedSortOptions o = Options();
  // Every key in use needs whole columns from 1 up, the end not before the start (key 1's empty
  // or "-" boxes already stand for the whole line).
  const std::array<bool, 4> used = {o.bUseKeyA, o.bUseKeyA && o.bUseKeyB, o.bUseKeyA && o.bUseKeyB && o.bUseKeyC,
                                    o.bUseKeyA && o.bUseKeyB && o.bUseKeyC && o.bUseKeyD};
  // The pairs point into `o`, which must live as long as they are used.
  const std::array<std::pair<const std::u16string*, const std::u16string*>, 4> columns = {
      std::pair{&o.sColumnStartA, &o.sColumnEndA}, std::pair{&o.sColumnStartB, &o.sColumnEndB},
      std::pair{&o.sColumnStartC, &o.sColumnEndC}, std::pair{&o.sColumnStartD, &o.sColumnEndD}};
  // Each flag includes the ones before it, so stopping at the first unused key misses none.
  for (std::size_t k = 0; k < used.size() && used[k]; ++k) {
    const TKeyControls& c = FKeys[k];
    int start = 0, end = 0;
    // A text that does not parse fails before `start` is compared.
    const bool startOk = ParseSortColumn(*columns[k].first, start) && start >= 1;
    const bool endOk = ParseSortColumn(*columns[k].second, end) && end >= 1;
    if (!startOk || !endOk) {
      // If both boxes are wrong the start is pointed out first. k counts from 0, the message from
      // 1.
      RefuseInput(this, startOk ? c.ColumnEnd : c.ColumnStart,
                  LangString(u"Messages", u"743", u"Key %1: the start and end columns must be whole numbers from 1 up.")
                      .arg(k + 1),
                  OnMessage);
      return;
    }
    // Equal columns pass: 5 to 5 is a key one column wide, while 10 to 5 is refused.
    if (end < start) {
      // arg() fills the lowest-numbered place left, so the calls must run key, start, end,
      // although the text names the end before the start.
      RefuseInput(this, c.ColumnEnd,
                  LangString(u"Messages", u"744", u"Key %1: the end column (%3) is before the start column (%2).")
                      .arg(k + 1)
                      .arg(start)
                      .arg(end),
                  OnMessage);
      return;
    }
  }
  // The dialog is not closed, so another sort can follow with the same settings.
  memo->acnAdvancedSort(o);
}

bool TSortForm::RunPicker(int k, QString& start, QString& end) {
  // A set GetColumns replaces the picker dialog, and its result is passed on unchanged.
  if (GetColumns) return GetColumns(start, end);
  const TQXMemo* memo = FActiveMemo ? FActiveMemo() : nullptr;
  // Without an editor the sample is empty, so the picker lists no columns and its OK stays off.
  TGetColumnsForm picker(this, memo != nullptr ? SortSampleLine(*memo) : std::u16string(), start, end);
  static_cast<void>(k);
  if (picker.exec() != QDialog::Accepted) return false;
  // Reached on OK only; after Cancel both strings keep the caller's values.
  start = picker.FStartX;
  end = picker.FEndX;
  return true;
}

void TSortForm::GetColumnsForKey(int k) {
  TKeyControls& c = FKeys[static_cast<std::size_t>(k)];
  // The picker works on copies, which also serve to tick the matching row; the boxes change only
  // after it succeeds.
  QString start = c.ColumnStart->text();
  QString end = c.ColumnEnd->text();
  if (!RunPicker(k, start, end)) return;
  c.ColumnStart->setText(start);
  c.ColumnEnd->setText(end);
}

}  // namespace wexo::app
