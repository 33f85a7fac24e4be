/** @file OptionSection.cpp
 *  The collapsible section panel. */
#include "app/options/OptionSection.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPalette>
#include <QToolButton>
#include <QVBoxLayout>

namespace wexo::app {

namespace {
constexpr int kSectionCaptionHeight = 32;
}

TOptionSection::TOptionSection(QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  FHeader = new QToolButton(this);
  FHeader->setObjectName(QStringLiteral("SectionHeader"));
  FHeader->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  FHeader->setLayoutDirection(Qt::RightToLeft);  // the arrow on the right
  FHeader->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  FHeader->setFixedHeight(kSectionCaptionHeight);
  FHeader->setAutoRaise(false);
  FHeader->setFocusPolicy(Qt::StrongFocus);
  QFont bold = FHeader->font();
  bold.setBold(true);
  FHeader->setFont(bold);
  FHeader->setStyleSheet(QStringLiteral("QToolButton#SectionHeader { text-align: left; padding-left: 8px; }"));
  outer->addWidget(FHeader);

  FBody = new QWidget(this);
  FBody->setObjectName(QStringLiteral("SectionBody"));
  FBody->setAutoFillBackground(true);
  FBodyLayout = new QVBoxLayout(FBody);
  FBodyLayout->setContentsMargins(12, 8, 12, 10);
  FBodyLayout->setSpacing(4);
  outer->addWidget(FBody);

  connect(FHeader, &QToolButton::clicked, this, [this] { SetExpanded(!FExpanded); });
  UpdateArrow();
}

void TOptionSection::SetCaption(const QString& caption) { FHeader->setText(caption); }

QString TOptionSection::Caption() const { return FHeader->text(); }

void TOptionSection::SetExpanded(bool expanded) {
  if (FExpanded == expanded) return;
  FExpanded = expanded;
  FBody->setVisible(expanded);
  UpdateArrow();
}

void TOptionSection::UpdateArrow() { FHeader->setArrowType(FExpanded ? Qt::UpArrow : Qt::DownArrow); }

void TOptionSection::SetColors(const QColor& header, const QColor& body, const QColor& text) {
  QPalette headerPalette = FHeader->palette();
  headerPalette.setColor(QPalette::Button, header);
  headerPalette.setColor(QPalette::ButtonText, text);
  FHeader->setPalette(headerPalette);
  QPalette bodyPalette = FBody->palette();
  bodyPalette.setColor(QPalette::Window, body);
  bodyPalette.setColor(QPalette::WindowText, text);
  FBody->setPalette(bodyPalette);
}

QVBoxLayout& TOptionSection::AddGroup(QBoxLayout& into, QGroupBox** box) {
  auto* group = new QGroupBox;
  auto* rows = new QVBoxLayout(group);
  rows->setSpacing(4);
  into.addWidget(group);
  if (box != nullptr) *box = group;
  return *rows;
}

QHBoxLayout& TOptionSection::AddRow(QBoxLayout& into) {
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  into.addLayout(row);
  return *row;
}

}  // namespace wexo::app
