/** @file ReplaceToolForm.cpp
 *  The replace prompt's buttons, texts and position. */
#include "app/search/prompt/ReplaceToolForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>

#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/window/MainForm.h"
#include "text/ini/MemIni.h"

namespace wexo::search {

namespace {

// Shows a row of buttons that drive the main window's search, and remembers where the prompt
// stood. The form holds no search state: each click handler calls the owner, which has the texts
// and does the finding and replacing. The first show sets captions and position; closing stores
// the position, tells the owner and then lets Qt delete the form.
QPushButton* makeButton(QWidget* parent, QHBoxLayout* row, const char* name) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  row->addWidget(button);
  return button;
}

}  // namespace

TReplaceToolForm::TReplaceToolForm(app::TMainForm& owner)
    : QWidget(&owner, Qt::Tool | Qt::WindowStaysOnTopHint), FOwner(owner) {
  setObjectName(QStringLiteral("ReplaceToolForm"));
  // Each close destroys the form, so a pointer to it must not be used afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(6, 6, 6, 6);
  btnFindNext = makeButton(this, row, "btnFindNext");
  btnReplace = makeButton(this, row, "btnReplace");
  btnReplaceAll = makeButton(this, row, "btnReplaceAll");
  btnOnce = makeButton(this, row, "btnOnce");
  btnClose = makeButton(this, row, "btnClose");
  connect(btnFindNext, &QPushButton::clicked, this, [this] { btnFindNextClick(); });
  connect(btnReplace, &QPushButton::clicked, this, [this] { btnReplaceClick(); });
  connect(btnReplaceAll, &QPushButton::clicked, this, [this] { btnReplaceAllClick(); });
  connect(btnOnce, &QPushButton::clicked, this, [this] { btnOnceClick(); });
  // Takes the same way out as the window's own close button, through closeEvent, so the position
  // is stored in both cases.
  connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
  resize(540, 43);
}

TReplaceToolForm::~TReplaceToolForm() = default;

void TReplaceToolForm::btnFindNextClick() { FOwner.FindNextInMemo(false, false, false, false); }

void TReplaceToolForm::btnReplaceClick() {
  // Nothing replaced (read-only, a failed replacement): no step on to the next hit.
  if (FOwner.ReplaceInMemo(true) < 0) return;
  FOwner.FindNextInMemo(false, false, false, false);
}

// The prompt closes whatever the replacement did. Deletion on close is deferred by Qt, so the
// handler can still return normally.
void TReplaceToolForm::btnReplaceAllClick() {
  FOwner.ReplaceAll(true, FOwner.FFindText, FOwner.FReplaceText);
  close();
}

// Replaces the current hit and closes instead of stepping on. A negative result leaves the prompt
// open.
void TReplaceToolForm::btnOnceClick() {
  if (FOwner.ReplaceInMemo(true) < 0) return;
  close();
}

// Called only on the first show, so the buttons have no captions before that.
void TReplaceToolForm::ApplyLanguage() {
  setWindowTitle(app::LangString(u"Buttons", u"158"));
  btnFindNext->setText(app::LangString(u"Buttons", u"157"));
  btnReplace->setText(app::LangString(u"Buttons", u"158"));
  btnReplaceAll->setText(app::LangString(u"Buttons", u"159"));
  btnOnce->setText(app::LangString(u"Buttons", u"160"));
  btnClose->setText(app::LangString(u"Buttons", u"108"));
}

void TReplaceToolForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A form hidden and shown again stays where the user moved it.
  if (FPlaced) return;
  FPlaced = true;
  ApplyLanguage();
  int left = kDefaultLeft;
  int top = kDefaultTop;
  if (app::SettingsIni != nullptr) {
    left = app::SettingsIni->ReadInteger(u"Windows", u"ReplaceToolLeft", kDefaultLeft);
    top = app::SettingsIni->ReadInteger(u"Windows", u"ReplaceToolTop", kDefaultTop);
  }
  // With the main window at (100, 50) and the default offsets 80 and 90, the prompt opens at (180,
  // 140).
  move(FOwner.pos() + QPoint(left, top));
}

void TReplaceToolForm::closeEvent(QCloseEvent* event) {
  if (app::SettingsIni != nullptr) {
    // The reverse of the sum in showEvent: closed at (180, 140) with the main window at (100, 50),
    // it stores 80 and 90.
    const QPoint offset = pos() - FOwner.pos();
    app::SettingsIni->WriteInteger(u"Windows", u"ReplaceToolLeft", offset.x());
    app::SettingsIni->WriteInteger(u"Windows", u"ReplaceToolTop", offset.y());
  }
  // The owner is told while the form still exists; Qt deletes it only after this event has been
  // handled.
  FOwner.CloseReplaceToolWindow();
  QWidget::closeEvent(event);
}

}  // namespace wexo::search
