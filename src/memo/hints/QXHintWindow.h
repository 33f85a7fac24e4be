/** @file QXHintWindow.h
 *  The editor's hint window: a small borderless child of the editor that draws a list of text
 *  lines in one of its modes. Modes 1, 2 and 4 show a signature split into three pieces with the
 *  first, the second or no piece in bold, and the other signatures below it; mode 10 shows a
 *  header band, a body and a code part in their own colours. The parameter hint and the
 *  help-insight hint fill it. */
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "memo/control/QXMemoTypes.h"

namespace wexo {

class TQXHintWindow : public QWidget {
  Q_OBJECT

public:
  /** A hidden child of `owner` (the editor), in the editor's client coordinates. */
  explicit TQXHintWindow(QWidget* owner);

  /** Mode 10: the index of the first line drawn in the code colours (-1: none). */
  int CodeStart = -1;
  /** Mode 10: lines advance by one text height, with 2 more pixels after the header. */
  bool TextHint = false;
  TColor ColorHeaderBk = 0;
  TColor ColorHeaderText = 0;
  TColor ColorBodyBk = 0;
  TColor ColorBodyText = 0;
  TColor ColorCodeBk = 0;
  TColor ColorCodeText = 0;
  /** Mode 10: the leading lines that form the header. */
  int HeaderNr = 1;
  /** The longest line (the parameter hint's width). */
  int maxIndex = 0;
  std::u16string part1, part2, part3;
  std::vector<std::u16string> list;
  /** 1: part1 bold, 2: part2 bold, 4: nothing bold; 10: the insight layout. */
  std::uint8_t Active = 4;

  /** The height of a text line in the window's font (the sample "T,g_`"). */
  [[nodiscard]] int TextHeight() const;

signals:
  /** A mouse button went down in the window. */
  void MouseDown();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
};

/** An alternative signature below the first, as it is drawn: what follows its first "(" up to
 *  and including the first ")" after that (either cut only where there is one). */
[[nodiscard]] std::u16string AlternativeHintLine(std::u16string_view line);

}  // namespace wexo
