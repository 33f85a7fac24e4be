/** @file DialogInput.h
 *  What the tool dialogs do with a value the user typed that they cannot use: read whole numbers
 *  within a range, and refuse the rest with a message that says what the box needs, the box
 *  focused and its text selected, so that the dialog stays open for the correction. */
#pragma once

#include <QString>

#include <functional>

class QLineEdit;
class QWidget;

namespace wexo::app {

/** Shows a refusal: caption (the dialog's title) and text. Tests replace it. */
using TRefusalHook = std::function<void(const QString& caption, const QString& text)>;

/** The trimmed text as a whole number from `low` to `high`: an optional "+" or "-" and decimal
 *  digits, nothing else. */
[[nodiscard]] bool ReadWholeNumber(const QString& text, long long low, long long high, long long& value);

/** Tells the user why the box's value cannot be used (through `hook` when set, else a message
 *  box over `owner`), then focuses the box and selects its text. */
void RefuseInput(QWidget* owner, QLineEdit* box, const QString& text, const TRefusalHook& hook);

}  // namespace wexo::app
