/** @file QXAutoForm.h
 *  The completion popup: a borderless child frame of the editor (TAutoForm) holding the list of
 *  entries (TAutoCompletionListBox), a list view over a model of indices into the collected
 *  entries, drawn by its own delegate: the name in bold, the tail in the key colour, an image by
 *  the entry's kind. Neither takes the keyboard: the editor keeps the focus and hands the list
 *  its keys, so the caret stays where the text goes. */
#pragma once

#include <QAbstractListModel>
#include <QFrame>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>
#include <unordered_map>
#include <vector>

#include "memo/control/QXMemoTypes.h"
#include "platform/qt/Colors.h"

namespace wexo {

class TCompletionEngine;

/** The rows of the popup: the visible entries of the engine, by index. */
class TCompletionListModel final : public QAbstractListModel {
public:
  explicit TCompletionListModel(TCompletionEngine& engine, QObject* parent) : QAbstractListModel(parent), FEngine(engine) {}
  [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  /** The visible entries changed: the view reads them again. */
  void Reset();
  [[nodiscard]] TCompletionEngine& Engine() const noexcept { return FEngine; }

private:
  TCompletionEngine& FEngine;
};

class TAutoCompletionListBox final : public QListView {
public:
  TAutoCompletionListBox(TCompletionEngine& engine, QWidget* parent);

  platform::qt::TColor ColorBk = platform::qt::clWhite;
  platform::qt::TColor ColorKey1 = platform::qt::clBlue;
  platform::qt::TColor ColorSel = platform::qt::clHighlightText;
  platform::qt::TColor ColorSelBk = platform::qt::clHighlight;
  platform::qt::TColor ColorText = platform::qt::clBlack;
  bool Html = false;  // every entry whole in bold
  bool ShowImages = false;
  int FIdentifierWidth = 0;
  /** The images offered when the popup was made, and those drawn (the host's; never owned). */
  const TImageList* FImageList = nullptr;
  const TImageList* ImageList = nullptr;

  [[nodiscard]] TCompletionListModel& Model() const noexcept { return *FModel; }
  /** The size that shows the entries: the widest entry and at most 14 rows. */
  QSize AutoAdaptSize(int maxHeight);
  [[nodiscard]] int ItemHeight() const noexcept { return FItemHeight; }
  [[nodiscard]] int ItemIndex() const;
  void SetItemIndex(int row);
  [[nodiscard]] int Count() const;
  /** Widths of entries measured so far, by collected index; forgotten when the list is rebuilt
   *  or its font changes. */
  void ForgetWidths();
  /** The list's font from now on. */
  void SetListFont(const QFont& font);
  /** Called when a mouse button is released over the list. */
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> OnMouseUp;
  /** Called when the selected row changed (keys or mouse). */
  std::function<void()> OnSelectionMoved;

  void reset() override;

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  [[nodiscard]] int EntryWidth(int collected);
  TCompletionListModel* FModel;
  int FItemHeight = 18;
  std::vector<int> FWidths;
  std::unordered_map<char16_t, int> FWideAdvances;
  int FAsciiAdvances[128] = {};
};

/** Draws one entry as DrawItem does. */
class TCompletionItemDelegate final : public QStyledItemDelegate {
public:
  explicit TCompletionItemDelegate(TAutoCompletionListBox& list) : QStyledItemDelegate(&list), FList(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  TAutoCompletionListBox& FList;
};

class TAutoForm final : public QFrame {
public:
  TAutoForm(TCompletionEngine& engine, QWidget* editor);

  platform::qt::TColor ColorDark = platform::qt::clBtnShadow;
  platform::qt::TColor ColorFace = platform::qt::clBtnFace;
  [[nodiscard]] TAutoCompletionListBox* list() const noexcept { return FList; }
  /** Set while the editor closes: the size clamp no longer applies. */
  bool Closing = false;
  /** A line under the list (the list is not complete yet); empty for none. */
  QString FooterText;
  [[nodiscard]] int FooterHeight() const;
  /** Puts the list inside the frame, above the footer. */
  void LayoutList();

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  TAutoCompletionListBox* FList;
};

}  // namespace wexo
