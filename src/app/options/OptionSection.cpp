/** @file OptionSection.cpp
 *  The collapsible section panel. */
#include "app/options/OptionSection.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QToolButton>
#include <QVBoxLayout>

namespace wexo::app {

namespace {
constexpr int kSectionCaptionHeight = 32;
}

// The body starts visible and FExpanded starts true, so the constructor calls UpdateArrow
// directly: SetExpanded(true) would return early and leave the arrow label empty.
TOptionSection::TOptionSection(QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  FHeader = new QToolButton(this);
  FHeader->setObjectName(QStringLiteral("SectionHeader"));
  FHeader->setToolButtonStyle(Qt::ToolButtonTextOnly);
  FHeader->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  FHeader->setFixedHeight(kSectionCaptionHeight);
  FHeader->setAutoRaise(false);
  FHeader->setFocusPolicy(Qt::StrongFocus);
  // The roll arrow on the right of the caption bar; clicks go to the bar.
  auto* headerRow = new QHBoxLayout(FHeader);
  headerRow->setContentsMargins(8, 0, 10, 0);
  FCaption = new QLabel(FHeader);
  FCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
  headerRow->addWidget(FCaption);
  headerRow->addStretch(1);
  QFont bold = FCaption->font();
  bold.setBold(true);
  FCaption->setFont(bold);
  FArrow = new QLabel(FHeader);
  FArrow->setAttribute(Qt::WA_TransparentForMouseEvents);
  headerRow->addWidget(FArrow);
  outer->addWidget(FHeader);

  FBody = new QWidget(this);
  FBody->setObjectName(QStringLiteral("SectionBody"));
  // A plain child widget does not paint its own background; without this the Window colour set by
  // SetColors would not show.
  FBody->setAutoFillBackground(true);
  FBodyLayout = new QVBoxLayout(FBody);
  FBodyLayout->setContentsMargins(12, 8, 12, 10);
  FBodyLayout->setSpacing(4);
  outer->addWidget(FBody);

  connect(FHeader, &QToolButton::clicked, this, [this] { SetExpanded(!FExpanded); });
  UpdateArrow();
}

// The caption is drawn by the label, and the button's own text stays empty, so the accessible name
// is set as well to give screen readers something to announce.
void TOptionSection::SetCaption(const QString& caption) {
  FCaption->setText(caption);
  FHeader->setAccessibleName(caption);
}

QString TOptionSection::Caption() const { return FCaption->text(); }

void TOptionSection::SetExpanded(bool expanded) {
  // Besides saving work, this keeps a repeated call from touching the body or the arrow;
  // FExpanded, visibility and arrow change together below.
  if (FExpanded == expanded) return;
  FExpanded = expanded;
  FBody->setVisible(expanded);
  UpdateArrow();
}

void TOptionSection::UpdateArrow() { FArrow->setText(FExpanded ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC")); }

// The header palette carries the text colour in two roles: ButtonText for the tool button and
// WindowText for the two labels lying on it.
void TOptionSection::SetColors(const QColor& header, const QColor& body, const QColor& text) {
  QPalette headerPalette = FHeader->palette();
  headerPalette.setColor(QPalette::Button, header);
  headerPalette.setColor(QPalette::ButtonText, text);
  headerPalette.setColor(QPalette::WindowText, text);
  FHeader->setPalette(headerPalette);
  FArrow->setPalette(headerPalette);
  FCaption->setPalette(headerPalette);
  QPalette bodyPalette = FBody->palette();
  bodyPalette.setColor(QPalette::Window, body);
  bodyPalette.setColor(QPalette::WindowText, text);
  FBody->setPalette(bodyPalette);
}

// The box is created without a parent and gets one through `into`. The returned rows belong to the
// box, so the reference lasts only as long as the box does.
QVBoxLayout& TOptionSection::AddGroup(QBoxLayout& into, QGroupBox** box) {
  auto* group = new QGroupBox;
  auto* rows = new QVBoxLayout(group);
  rows->setSpacing(4);
  into.addWidget(group);
  if (box != nullptr) *box = group;
  return *rows;
}

// The row comes back empty and without a stretch; a caller that wants its widgets kept to the left
// adds one after the last widget, as fillCompletion does.
QHBoxLayout& TOptionSection::AddRow(QBoxLayout& into) {
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  into.addLayout(row);
  return *row;
}

}  // namespace wexo::app
