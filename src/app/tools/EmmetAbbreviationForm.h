/** @file EmmetAbbreviationForm.h
 *  The abbreviation dialog of Format > Abbreviations: a borderless box with the abbreviation (its
 *  list is the history, newest first), the favourites below it, and a preview of the expansion
 *  shown a moment after typing stops. Made once per main window and kept; the history and the
 *  favourites are read at creation and written at every close. */
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>
#include <string>

class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QTimer;
class QToolButton;

namespace wexo {
class TCustomIniFile;
}

namespace wexo::app {

class TEmmetAbbreviationForm : public QDialog {
  Q_OBJECT

public:
  /** The newest entries of the history that are kept. */
  static constexpr int kHistoryMax = 50;
  /** The items of a settings value: separated by U+001F. */
  [[nodiscard]] static QStringList SplitItems(const std::u16string& value);
  [[nodiscard]] static std::u16string JoinItems(const QStringList& items);

  /** `settings` holds [Customize] EmmetAbbrHistory and AbbrevFavorites; `mainHeight` gives the
   *  main window's height for the size with the favourites shown. */
  TEmmetAbbreviationForm(QWidget* owner, TCustomIniFile& settings, std::function<int()> mainHeight);

  /** The preview of an abbreviation (empty: none) and its title. */
  std::function<std::u16string(const std::u16string& abbreviation, std::u16string& title)> OnPreview;

  [[nodiscard]] QString Abbreviation() const;
  void SetAbbreviation(const QString& text);
  [[nodiscard]] QStringList History() const;
  [[nodiscard]] QStringList Favorites() const;
  [[nodiscard]] bool FavoritesShown() const;
  void ShowFavorites(bool bShow);
  /** The preview now, as the timer would show it. */
  void UpdatePreview();
  [[nodiscard]] QString PreviewText() const;
  [[nodiscard]] bool PreviewVisible() const;

  QComboBox* ComboBox1 = nullptr;
  QListWidget* ListBox1 = nullptr;
  QToolButton* btnFavorites = nullptr;
  QToolButton* btnAdd = nullptr;
  QToolButton* btnDel = nullptr;

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void AcceptText();
  void AddFavorite();
  void DeleteFavorite();
  void FitHeight();
  void Save();

  TCustomIniFile& FSettings;
  std::function<int()> FMainHeight;
  QTimer* FTimer = nullptr;
  QLabel* FHint = nullptr;
  QFrame* FShape1 = nullptr;
  QFrame* FShape2 = nullptr;
};

}  // namespace wexo::app
