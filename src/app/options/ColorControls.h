/** @file ColorControls.h
 *  The two colour controls of the options dialog and its colour choice.
 *
 *  TOptionColorButton: a button showing its colour; a click drops a menu with "Automatic" (the
 *  button's automatic colour), a grid of colours in eight columns and "More colors...", which
 *  opens the web colour dialog. TOptionColorEdit: a drop-down list of named colours ending in a
 *  custom entry that opens the web colour dialog. Both report every change of their colour.
 *  Colours are the settings' values: red in the low byte, or a system colour's code. */
#pragma once

#include <QComboBox>
#include <QToolButton>

#include <functional>
#include <optional>
#include <span>

#include "platform/qt/Colors.h"

class QMenu;

namespace wexo::app {

using platform::qt::TColor;

/** The web colour dialog for `colour`; the colour it gave after OK (taken as the dialog gave it,
 *  never read back from its text), else `colour` itself. */
[[nodiscard]] TColor ColorSelection(QWidget* parent, TColor colour);
/** Tests answer the web colour dialog through this instead of showing it: the start text (six
 *  hexadecimal digits, red first, or "-1") in, the chosen colour out (nothing: cancelled). */
inline std::function<std::optional<TColor>(const QString& initial)> ColorSelectionHandler;

/** The colours of the buttons' grid (eight columns) and of the edits' list, with their names. */
struct TNamedColour {
  TColor Colour;
  const char* Name;
};
[[nodiscard]] std::span<const TNamedColour> OptionColourGrid();

class TOptionColorButton : public QToolButton {
  Q_OBJECT

public:
  TOptionColorButton(TColor automatic, QWidget* parent = nullptr);

  [[nodiscard]] TColor Color() const noexcept { return FColor; }
  /** Shows a colour without reporting it. */
  void SetColor(TColor colour);
  [[nodiscard]] TColor AutomaticColor() const noexcept { return FAutomatic; }
  /** The drop-down menu (built on first use). */
  [[nodiscard]] QMenu* ColorMenu();

signals:
  /** The user chose a colour (also the one already shown). */
  void ColorChanged(TColor colour);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void Choose(TColor colour);

  TColor FColor;
  TColor FAutomatic;
  QMenu* FMenu = nullptr;
};

class TOptionColorEdit : public QComboBox {
  Q_OBJECT

public:
  explicit TOptionColorEdit(QWidget* parent = nullptr);

  [[nodiscard]] TColor SelectedColor() const noexcept { return FColor; }
  /** Shows a colour without reporting it; a colour of no list entry shows as the custom one. */
  void SetSelectedColor(TColor colour);

signals:
  void ColorChanged(TColor colour);

private:
  void Activated(int index);
  void ShowColour(TColor colour);

  TColor FColor = 0;
  bool FShowing = false;
};

}  // namespace wexo::app
