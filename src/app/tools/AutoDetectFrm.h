/** @file AutoDetectFrm.h
 *  The encoding choice: when the automatic detection of a file's encoding was unsure, the user
 *  picks one of its candidates. Other parts of the window (the encoding menus) may ask the same
 *  question through ChooseDetectedCodePage. */
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTreeWidget;

namespace wexo {
class TElWideStrings;
}

namespace wexo::app {

class TAutoDetectForm final : public QDialog {
  Q_OBJECT

public:
  explicit TAutoDetectForm(QWidget* owner = nullptr);

  QLabel* TntLabel1 = nullptr;
  QTreeWidget* TntListView1 = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  QString FFileName;      // the file's name without folder, for the caption
  QString FEncodingName;  // the chosen row's encoding

  /** One row per line: "name|appearance#confidence", "name|appearance", or a plain name. */
  void FillList(const QStringList& ls);

protected:
  void showEvent(QShowEvent* event) override;
};

/** The candidate lines of a detection as the list takes them. */
[[nodiscard]] QStringList CandidateLines(const TElWideStrings& candidates);

/** Asks which encoding `fileName` is in, offering `candidates` (best first). The code page of
 *  the chosen encoding; nothing when the user cancelled, chose nothing, or chose automatic
 *  detection again. */
[[nodiscard]] std::optional<int> ChooseDetectedCodePage(QWidget* owner, const QString& fileName,
                                                        const QStringList& candidates);
/** Tests answer the question through this instead of the dialog. */
inline std::function<std::optional<int>(const QString& fileName, const QStringList& candidates)>
    ChooseDetectedCodePageHandler;

}  // namespace wexo::app
