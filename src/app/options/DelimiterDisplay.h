/** @file DelimiterDisplay.h
 *  The description of the character at the caret of the word-delimiter field: the character,
 *  its code in hexadecimal and decimal and its name, refreshed at every key and mouse-button
 *  release in the field. */
#pragma once

#include <QString>

class QLabel;
class QLineEdit;

namespace wexo::app {

/** "<char>  ($<HEX>=<decimal>) <name>" for the character just after `caret` in `text` (a pair of
 *  surrogates counts as its one character), "-" at the end of the text. */
[[nodiscard]] QString DelimiterCharInfo(const QString& text, int caret);

/** Keeps `label` describing the character at the caret of `field` after every key release and
 *  mouse-button release in it (and shows it now). */
void AttachDelimiterDisplay(QLineEdit& field, QLabel& label);

}  // namespace wexo::app
