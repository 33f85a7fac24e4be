/** @file ColorHint.cpp
 *  The colour hint popup; see ColorHint.h. */
#include "memo/colors/ColorHint.h"

#include <QApplication>
#include <algorithm>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include "common/ColorMath.h"
#include "platform/qt/Colors.h"
#include "platform/qt/UiStyleMark.h"

namespace wexo {

namespace {

// Turns a colour record into clickable labels and a swatch, and reports what the user does with
// them through callbacks. Fill must run before ShowAt: it sets the texts, colours and underlines,
// while ShowAt only places and shows the window. The underline of a label's font is the state that
// links the parts, since Fill sets it and Clickable reads it when eventFilter handles hover and
// clicks. Colour values carry red in the lowest byte, so 0x0000FF becomes pure red.
QColor QColorOfColorValue(TColorValue color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

QString HintNumberText(int v) { return QString::number(v); }

}  // namespace

TColorHintForm::TColorHintForm(QWidget* keyTarget)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), FKeyTarget(keyTarget) {
  // Showing the popup must not take the activation away from the window being edited.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(216, 108);
  QFont font = this->font();
  font.setPixelSize(11);
  setFont(font);
  Shape1 = new QFrame(this);
  Shape1->setGeometry(0, 0, 216, 108);
  Shape1->setFrameShape(QFrame::Box);
  Shape1->setAutoFillBackground(true);
  Shape2 = new QFrame(this);
  Shape2->setGeometry(8, 27, 58, 70);
  Shape2->setFrameShape(QFrame::Box);
  Shape2->setAutoFillBackground(true);
  Shape2->setCursor(Qt::PointingHandCursor);
  Shape2->installEventFilter(this);
  // The columns are fixed: the notations start at 72, and 72 + 140 = 212 stays inside the width of
  // 216. lblWeb gets a smaller minimum below, since 8 + 60 = 68 has to end before 72.
  const auto label = [this](int x, int y) {
    auto* l = new QLabel(this);
    l->move(x, y);
    l->setMinimumWidth(140);
    // QLabel has no click signal, so hover and button release reach the form through its event
    // filter.
    l->installEventFilter(this);
    return l;
  };
  lblWeb = label(8, 8);
  lblWeb->setMinimumWidth(60);
  lblHTMLName = label(72, 8);
  lblRGB = label(72, 27);
  lblHSV = label(72, 46);
  lblHSL = label(72, 65);
  lblDec = label(72, 84);
  ApplyStyleColors();
}

void TColorHintForm::ApplyStyleColors() {
  // Taken at every showing: the interface style (or the desktop's light or dark look) may have
  // changed since the last. The desktop's look gives the window colour with its text; a style of
  // the program's own gives its panel colour, framed in its button shadow.
  namespace pq = platform::qt;
  const bool styled = pq::OwnUiStyleActive();
  QPalette p = Shape1->palette();
  p.setColor(QPalette::Window, styled ? QApplication::palette().color(QPalette::Window) : pq::toQColor(pq::clWindow));
  p.setColor(QPalette::WindowText, pq::toQColor(styled ? pq::clBtnShadow : pq::clActiveBorder));
  Shape1->setPalette(p);
  FHighlightText = pq::toQColor(pq::clHotLight);
  FText = pq::toQColor(pq::clWindowText);
}

bool TColorHintForm::Clickable(const QLabel* label) const {
  return label != lblDec && label->font().underline();
}

void TColorHintForm::SetLabelColor(QLabel* label, const QColor& color) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, color);
  label->setPalette(p);
}

void TColorHintForm::Fill(TColorValue color, TColorValue fill, const TColorHintInfo& info) {
  using enum TColorType;
  const QString sep = info.SpaceAfterComma ? QStringLiteral(", ") : QStringLiteral(",");
  ApplyStyleColors();
  QPalette swatch = Shape2->palette();
  swatch.setColor(QPalette::Window, QColorOfColorValue(fill));
  Shape2->setPalette(swatch);
  // The form can be filled again and the last filling may have cleared one underline, so all five
  // are set before the literal's own is cleared.
  for (QLabel* l : {lblWeb, lblHTMLName, lblRGB, lblHSV, lblHSL}) {
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
  }
  // Stays null for a type without a label here, such as clrColor, which leaves all five notations
  // clickable.
  QLabel* own = nullptr;
  switch (info.TypeUnderCursor) {
    case clrRGB: case clrRGBA: own = lblRGB; break;
    case clrHSV: case clrHSVA: own = lblHSV; break;
    case clrHSL: case clrHSLA: own = lblHSL; break;
    case clrHTML: case clrHTMLA: own = lblWeb; break;
    case clrHTMLName: own = lblHTMLName; break;
    default: break;
  }
  if (own != nullptr) {
    QFont f = own->font();
    f.setUnderline(false);
    own->setFont(f);
  }
  lblWeb->setText(QString::fromStdU16String(info.HTML_Hex).toLower());
  lblHTMLName->setText(QString::fromStdU16String(info.HTML_Name));
  // The mask drops the byte above the three channels. Red 1, green 0 and blue 1 give 0x010001,
  // shown as 65537.
  lblDec->setText(HintNumberText(color & 0xFFFFFF));
  const bool alpha = info.TypeUnderCursor == clrRGBA || info.TypeUnderCursor == clrHSVA ||
                     info.TypeUnderCursor == clrHSLA || info.TypeUnderCursor == clrHTMLA;
  const QString rgb = HintNumberText(info.RGB_Red) + sep + HintNumberText(info.RGB_Green) + sep + HintNumberText(info.RGB_Blue);
  const QString hsv = HintNumberText(info.HSV_Hue) + sep + HintNumberText(info.HSV_Sat) + QStringLiteral("%") + sep +
                      HintNumberText(info.HSV_Val) + QStringLiteral("%");
  const QString hsl = HintNumberText(info.HSL_Hue) + sep + HintNumberText(info.HSL_Sat) + QStringLiteral("%") + sep +
                      HintNumberText(info.HSL_Lum) + QStringLiteral("%");
  if (alpha) {
    lblRGB->setText(QStringLiteral("rgba(") + rgb + sep + QString::fromStdU16String(info.RGB_Alpha) + QStringLiteral(")"));
    lblHSV->setText(QStringLiteral("hsva(") + hsv + sep + QString::fromStdU16String(info.HSV_Alpha) + QStringLiteral(")"));
    lblHSL->setText(QStringLiteral("hsla(") + hsl + sep + QString::fromStdU16String(info.HSL_Alpha) + QStringLiteral(")"));
  } else {
    lblRGB->setText(QStringLiteral("rgb(") + rgb + QStringLiteral(")"));
    lblHSV->setText(QStringLiteral("hsv(") + hsv + QStringLiteral(")"));
    lblHSL->setText(QStringLiteral("hsl(") + hsl + QStringLiteral(")"));
  }
  // The new texts differ in width, and a label that was under the pointer may still have the
  // highlight colour from an earlier showing.
  for (QLabel* l : {lblWeb, lblHTMLName, lblRGB, lblHSV, lblHSL, lblDec}) {
    l->adjustSize();
    SetLabelColor(l, FText);
  }
}

void TColorHintForm::ShowAt(QPoint pointer) {
  // A pointer at (500, 300) gives (450, 194); the bottom edge is then at 194 + 108 = 302.
  QPoint topLeft(pointer.x() - 50, pointer.y() - height() + 2);
  // Kept on the screen the pointer is on.
  if (const QScreen* screen = QGuiApplication::screenAt(pointer)) {
    const QRect area = screen->availableGeometry();
    // QRect::right() is left + width - 1, hence the + 1: on an area from 0 to 1919 the largest x
    // is 1704. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp does not allow; an area narrower than the popup pins it to the left edge.
    topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - width() + 1)));
    topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() - height() + 1)));
  }
  move(topLeft);
  show();
  raise();
}

bool TColorHintForm::eventFilter(QObject* watched, QEvent* event) {
  // Null for Shape2, which is a plain QFrame, so the label branches below pass it by.
  auto* label = qobject_cast<QLabel*>(watched);
  switch (event->type()) {
    case QEvent::Enter:
      if (label != nullptr && Clickable(label)) SetLabelColor(label, FHighlightText);
      if (watched == Shape2) Shape2->setLineWidth(2);
      break;
    case QEvent::Leave:
      if (label != nullptr) SetLabelColor(label, FText);
      if (watched == Shape2) Shape2->setLineWidth(1);
      break;
    case QEvent::MouseButtonRelease:
      if (label != nullptr && Clickable(label)) {
        // Copied before the call, so that a callback which fills the form again does not change
        // the text it was given.
        const QString text = label->text();
        if (OnApplyNotation) OnApplyNotation(text);
        return true;
      }
      if (watched == Shape2) {
        if (OnOpenDialog) OnOpenDialog();
        return true;
      }
      break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

void TColorHintForm::keyPressEvent(QKeyEvent* event) {
  if (FKeyTarget != nullptr) {
    // sendEvent delivers at once and does not take ownership, so the copy can live on the stack.
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(), event->count());
    QApplication::sendEvent(FKeyTarget, &copy);
  }
}

void TColorHintForm::keyReleaseEvent(QKeyEvent* event) {
  if (FKeyTarget != nullptr) {
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(), event->count());
    QApplication::sendEvent(FKeyTarget, &copy);
  }
  // Runs after the forwarding, and also without a key target: the release of a key ends the hint.
  hide();
}

void TColorHintForm::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // The real pointer position decides, because a leave event can arrive while the pointer is still
  // over the popup. The form does not hide itself here; that is left to OnLeave.
  if (!rect().contains(mapFromGlobal(QCursor::pos())) && OnLeave) OnLeave();
}

}  // namespace wexo
