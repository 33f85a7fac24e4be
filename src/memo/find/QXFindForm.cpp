// The find bar's least form: an edit, two toggle buttons and two switches in a row.
#include "memo/find/QXFindForm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QToolButton>

namespace wexo {

TQFindForm::TQFindForm(QWidget* Parent) : QWidget(Parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  FEdit = new QLineEdit(this);
  FWord = new QToolButton(this);
  FWord->setText(QStringLiteral("W"));
  FWord->setCheckable(true);
  FCase = new QToolButton(this);
  FCase->setText(QStringLiteral("Aa"));
  FCase->setCheckable(true);
  auto* options = new QToolButton(this);
  options->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(options);
  FSkipTags = menu->addAction(QStringLiteral("Skip tags"));
  FSkipTags->setCheckable(true);
  FStartFromCursor = menu->addAction(QStringLiteral("Start from cursor"));
  FStartFromCursor->setCheckable(true);
  options->setMenu(menu);
  layout->addWidget(FEdit, 1);
  layout->addWidget(FWord);
  layout->addWidget(FCase);
  layout->addWidget(options);
  connect(FEdit, &QLineEdit::textChanged, this, [this] {
    bool found = false;
    if (FindEvent) FindEvent(this, found);
  });
  ResetEditColor();
}

TQFindForm::~TQFindForm() = default;

std::u16string TQFindForm::FindText() const { return FEdit->text().toStdU16String(); }

void TQFindForm::SetFindText(const std::u16string& Text) { FEdit->setText(QString::fromStdU16String(Text)); }

TColor TQFindForm::WindowColor() const { return platform::qt::colorToRGB(platform::qt::clWindow); }

void TQFindForm::SetEditColor(TColor Color) {
  FEditColor = Color;
  QPalette palette = FEdit->palette();
  palette.setColor(QPalette::Base, platform::qt::toQColor(Color));
  FEdit->setPalette(palette);
}

void TQFindForm::ResetEditColor() { SetEditColor(WindowColor()); }

void TQFindForm::keyPressEvent(QKeyEvent* event) {
  bool found = false;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    if (FindNextEvent) FindNextEvent(this, (event->modifiers() & Qt::ShiftModifier) == 0, found);
  } else if (event->key() == Qt::Key_Escape) {
    if (CloseEvent) CloseEvent(this);
  } else {
    QWidget::keyPressEvent(event);
  }
}

}  // namespace wexo
