/** @file FontCombos.cpp
 *  The font family and size combo boxes of the options dialog. */
#include "app/options/FontCombos.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

#include <algorithm>

namespace wexo::app {

namespace {

// Offers the installed font families and the sizes that suit the chosen one. The names combo
// filters the font database by its options and keeps each family's type in an item role, which the
// delegate reads to draw the outline mark. A new family goes to the linked sizes combo first and
// is then reported, so a listener finds the sizes already relisted. Flags in both combos hold back
// signals while the code itself changes lists or selections. A change in the system's fonts
// rebuilds the names and then the sizes.
constexpr int kFontTypeRole = Qt::UserRole + 1;
constexpr int kFontGlyphSize = 12;   // the outline mark, square
constexpr int kNoGlyphIndent = 20;  // where the name starts on an entry without a mark
constexpr int kFontListDropDownCount = 16;

/** Draws one family: its mark, its name and, in the open list, a sample in the family itself. */
class TFontNameDelegate : public QStyledItemDelegate {
public:
  explicit TFontNameDelegate(QComboBox& combo) : QStyledItemDelegate(&combo), FCombo(combo) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QString family = item.text;
    // With the text emptied, the style draws only the background and selection; the mark, name and
    // sample are then painted over it by hand.
    item.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : FCombo.style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    painter->save();
    const QRect rect = option.rect;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const QPalette::ColorGroup group = FCombo.isEnabled() ? QPalette::Normal : QPalette::Disabled;
    const QColor text = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    int x = rect.left() + 2;
    const int type = index.data(kFontTypeRole).toInt();
    if ((type & kTrueTypeFontType) != 0) {
      // The outline mark: a framed "T".
      const QRect mark(x, rect.top() + (rect.height() - kFontGlyphSize) / 2, kFontGlyphSize, kFontGlyphSize);
      painter->setPen(text);
      painter->drawRect(mark.adjusted(0, 0, -1, -1));
      QFont markFont = FCombo.font();
      markFont.setPixelSize(kFontGlyphSize - 3);
      markFont.setBold(true);
      painter->setFont(markFont);
      painter->drawText(mark, Qt::AlignCenter, QStringLiteral("T"));
      x += kFontGlyphSize + 2;
    } else {
      x += kNoGlyphIndent + 2 - 2;
    }
    painter->setFont(FCombo.font());
    painter->setPen(text);
    painter->drawText(QRect(x, rect.top(), rect.right() - x, rect.height()), Qt::AlignVCenter | Qt::TextSingleLine, family);
    // The sample, lined up at the right edge.
    const QString sample = QStringLiteral("Abc");
    // Reserves one and a half times the sample's width in the combo's own font, as the sample's
    // family may be wider. In a row 200 wide starting at 0, a sample measuring 24 starts at 200 -
    // 36 = 164.
    const int sampleX = rect.left() + rect.width() - QFontMetrics(FCombo.font()).horizontalAdvance(sample) * 3 / 2;
    QFont sampleFont(family);
    // A font set in pixels reports a point size of -1, which is not a usable size; 9 points stand
    // in for it.
    sampleFont.setPointSizeF(FCombo.font().pointSizeF() > 0 ? FCombo.font().pointSizeF() : 9.0);
    painter->setFont(sampleFont);
    painter->drawText(QRect(sampleX, rect.top(), rect.right() - sampleX, rect.height()), Qt::AlignVCenter | Qt::TextSingleLine, sample);
    painter->restore();
  }

  // Raises the style's height where the combo's font needs more, and never lowers it. A font 15
  // high asks for at least 16; a very small one still gets 11, from the mark's size less one.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int height = std::max({QFontMetrics(FCombo.font()).height() + 1, kFontGlyphSize - 1, 9});
    size.setHeight(std::max(size.height(), height));
    return size;
  }

private:
  QComboBox& FCombo;
};

bool sameFontFamily(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

// ---- The lists -------------------------------------------------------------------------------------

bool FontPassesOptions(const TSMFontFace& face, TSMFontListOptions options) {
  // Each option set can only reject, so the options narrow the list together and a value of 0 lets
  // every face through. Asking for OEM fonts only and for no OEM fonts at once leaves nothing.
  if ((options & foAnsiOnly) != 0 && !face.Latin) return false;
  if ((options & foTrueTypeOnly) != 0 && (face.FontType & kTrueTypeFontType) == 0) return false;
  if ((options & foFixedPitchOnly) != 0 && !face.FixedPitch) return false;
  if ((options & foOEMFontsOnly) != 0 && !face.Oem) return false;
  if ((options & foNoOEMFonts) != 0 && face.Oem) return false;
  if ((options & foScalableOnly) != 0 && (face.FontType & kRasterFontType) != 0) return false;
  return true;
}

QList<TSMFontFace> InstalledFontFaces(TSMFontListOptions options) {
  QList<TSMFontFace> faces;
  QStringList families = QFontDatabase::families();
  // Ignoring case puts spellings such as "Arial" and "ARIAL" next to each other. The duplicate
  // check below looks only at the last face kept and relies on this order.
  std::sort(families.begin(), families.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  for (const QString& family : families) {
    // Private families (a leading ".") are the system's own, never offered.
    if (family.isEmpty() || family.startsWith(QLatin1Char('.'))) continue;
    if (!faces.isEmpty() && sameFontFamily(faces.back().Family, family)) continue;
    TSMFontFace face;
    face.Family = family;
    // The database tells only whether a family scales smoothly, so each family gets one of two
    // types: scalable counts as outline, anything else as raster.
    face.FontType = QFontDatabase::isSmoothlyScalable(family) ? kTrueTypeFontType : kRasterFontType;
    face.FixedPitch = QFontDatabase::isFixedPitch(family);
    face.Latin = QFontDatabase::writingSystems(family).contains(QFontDatabase::Latin);
    if (FontPassesOptions(face, options)) faces.append(face);
  }
  return faces;
}

const QStringList& OutlineFontSizes() {
  static const QStringList sizes{QStringLiteral("6"),  QStringLiteral("7"),  QStringLiteral("8"),  QStringLiteral("9"),
                                 QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"), QStringLiteral("13"),
                                 QStringLiteral("14"), QStringLiteral("15"), QStringLiteral("16"), QStringLiteral("17"),
                                 QStringLiteral("18"), QStringLiteral("19"), QStringLiteral("20"), QStringLiteral("22"),
                                 QStringLiteral("24"), QStringLiteral("26"), QStringLiteral("28"), QStringLiteral("30"),
                                 QStringLiteral("32"), QStringLiteral("34"), QStringLiteral("36")};
  return sizes;
}

// Bitmap sizes come out sorted, without repeats or values below 1: 12, 8, 12, 0 becomes "8", "12".
// A known bitmap family with no sizes gives an empty list.
QStringList FontSizesFrom(bool known, bool scalable, const QList<int>& bitmapSizes) {
  // A family the system does not know offers the outline sizes: the user may still type one.
  if (!known || scalable) return OutlineFontSizes();
  QList<int> sizes = bitmapSizes;
  std::sort(sizes.begin(), sizes.end());
  // std::unique drops only equal neighbours, which is why the sort has to come first.
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  QStringList texts;
  for (const int size : sizes) {
    if (size > 0) texts.append(QString::number(size));
  }
  return texts;
}

// The family is matched without regard to case, and the database is then asked under its own
// spelling. An empty or unknown name takes the path of the unknown family.
QStringList FontSizesFor(const QString& family) {
  QString installed;
  for (const QString& candidate : QFontDatabase::families()) {
    if (sameFontFamily(candidate, family)) {
      installed = candidate;
      break;
    }
  }
  if (installed.isEmpty()) return FontSizesFrom(false, true, {});
  return FontSizesFrom(true, QFontDatabase::isSmoothlyScalable(installed), QFontDatabase::pointSizes(installed));
}

// ---- The names combo -------------------------------------------------------------------------------

TSMFontNamesCombo::TSMFontNamesCombo(QWidget* parent) : QComboBox(parent) {
  setMaxVisibleItems(kFontListDropDownCount);
  setEditable(false);
  setItemDelegate(new TFontNameDelegate(*this));
  UpdateItemHeight();
  // FSelecting marks index changes made by the code, which call Change themselves when needed.
  // Without the check SetFontName would report one change twice.
  connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
    if (!FSelecting) Change();
  });
  connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, this, &TSMFontNamesCombo::ResetFontList);
  RebuildFontList();
}

// The partner gets the present family at once instead of waiting for the next change. A null
// pointer ends the link.
void TSMFontNamesCombo::SetFontSizesCombo(TSMFontSizesCombo* sizes) {
  FFontSizesCombo = sizes;
  if (sizes != nullptr) sizes->SetFontName(FontName());
}

void TSMFontNamesCombo::SetDevice(TSMFontDevice value) {
  if (value == FDevice) return;
  FDevice = value;
  ResetFontList();
}

void TSMFontNamesCombo::SetOptions(TSMFontListOptions value) {
  if (value == FOptions) return;
  FOptions = value;
  ResetFontList();
}

// A family not in the list clears the selection, as IndexOfFamily gives -1, and the change is
// reported all the same.
void TSMFontNamesCombo::SetFontName(const QString& value) {
  if (value == FontName()) return;
  FSelecting = true;
  setCurrentIndex(IndexOfFamily(value));
  FSelecting = false;
  Change();
}

int TSMFontNamesCombo::IndexOfFamily(const QString& family) const {
  for (int i = 0; i < count(); ++i) {
    if (sameFontFamily(itemText(i), family)) return i;
  }
  return -1;
}

int TSMFontNamesCombo::FontTypeOf(int index) const { return itemData(index, kFontTypeRole).toInt(); }

// Leaves no family selected, so a caller that wants to keep the selection must read the name
// beforehand and look it up again afterwards.
void TSMFontNamesCombo::RebuildFontList() {
  // Clearing and filling move the current index; with signals blocked, those passing states do not
  // reach Change.
  const QSignalBlocker blocker(this);
  clear();
  // The desktop's and the printers' fonts are one list here: every device lists the same.
  for (const TSMFontFace& face : InstalledFontFaces(FOptions)) {
    addItem(face.Family);
    setItemData(count() - 1, face.FontType, kFontTypeRole);
  }
  // Adding the first item to an empty combo selects it, so that selection is undone here.
  setCurrentIndex(-1);
}

void TSMFontNamesCombo::ResetFontList() {
  FUpdate = true;
  // Read before the rebuild, which loses the selection.
  const QString kept = FontName();
  RebuildFontList();
  FSelecting = true;
  setCurrentIndex(IndexOfFamily(kept));
  FSelecting = false;
  // The partner lists the sizes again, also for the same family: they may have changed.
  if (FFontSizesCombo != nullptr) {
    FFontSizesCombo->SetFontName(FontName());
    // SetFontName returns early when the family is the same, so it alone would leave the old sizes
    // standing. After a real change of family this lists them a second time, with the same result.
    FFontSizesCombo->RebuildSizeList();
  }
  // Cleared before the last check, since Change emits nothing while it is set. Listeners thus hear
  // at most one report, and only when the kept name is no longer the one shown.
  FUpdate = false;
  if (FontName() != kept) Change();
}

// The partner is updated even while FUpdate is set; the flag holds back only the signal.
void TSMFontNamesCombo::Change() {
  if (FFontSizesCombo != nullptr) FFontSizesCombo->SetFontName(FontName());
  if (!FUpdate) emit Changed(this);
}

void TSMFontNamesCombo::UpdateItemHeight() {
  if (view() != nullptr) view()->setMinimumHeight(0);
}

void TSMFontNamesCombo::changeEvent(QEvent* event) {
  QComboBox::changeEvent(event);
  if (event->type() == QEvent::FontChange) UpdateItemHeight();
}

// ---- The sizes combo -------------------------------------------------------------------------------

TSMFontSizesCombo::TSMFontSizesCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // A size typed by the user stays in the edit field and is not added to the list, which keeps
  // just the family's own sizes.
  setInsertPolicy(QComboBox::NoInsert);
  // Typed sizes are limited to whole numbers from 1 to 999, whether or not the list has them.
  lineEdit()->setValidator(new QIntValidator(1, 999, this));
  connect(this, &QComboBox::currentTextChanged, this, [this](const QString&) {
    if (!FUpdate) emit Changed(this);
  });
}

void TSMFontSizesCombo::SetFontName(const QString& value) {
  if (value == FFontName) return;
  FFontName = value;
  RebuildSizeList();
}

// Shows a size without reporting it. The text is set even when the list lacks it: "23" appears in
// the field although the outline sizes go from 22 to 24.
void TSMFontSizesCombo::ShowSize(const QString& size) {
  FUpdate = true;
  const int found = findText(size);
  if (found >= 0) setCurrentIndex(found);
  setEditText(size);
  FUpdate = false;
}

void TSMFontSizesCombo::RebuildSizeList() {
  // The size shown stays: a new family does not take the user's size away.
  FUpdate = true;
  // Saved first, because clearing the list also empties the field and adding items selects the
  // first one.
  const QString shown = currentText();
  clear();
  addItems(FontSizesFor(FFontName));
  const int found = findText(shown);
  if (found >= 0) setCurrentIndex(found);
  // Puts back a size that the new family does not list; for a listed one the text is already the
  // same.
  setEditText(shown);
  FUpdate = false;
}

}  // namespace wexo::app
