/** @file ColorControls.cpp
 *  The colour button, the colour edit and the colour choice of the options dialog. */
#include "app/options/ColorControls.h"

#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QWidgetAction>

#include <array>

#include "app/options/OptionHelpers.h"
#include "app/program/Main.h"
#include "app/themes/webcolor/WebColorDialog.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

namespace colors = platform::qt;

// Lets the user pick a colour from a fixed table of named colours or, through the web colour
// dialog, any other. The button shows the table as a grid in its menu, the edit as a list with one
// custom entry at the end; both hand that last choice to ColorSelection, which returns the
// starting colour on cancel. A user's choice first updates the stored colour and the display, then
// emits ColorChanged, so a listener reading the control back gets the new value. Setting a colour
// from code emits nothing.
constexpr int kColourGridColumns = 8;
constexpr int kColourSwatchSize = 16;

constexpr std::array kColourGrid{
    TNamedColour{colors::RGB(0, 0, 0), "Black"},          TNamedColour{colors::RGB(128, 0, 0), "Maroon"},
    TNamedColour{colors::RGB(0, 128, 0), "Green"},        TNamedColour{colors::RGB(128, 128, 0), "Olive"},
    TNamedColour{colors::RGB(0, 0, 128), "Navy"},         TNamedColour{colors::RGB(128, 0, 128), "Purple"},
    TNamedColour{colors::RGB(0, 128, 128), "Teal"},       TNamedColour{colors::RGB(128, 128, 128), "Gray"},
    TNamedColour{colors::RGB(192, 192, 192), "Silver"},   TNamedColour{colors::RGB(255, 0, 0), "Red"},
    TNamedColour{colors::RGB(0, 255, 0), "Lime"},         TNamedColour{colors::RGB(255, 255, 0), "Yellow"},
    TNamedColour{colors::RGB(0, 0, 255), "Blue"},         TNamedColour{colors::RGB(255, 0, 255), "Fuchsia"},
    TNamedColour{colors::RGB(0, 255, 255), "Aqua"},       TNamedColour{colors::RGB(255, 255, 255), "White"},
    TNamedColour{colors::RGB(255, 120, 0), "Orange"},     TNamedColour{colors::RGB(0, 128, 255), "Azure"},
    TNamedColour{colors::RGB(0, 160, 64), "Jade"},        TNamedColour{colors::RGB(80, 180, 80), "Leaf"},
    TNamedColour{colors::RGB(48, 218, 48), "Spring"},     TNamedColour{colors::RGB(204, 153, 255), "Lavender"},
    TNamedColour{colors::RGB(127, 170, 255), "Sky"},      TNamedColour{colors::RGB(255, 204, 153), "Peach"},
};

// The frame keeps a swatch visible when its colour matches the background. A one-pixel outline
// covers one pixel more than the rectangle's size, so 15 by 15 is drawn to touch the last row and
// column of the 16 by 16 picture.
QPixmap optionColourSwatch(TColor colour, const QColor& frame) {
  QPixmap picture(kColourSwatchSize, kColourSwatchSize);
  picture.fill(colors::toQColor(colour));
  QPainter painter(&picture);
  painter.setPen(frame);
  painter.drawRect(0, 0, kColourSwatchSize - 1, kColourSwatchSize - 1);
  return picture;
}

}  // namespace

std::span<const TNamedColour> OptionColourGrid() { return kColourGrid; }

// A handler, when set, replaces the dialog altogether. Cancelling gives back the colour passed in,
// so callers cannot tell a cancel from choosing the same colour again and need no separate path
// for it.
TColor ColorSelection(QWidget* parent, TColor colour) {
  const QString initial = ColorToHexText(colour, false);
  if (ColorSelectionHandler) return ColorSelectionHandler(initial).value_or(colour);
  webcolor::TWebColorRequest request;
  request.InitColorString = initial;
  request.ShowAlpha = false;
  const std::optional<webcolor::TWebColorResult> chosen = webcolor::PickWebColor(parent, request, SettingsIni);
  return chosen ? static_cast<TColor>(chosen->Color) : colour;
}

// ---- The button ----------------------------------------------------------------------------------

TOptionColorButton::TOptionColorButton(TColor automatic, QWidget* parent)
    : QToolButton(parent), FColor(automatic), FAutomatic(automatic) {
  setPopupMode(QToolButton::InstantPopup);
  setMinimumSize(48, 24);
  setFocusPolicy(Qt::StrongFocus);
  // Building the menu here needs FAutomatic already set, because the "Automatic" entry draws its
  // swatch from it.
  setMenu(ColorMenu());
}

void TOptionColorButton::SetColor(TColor colour) {
  FColor = colour;
  update();
}

// The common end of the three kinds of menu choice. The menu is hidden by hand because a click on
// a tool button embedded in it does not close it as a plain menu entry does.
void TOptionColorButton::Choose(TColor colour) {
  if (FMenu != nullptr) FMenu->hide();
  SetColor(colour);
  emit ColorChanged(colour);
}

// Later calls return the same menu, so the swatch frames keep the palette colour that was current
// when it was built. The menu is a child of the button and goes with it.
QMenu* TOptionColorButton::ColorMenu() {
  if (FMenu != nullptr) return FMenu;
  FMenu = new QMenu(this);
  FMenu->setObjectName(QStringLiteral("ColorMenu"));
  QAction* automatic = FMenu->addAction(QIcon(optionColourSwatch(FAutomatic, palette().color(QPalette::WindowText))), tr("Automatic"));
  automatic->setObjectName(QStringLiteral("Automatic"));
  connect(automatic, &QAction::triggered, this, [this] { Choose(FAutomatic); });
  FMenu->addSeparator();

  auto* gridHost = new QWidget(FMenu);
  auto* grid = new QGridLayout(gridHost);
  grid->setContentsMargins(4, 2, 4, 2);
  grid->setSpacing(2);
  int cell = 0;
  for (const TNamedColour& entry : kColourGrid) {
    auto* button = new QToolButton(gridHost);
    button->setObjectName(QString::fromLatin1(entry.Name));
    button->setToolTip(QString::fromLatin1(entry.Name));
    button->setAutoRaise(true);
    button->setIcon(QIcon(optionColourSwatch(entry.Colour, palette().color(QPalette::WindowText))));
    button->setIconSize(QSize(kColourSwatchSize, kColourSwatchSize));
    const TColor colour = entry.Colour;
    connect(button, &QToolButton::clicked, this, [this, colour] { Choose(colour); });
    // Fills row by row: cell 10, "Lime", lands in row 10 / 8 = 1 and column 10 % 8 = 2. The 24
    // colours make three full rows, and a longer table simply adds rows.
    grid->addWidget(button, cell / kColourGridColumns, cell % kColourGridColumns);
    ++cell;
  }
  // A menu holds only actions, so the grid goes in through a widget action, which takes ownership
  // of it.
  auto* gridAction = new QWidgetAction(FMenu);
  gridAction->setDefaultWidget(gridHost);
  FMenu->addAction(gridAction);
  FMenu->addSeparator();
  QAction* more = FMenu->addAction(tr("More colors..."));
  more->setObjectName(QStringLiteral("MoreColors"));
  // After a cancel this still goes through Choose with the present colour, so ColorChanged is
  // emitted even though nothing differs.
  connect(more, &QAction::triggered, this, [this] { Choose(ColorSelection(window(), FColor)); });
  return FMenu;
}

void TOptionColorButton::paintEvent(QPaintEvent* event) {
  QToolButton::paintEvent(event);
  QPainter painter(this);
  // The wider right margin leaves room beside the colour for the menu arrow. At the minimum size
  // of 48 by 24 the colour field is 24 wide and 14 high.
  const QRect face = rect().adjusted(6, 5, -18, -5);
  painter.fillRect(face, colors::toQColor(FColor));
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  painter.drawRect(face.adjusted(0, 0, -1, -1));
}

// ---- The edit ------------------------------------------------------------------------------------

TOptionColorEdit::TOptionColorEdit(QWidget* parent) : QComboBox(parent) {
  setIconSize(QSize(kColourSwatchSize, kColourSwatchSize));
  for (const TNamedColour& entry : kColourGrid) {
    addItem(QIcon(optionColourSwatch(entry.Colour, Qt::black)), QString::fromLatin1(entry.Name), entry.Colour);
  }
  addItem(tr("Custom..."), QVariant());
  // The activated signal comes from the user's picks, not from setCurrentIndex, and also when the
  // current entry is picked again. That lets the custom entry reopen the dialog while it is
  // already selected.
  connect(this, &QComboBox::activated, this, &TOptionColorEdit::Activated);
}

void TOptionColorEdit::ShowColour(TColor colour) {
  FShowing = true;
  FColor = colour;
  int found = -1;
  // The last entry is left out of the search: its empty data would read as 0 and could pass for a
  // colour of that value.
  for (int i = 0; i + 1 < count(); ++i) {
    if (itemData(i).toInt() == colour) {
      found = i;
      break;
    }
  }
  const int custom = count() - 1;
  // The custom entry doubles as the display for an unlisted colour, taking its swatch and
  // hexadecimal text. Once a listed colour is shown again it gets its plain caption back.
  if (found < 0) {
    setItemIcon(custom, QIcon(optionColourSwatch(colour, Qt::black)));
    setItemText(custom, ColorToHexText(colour, true));
    found = custom;
  } else {
    setItemIcon(custom, QIcon());
    setItemText(custom, tr("Custom..."));
  }
  setCurrentIndex(found);
  FShowing = false;
}

void TOptionColorEdit::SetSelectedColor(TColor colour) { ShowColour(colour); }

void TOptionColorEdit::Activated(int index) {
  if (FShowing) return;
  TColor chosen = FColor;
  // The user's click has already moved the selection to the custom entry. A cancel returns FColor,
  // and ShowColour below then moves the selection back to the entry that stands for it.
  if (index == count() - 1) {
    chosen = ColorSelection(window(), FColor);
  } else if (index >= 0) {
    chosen = itemData(index).toInt();
  }
  ShowColour(chosen);
  emit ColorChanged(chosen);
}

}  // namespace wexo::app
