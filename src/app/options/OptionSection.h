/** @file OptionSection.h
 *  A collapsible section panel of an options page: a caption bar 32 pixels high with the roll
 *  arrow on the right, and a body that is hidden while the panel is rolled up. The caption bar
 *  is a button: a click or Space on it rolls the panel up or down. */
#pragma once

#include <QWidget>

class QBoxLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace wexo::app {

class TOptionSection : public QWidget {
  Q_OBJECT
public:
  explicit TOptionSection(QWidget* parent = nullptr);

  void SetCaption(const QString& caption);
  [[nodiscard]] QString Caption() const;
  /** Where the page file puts its rows. */
  [[nodiscard]] QVBoxLayout& Body() const noexcept { return *FBodyLayout; }
  [[nodiscard]] QWidget* BodyWidget() const noexcept { return FBody; }
  [[nodiscard]] QToolButton* Header() const noexcept { return FHeader; }

  void SetExpanded(bool expanded);
  [[nodiscard]] bool IsExpanded() const noexcept { return FExpanded; }
  /** Header and body colours (the dialog's styling). */
  void SetColors(const QColor& header, const QColor& body, const QColor& text);

  /** A framed group inside the body (or inside another layout) with its own rows. */
  static QVBoxLayout& AddGroup(QBoxLayout& into, QGroupBox** box = nullptr);
  /** A row: the widgets side by side, then a stretch. */
  static QHBoxLayout& AddRow(QBoxLayout& into);

private:
  void UpdateArrow();

  QToolButton* FHeader = nullptr;
  QLabel* FArrow = nullptr;
  QLabel* FCaption = nullptr;
  QWidget* FBody = nullptr;
  QVBoxLayout* FBodyLayout = nullptr;
  bool FExpanded = true;
};

}  // namespace wexo::app
