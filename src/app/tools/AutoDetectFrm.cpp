/** @file AutoDetectFrm.cpp
 *  The encoding choice (see AutoDetectFrm.h). */
#include "app/tools/AutoDetectFrm.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/settings/LanguageFiles.h"
#include "platform/Codec.h"
#include "text/codepages/unitCharsetMap.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo::app {

namespace {

// Shows detection candidates in a list and turns the picked name into a code page.
// ChooseDetectedCodePage drives it: it sets the file name, fills the rows, runs the dialog and
// reads FEncodingName afterwards. That field follows the current row through a signal, so it is
// filled as soon as showing the dialog selects the first row. The constant goes to the name lookup
// as its second argument.
constexpr int kUnknownCodePage = 20127;

}  // namespace

TAutoDetectForm::TAutoDetectForm(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("AutoDetectForm"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setWindowTitle(QStringLiteral("Auto detect"));
  auto* layout = new QVBoxLayout(this);
  TntLabel1 = new QLabel(this);
  TntLabel1->setObjectName(QStringLiteral("TntLabel1"));
  TntListView1 = new QTreeWidget(this);
  TntListView1->setObjectName(QStringLiteral("TntListView1"));
  TntListView1->setRootIsDecorated(false);
  TntListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  TntListView1->setColumnCount(3);
  TntListView1->setColumnWidth(0, 200);
  TntListView1->setColumnWidth(1, 100);
  TntListView1->setColumnWidth(2, 100);
  auto* buttons = new QHBoxLayout;
  btnOk = new QPushButton(this);
  btnOk->setObjectName(QStringLiteral("btnOk"));
  btnOk->setDefault(true);
  btnCancel = new QPushButton(this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  layout->addWidget(TntLabel1);
  layout->addWidget(TntListView1, 1);
  layout->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(TntListView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // A null item means that no row is current; the last name is then kept.
    if (item != nullptr) FEncodingName = item->text(0);
  });
  // Goes through the OK button, so a double click and OK share one path.
  connect(TntListView1, &QTreeWidget::itemDoubleClicked, this, [this] { btnOk->click(); });
  resize(464, 286);
}

// Cuts at the first bar, then at the first hash after it: "utf-8|abc#90" fills the cells "utf-8",
// "abc" and "90". A hash before the bar stays in the name. Rows are appended in the given order,
// and earlier rows are not cleared.
void TAutoDetectForm::FillList(const QStringList& ls) {
  for (const QString& line : ls) {
    QStringList cells;
    const qsizetype bar = line.indexOf(QLatin1Char('|'));
    if (bar < 0) {
      cells << line;
    } else {
      cells << line.left(bar);
      const QString rest = line.mid(bar + 1);
      const qsizetype hash = rest.indexOf(QLatin1Char('#'));
      if (hash >= 0) cells << rest.left(hash) << rest.mid(hash + 1);
    }
    auto* item = new QTreeWidgetItem(TntListView1, cells);
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
  }
}

void TAutoDetectForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The caption is set on showing because FFileName is assigned after the constructor has run.
  setWindowTitle(LangString(u"Misc", u"120", u"Detect") + QStringLiteral(" - ") + FFileName);
  TntLabel1->setText(LangString(u"Misc", u"116", u"Please select encoding."));
  TntListView1->setHeaderLabels({LangString(u"Misc", u"117", u"Encoding"), LangString(u"Misc", u"118", u"Appearance"),
                                 LangString(u"Misc", u"119", u"Confidence")});
  // Selecting the first row fires currentItemChanged, which stores its name; pressing OK at once
  // therefore takes the first candidate.
  if (TntListView1->topLevelItemCount() > 0) TntListView1->setCurrentItem(TntListView1->topLevelItem(0));
  btnOk->setText(LangString(u"Buttons", u"100", u"OK"));
  btnCancel->setText(LangString(u"Buttons", u"101", u"Cancel"));
  TntListView1->setFocus();
}

QStringList CandidateLines(const TElWideStrings& candidates) {
  QStringList lines;
  for (int i = 0; i < candidates.Count(); ++i) lines << QString::fromStdU16String(candidates.Get(i));
  return lines;
}

std::optional<int> ChooseDetectedCodePage(QWidget* owner, const QString& fileName, const QStringList& candidates) {
  // A set handler replaces the dialog entirely, and its answer is returned without the checks
  // below.
  if (ChooseDetectedCodePageHandler) return ChooseDetectedCodePageHandler(fileName, candidates);
  TAutoDetectForm form(owner);
  form.FFileName = QFileInfo(fileName).fileName();
  form.FillList(candidates);
  // The name is still empty when there were no candidates to select, so OK on an empty list counts
  // as no choice.
  if (form.exec() != QDialog::Accepted || form.FEncodingName.isEmpty()) return std::nullopt;
  const int codePage = unitCharsetMap::CharsetNameToCodePage(form.FEncodingName.toStdU16String(), kUnknownCodePage);
  // Detecting again would only ask again: the detected code page stays.
  if (codePage <= 0 || codePage == platform::kCodePageAutoDetect) return std::nullopt;
  return codePage;
}

}  // namespace wexo::app
