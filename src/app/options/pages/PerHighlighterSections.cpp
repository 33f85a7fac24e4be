/** @file PerHighlighterSections.cpp
 *  Fonts, tabs, margins and highlight switches per highlighter on the pages "Highlight and
 *  margin" and "Font and tabs", and the colour rows of the dialog. */
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

#include "app/options/ColorControls.h"
#include "app/options/FontCombos.h"
#include "app/options/HighlighterOptions.h"
#include "app/options/OptionDialog.h"
#include "app/options/OptionSection.h"
#include "app/options/PerHighlighterControls.h"
#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/settings/MemoOptions.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

namespace colors = platform::qt;

// The same width on each row lines the override boxes up in one column, since AddRow puts a
// stretch before them.
constexpr int kOverrideColumnWidth = 24;

QString qtText(const std::u16string& text) { return QString::fromStdU16String(text); }

/** The rows of both pages for the chosen entry. */
class TPerHighlighterView : public QObject {
public:
  // One row ties the model keys to the widgets that show them. The view holds each row through its
  // own pointer, so the address given to signal handlers stays valid while more rows are added.
  struct TRow {
    std::vector<std::u16string> Keys;  // the first decides the override box
    // Visible only while the model reports override boxes for the chosen entry; Refresh decides
    // that.
    QCheckBox* Override = nullptr;
    // Enabled and disabled together by RefreshRow. A font row lists its "Size:" label here as
    // well, so the label greys out with the two combos.
    std::vector<QWidget*> Controls;
    std::function<void()> Show;        // the shown values into the controls, their signals blocked
  };

  // Both hooks run the same full Refresh, so the rows are read again from the model whenever the
  // dialog calls either of them. The view is a child of the dialog, which owns it and deletes it.
  explicit TPerHighlighterView(TOptionDialog& dialog) : QObject(&dialog), FDialog(dialog), FModel(SettingsIni) {
    setObjectName(QStringLiteral("wexoPerHighlighterView"));
    dialog.AddHighlighterHook([this] { Refresh(); });
    dialog.AddShowHook([this] { Refresh(); });
  }

  // Returns the one view of the dialog and creates it on the first call, so the page fillers and
  // AddHighlighterSwitch can be called in whatever order and still share one model and one list of
  // rows.
  static TPerHighlighterView& Of(TOptionDialog& dialog) {
    // The class declares no Q_OBJECT, so findChild cannot tell it from another QObject and the
    // object name alone decides. No other direct child of the dialog may use this name.
    if (auto* found = dialog.findChild<TPerHighlighterView*>(QStringLiteral("wexoPerHighlighterView"), Qt::FindDirectChildrenOnly))
      return *found;
    return *new TPerHighlighterView(dialog);
  }

  [[nodiscard]] THighlighterOptions& Model() noexcept { return FModel; }

  /** A row: its controls after an optional label, then its override box at the right. */
  TRow& AddRow(QBoxLayout& into, QLabel* label, std::vector<QWidget*> controls, std::vector<std::u16string> keys) {
    // The key list must hold at least one key, because its front names the override box here and
    // decides the box's state in Refresh.
    QHBoxLayout& line = TOptionSection::AddRow(into);
    if (label != nullptr) {
      line.addWidget(label);
      if (!controls.empty()) label->setBuddy(controls.front());
    }
    for (QWidget* control : controls) line.addWidget(control);
    line.addStretch(1);
    // The override box is made for each row, also where it may stay hidden, so a change of
    // highlighter only has to switch its visibility.
    auto* box = new QCheckBox;
    box->setObjectName(QStringLiteral("override_") + QString::fromStdU16String(keys.front()));
    box->setToolTip(QObject::tr("Own value of this highlighter"));
    box->setFixedWidth(kOverrideColumnWidth);
    // An explicit hide keeps the box out of sight when its parent is shown; Refresh reveals it
    // once the entry is known.
    box->setVisible(false);
    line.addWidget(box);
    FDialog.Binder().Help(box, 5013, u"Checked: this highlighter has a value of its own; unchecked: it uses the source default.");
    // The keys and controls are moved into the row only here, after the object name and the layout
    // have used them. Show stays empty until the caller sets it on the returned reference.
    FRows.push_back(std::make_unique<TRow>(TRow{std::move(keys), box, std::move(controls), {}}));
    TRow* row = FRows.back().get();
    // Capturing the row pointer is sound because the row itself never moves when FRows grows; only
    // the pointers to the rows do.
    FDialog.Binder().OnChange(box, &QCheckBox::toggled, [this, row] {
      if (FRefreshing) return;
      // All keys of the row gain or lose their own value together. For the brace row this covers
      // both BraceHighlightEnabled and AlwaysBraceHighlightEnabled, although the box reads its
      // state from the first one.
      for (const std::u16string& key : row->Keys) FModel.SetOverride(key, row->Override->isChecked());
      FDialog.MarkModified();
      // Switching the override changes which value applies and whether it may be edited, so the
      // controls are read again. The couplings come after that, because RefreshRow has just
      // overwritten the enabled state they set.
      RefreshRow(*row);
      ApplyCouplings();
    }, ofHighlighters);
    return *row;
  }

  /** The user changed a control: the value goes to the entry (or the Default entry). */
  void Write(std::u16string_view key, const QString& value) {
    // Controls being filled from the model must not write back, or merely choosing another
    // highlighter would store values and mark the dialog as modified.
    if (FRefreshing) return;
    FModel.Write(key, value.toStdU16String());
    FDialog.MarkModified();
  }

  // Switches the model to the chosen section first and then fills each row, so all that follows
  // reads values of the new entry. The couplings run last, on top of finished rows.
  void Refresh() {
    FModel.Choose(FDialog.Styles().Section.toStdU16String());
    FRefreshing = true;
    const bool boxes = FModel.HasOverrideBoxes();
    for (const auto& row : FRows) {
      {
        // Blocked because the toggled handler would call SetOverride, turning the display of an
        // override into a change of it.
        const QSignalBlocker blocker(row->Override);
        row->Override->setVisible(boxes);
        // Without override boxes the box is unchecked as well as hidden, whatever the model would
        // answer for the key.
        row->Override->setChecked(boxes && FModel.Owns(row->Keys.front()));
      }
      RefreshRow(*row);
    }
    for (const QPointer<QLabel>& info : FInfoLabels) {
      if (info != nullptr) info->setText(InfoText());
    }
    FRefreshing = false;
    // FRefreshing is already false here, so Write would no longer hold anything back. A coupling
    // that sets a check box must therefore block that box's signals itself.
    ApplyCouplings();
  }

  // Enables the controls of one row according to its first key and shows their values. It does not
  // run the couplings; a caller that works on a single row has to do so afterwards.
  void RefreshRow(TRow& row) {
    const bool editable = FModel.Editable(row.Keys.front());
    // The old flag is restored instead of cleared, since Refresh calls this in its loop with the
    // flag already set. Clearing it would let the remaining rows write while they are being
    // filled.
    const bool wasRefreshing = FRefreshing;
    FRefreshing = true;
    for (QWidget* control : row.Controls) control->setEnabled(editable);
    // Show is still empty for a row whose caller has not set it, and calling an empty
    // std::function would throw.
    if (row.Show) row.Show();
    FRefreshing = wasRefreshing;
  }

  /** Couplings between boxes: "Always highlight braces" needs "Brace highlighting"; tab
   *  characters are always kept while Tab inserts tabs. */
  std::vector<std::function<void()>> Couplings;
  // Runs in the order of registration after a refresh, an override change or a switch toggled by
  // the user. Each coupling works out its result from the current boxes and the model, so repeated
  // runs do no harm.
  void ApplyCouplings() {
    for (const auto& coupling : Couplings) coupling();
  }

  // Adding a label does not fill it; its text arrives with the next Refresh.
  void AddInfoLabel(QLabel* label) { FInfoLabels.push_back(label); }

  // The test for an empty stem or the Default entry comes first, so the names "Text" and
  // "Terminal" are compared only for an entry that is not the default.
  [[nodiscard]] QString InfoText() const {
    if (FModel.Stem().empty() || FModel.IsDefaultEntry())
      return LangString(u"Options EditMisc", u"222", u"These values are the default of every highlighter.");
    if (FModel.Stem() == u"Text") return LangString(u"Options EditMisc", u"223", u"Values of plain text documents.");
    if (FModel.Stem() == u"Terminal") return LangString(u"Options EditMisc", u"224", u"Values of ASCII art documents.");
    return LangString(u"Options EditMisc", u"225", u"Check a box to give this highlighter a value of its own.");
  }

  [[nodiscard]] bool Refreshing() const noexcept { return FRefreshing; }
  [[nodiscard]] TOptionDialog& Dialog() noexcept { return FDialog; }

private:
  TOptionDialog& FDialog;
  THighlighterOptions FModel;
  // Pointers instead of plain rows, because handlers and callers keep the address of a TRow while
  // later rows are appended.
  std::vector<std::unique_ptr<TRow>> FRows;
  // The labels belong to their pages. A QPointer turns null when its label is destroyed, and
  // Refresh skips it then.
  std::vector<QPointer<QLabel>> FInfoLabels;
  // True while controls are being filled from the model. Write and the handlers of override boxes
  // and font combos return at once in that state.
  bool FRefreshing = false;
};

QLabel* captionLabel(TOptionBinder& b, TOptionText text) {
  auto* label = new QLabel;
  b.Caption(label, text);
  return label;
}

/** A font name and size pair; `hex` lists fixed-pitch families only. */
void addFontRow(TPerHighlighterView& view, QBoxLayout& into, TOptionText caption, std::u16string_view nameKey,
                std::u16string_view sizeKey, const QString& objectName, bool hex, int help,
                const std::function<void(TSMFontNamesCombo&)>& afterChange = {}) {
  // Builds both combos, puts them in one row under two keys and connects them to the model. The
  // name key comes first, so it decides the override box and the enabled state for the size too.
  TOptionBinder& b = view.Dialog().Binder();
  auto* names = new TSMFontNamesCombo;
  auto* sizes = new TSMFontSizesCombo;
  names->setObjectName(objectName);
  sizes->setObjectName(objectName + QStringLiteral("Size"));
  if (hex) names->SetOptions(foFixedPitchOnly | foNoOEMFonts);
  // Ties the size combo to the name combo before any value is shown in either.
  names->SetFontSizesCombo(sizes);
  names->setMinimumWidth(200);
  sizes->setFixedWidth(64);
  auto* sizeLabel = captionLabel(b, {u"Options Plain", u"004", u"Size:"});
  b.Help(names, help);
  b.Help(sizes, help);
  TPerHighlighterView::TRow& row =
      view.AddRow(into, captionLabel(b, caption), {names, sizeLabel, sizes}, {std::u16string(nameKey), std::u16string(sizeKey)});
  // The handlers outlive this call, so they carry their own copies of the keys instead of the
  // views passed in.
  const std::u16string name(nameKey);
  const std::u16string size(sizeKey);
  // Only the name combo is blocked here. What the size combo emits is stopped by the Refreshing
  // test in its handler, since RefreshRow keeps the flag set around Show.
  row.Show = [&view, names, sizes, name, size] {
    const THighlighterOptions& model = view.Model();
    const QSignalBlocker blockNames(names);
    // A name the system lacks shows as the family the editors draw it with.
    names->SetFontName(qtText(InstalledFontFamily(model.Shown(name))));
    sizes->ShowSize(qtText(model.Shown(size)));
  };
  // A hex-view font change writes both keys, whichever combo changed.
  const auto writeBoth = [&view, names, sizes, name, size, hex] {
    view.Write(name, names->FontName());
    if (hex) view.Write(size, sizes->currentText());
  };
  // The callback is copied into the handler, so a temporary passed as the argument, such as the
  // bold-width check, stays usable. It runs only for a change by the user, after the new name is
  // stored.
  b.OnChange(names, &TSMFontNamesCombo::Changed, [writeBoth, names, afterChange, &view] {
    if (view.Refreshing()) return;
    writeBoth();
    if (afterChange) afterChange(*names);
  }, ofHighlighters);
  // For an ordinary font only the size key is written. For the hex view the name goes along, so
  // the entry always receives the pair.
  b.OnChange(sizes, &TSMFontSizesCombo::Changed, [&view, names, sizes, name, size, hex] {
    if (view.Refreshing()) return;
    if (hex) view.Write(name, names->FontName());
    view.Write(size, sizes->currentText());
  }, ofHighlighters);
}

/** A whole number in a spin edit; an emptied field stores the model's empty value. */
QSpinBox* addNumberRow(TPerHighlighterView& view, QBoxLayout& into, TOptionText caption, std::u16string_view key,
                       int minimum, int maximum, const QString& objectName, int help) {
  TOptionBinder& b = view.Dialog().Binder();
  auto* spin = new QSpinBox;
  spin->setObjectName(objectName);
  spin->setRange(minimum, maximum);
  spin->setFixedWidth(72);
  b.Help(spin, help);
  TPerHighlighterView::TRow& row = view.AddRow(into, captionLabel(b, caption), {spin}, {std::u16string(key)});
  const std::u16string name(key);
  // Text that is not a whole number shows as the minimum, and the spin box clamps numbers to its
  // range: a stored "20" for a tab size of 1 to 16 shows as 16. The signals are blocked, so the
  // stored value stays as it was until the user changes it.
  row.Show = [&view, spin, name] {
    const QSignalBlocker blocker(spin);
    bool ok = false;
    const int value = qtText(view.Model().Shown(name)).trimmed().toInt(&ok);
    spin->setValue(ok ? value : spin->minimum());
  };
  // Stores each new value as decimal text, the form in which Show reads it back.
  b.OnChange(spin, &QSpinBox::valueChanged, [&view, spin, name] { view.Write(name, QString::number(spin->value())); }, ofHighlighters);
  // Enter or leaving an emptied field stores what an empty field stands for.
  b.OnChange(spin, &QSpinBox::editingFinished, [&view, spin, name] {
    if (spin->text().trimmed().isEmpty()) view.Write(name, QString());
  }, ofHighlighters);
  return spin;
}

// Unlike the number row, this keeps the text as typed, without trimming or a range.
QLineEdit* addTextRow(TPerHighlighterView& view, QBoxLayout& into, TOptionText caption, std::u16string_view key,
                      const QString& objectName, int help) {
  TOptionBinder& b = view.Dialog().Binder();
  auto* edit = new QLineEdit;
  edit->setObjectName(objectName);
  edit->setMinimumWidth(300);
  b.Help(edit, help);
  TPerHighlighterView::TRow& row = view.AddRow(into, captionLabel(b, caption), {edit}, {std::u16string(key)});
  const std::u16string name(key);
  row.Show = [&view, edit, name] {
    const QSignalBlocker blocker(edit);
    edit->setText(qtText(view.Model().Shown(name)));
  };
  // The signal textEdited comes from typing only and not from setText, and each edit is stored at
  // once, not on leaving the field.
  b.OnChange(edit, &QLineEdit::textEdited, [&view, edit, name] { view.Write(name, edit->text()); }, ofHighlighters);
  return edit;
}

// The keys say which values the override box governs, while the single key is the one this check
// box shows and writes. They differ for the brace row, where two keys hang on one override box.
QCheckBox* addSwitchRow(TPerHighlighterView& view, QBoxLayout& into, TOptionText caption, std::vector<std::u16string> keys,
                        std::u16string_view key, int help) {
  TOptionBinder& b = view.Dialog().Binder();
  auto* box = new QCheckBox;
  b.Caption(box, caption);
  box->setObjectName(QStringLiteral("switch_") + QString::fromStdU16String(std::u16string(key)));
  b.Help(box, help);
  // An empty list means that the switch governs just its own key, which also meets AddRow's need
  // for at least one.
  if (keys.empty()) keys.emplace_back(key);
  TPerHighlighterView::TRow& row = view.AddRow(into, nullptr, {box}, std::move(keys));
  const std::u16string name(key);
  const auto show = [&view, box, name] {
    const QSignalBlocker blocker(box);
    box->setChecked(view.Model().ShownBool(name));
  };
  row.Show = row.Show ? [previous = row.Show, show] { previous(); show(); } : std::function<void()>(show);
  // The switch is stored as "1" or "0", and the couplings follow because another box may depend on
  // this one, as the tab and brace boxes do.
  b.OnChange(box, &QCheckBox::toggled, [&view, box, name] {
    view.Write(name, box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    view.ApplyCouplings();
  }, ofHighlighters);
  return box;
}

/** The bold-width check: a font whose bold face is wider or narrower than its regular one
 *  breaks the columns of highlighted text. */
void checkBoldWidth(TOptionDialog& dialog, QLabel& message, const QString& family, int size) {
  // Clearing first removes a warning left by the previous font, also when the check then ends
  // early.
  message.clear();
  if (dialog.HighlighterIndex() == 1 || family.isEmpty()) return;
  // Both fonts share family and size, so any difference in the width of the sample comes from the
  // bold face alone. A sample of 30 pixels regular and 33 bold sets the warning; 30 and 30 leaves
  // the label empty.
  QFont regular(family);
  regular.setPointSize(size);
  QFont bold = regular;
  bold.setBold(true);
  if (QFontMetrics(bold).horizontalAdvance(QStringLiteral("WXM")) != QFontMetrics(regular).horizontalAdvance(QStringLiteral("WXM"))) {
    message.setText(LangString(u"Messages", u"086",
                               u"Bold text of this font is wider than regular text: highlighted columns may not line up."));
  }
}

// Fills the sections for fonts, tabs, delimiters and auto block. The widgets stay without values
// until the view's Refresh runs, as all of them are shown through rows.
void fillFontsPage(TOptionDialog& dialog, TPerHighlighterView& view) {
  TOptionBinder& b = dialog.Binder();
  auto* fontsInfo = new QLabel;
  fontsInfo->setObjectName(QStringLiteral("lblFontsinfo"));
  fontsInfo->setWordWrap(true);
  dialog.Section(TOptionSectionId::Highlighters).Body().addWidget(fontsInfo);
  view.AddInfoLabel(fontsInfo);

  QVBoxLayout& fonts = dialog.Section(TOptionSectionId::Fonts).Body();
  auto* warning = new QLabel;
  warning->setObjectName(QStringLiteral("lblFontMessage"));
  warning->setWordWrap(true);
  // The check runs later from a signal handler, so it holds the label weakly and does nothing once
  // the label is gone.
  const QPointer<QLabel> message(warning);
  // A function that returns the callback for a given point size. The size is fixed when the row is
  // built, so check(10) measures the text font at 10 points whatever the size combo shows.
  const auto check = [&dialog, message](int size) {
    return [&dialog, message, size](TSMFontNamesCombo& names) {
      if (message != nullptr) checkBoldWidth(dialog, *message, names.FontName(), size);
    };
  };
  addFontRow(view, fonts, {u"Options Plain", u"005", u"Font:"}, u"Font", u"FontSize", QStringLiteral("TextFont"), false, 6001, check(10));
  addFontRow(view, fonts, {u"Options Plain", u"006", u"Alternative font:"}, u"AltFont", u"AltFontSize",
             QStringLiteral("SMFontNamesCombo1"), false, 6002, check(20));
  addFontRow(view, fonts, {u"Options Plain", u"009", u"Print font:"}, u"PrintFont", u"PrintFontSize", QStringLiteral("PrintFont"),
             false, 8012);
  addNumberRow(view, fonts, {u"Options Plain", u"007", u"Line space:"}, u"FontEx", 0, 10, QStringLiteral("TextFontEx"), 6011);

  auto* mapSizes = new QComboBox;
  mapSizes->setObjectName(QStringLiteral("cboDocumentMapFontSize"));
  // The binder may hand over the text more than once. The first call fills the list with "Auto"
  // and 1 to 7; a later one replaces only the first item, which keeps the chosen index.
  b.Text({u"Options EditMisc", u"153", u"Auto"}, [mapSizes](const QString& text) {
    if (mapSizes->count() == 0) {
      mapSizes->addItem(text);
      for (int size = 1; size <= 7; ++size) mapSizes->addItem(QString::number(size));
    } else {
      mapSizes->setItemText(0, text);
    }
  });
  TPerHighlighterView::TRow& mapRow =
      view.AddRow(fonts, captionLabel(b, {u"Options Plain", u"010", u"Document map font size:"}), {mapSizes}, {u"DocumentMapFontSize"});
  // The stored number is the index in the list: 0 is "Auto" and 3 is the item "3". Text that is no
  // number converts to 0, and a stored 12 is clamped to 7.
  mapRow.Show = [&view, mapSizes] {
    const QSignalBlocker blocker(mapSizes);
    mapSizes->setCurrentIndex(std::clamp(qtText(view.Model().Shown(u"DocumentMapFontSize")).toInt(), 0, 7));
  };
  // The signal activated fires for a choice by the user and not for setCurrentIndex, and the index
  // is what gets stored.
  b.OnChange(mapSizes, &QComboBox::activated, [&view, mapSizes] { view.Write(u"DocumentMapFontSize", QString::number(mapSizes->currentIndex())); },
             ofHighlighters);
  addFontRow(view, fonts, {u"Options Plain", u"011", u"Hex view font:"}, u"HexViewFont", u"HexViewFontSize", QStringLiteral("HexFont"),
             true, 8001);
  // Created early because the font rows need it for their check, but added last so that it appears
  // below them.
  fonts.addWidget(warning);

  QVBoxLayout& tabs = dialog.Section(TOptionSectionId::Tabs).Body();
  QCheckBox* preserve = addSwitchRow(view, tabs, {u"Options EditMisc", u"022", u"Preserve tab characters"}, {}, u"PreserveTabs", 6004);
  QCheckBox* spaces = addSwitchRow(view, tabs, {u"Options EditMisc", u"021", u"Tab insert spaces"}, {}, u"TabAsSpaces", 6005);
  addSwitchRow(view, tabs, {u"Options EditMisc", u"010", u"Smart tab"}, {}, u"SmartTab", 6006);
  addNumberRow(view, tabs, {u"Options Plain", u"012", u"Tab size:"}, u"TabSize", 1, 16, QStringLiteral("TextTabSize"), 6011);
  // While Tab inserts tabs, the tab characters in the text stay tabs: shown checked, fixed.
  view.Couplings.push_back([&view, preserve, spaces] {
    if (!spaces->isChecked()) {
      // Without the blocker this forced check mark would count as a change by the user and be
      // written to the entry, even on a plain refresh.
      const QSignalBlocker blocker(preserve);
      preserve->setChecked(true);
      preserve->setEnabled(false);
    } else {
      // Back to what the model allows: the row may still be locked because the highlighter has no
      // own value for this key.
      preserve->setEnabled(view.Model().Editable(u"PreserveTabs"));
    }
  });
  // Switching insert-spaces off keeps the tabs for good: the entry stores it.
  b.OnChange(spaces, &QCheckBox::toggled, [&view, spaces] {
    // The coupling only shows the check mark, so storing it needs this handler. A key that is not
    // editable for the entry is left alone, and Write ignores the call during a refresh.
    if (!spaces->isChecked() && view.Model().Editable(u"PreserveTabs")) view.Write(u"PreserveTabs", QStringLiteral("1"));
  }, ofHighlighters);

  QVBoxLayout& delimiters = dialog.Section(TOptionSectionId::FontDelimiters).Body();
  addTextRow(view, delimiters, {u"Options Plain", u"013", u"Double click:"}, u"SelectDelimiters", QStringLiteral("txtSelectDelimiters"), 6008);
  addTextRow(view, delimiters, {u"Options Plain", u"014", u"Alt+Double click:"}, u"SelectDelimitersAlt",
             QStringLiteral("txtSelectDelimitersAlt"), 6009);

  addSwitchRow(view, dialog.Section(TOptionSectionId::AutoBlock).Body(), {u"Options EditMisc", u"112", u"Auto block"}, {},
               u"AutoBlockOnLine", 6010);
}

void fillMarginsPage(TOptionDialog& dialog, TPerHighlighterView& view) {
  TOptionBinder& b = dialog.Binder();
  auto* marginInfo = new QLabel;
  marginInfo->setObjectName(QStringLiteral("lblMarginInfo"));
  marginInfo->setWordWrap(true);
  dialog.Section(TOptionSectionId::Highlighter).Body().addWidget(marginInfo);
  view.AddInfoLabel(marginInfo);

  QVBoxLayout& highlight = dialog.Section(TOptionSectionId::Highlight).Body();
  addSwitchRow(view, highlight, {u"Options Text Margin", u"028", u"Line highlighting"}, {}, u"LineHighlightEnabled", 5001);
  addSwitchRow(view, highlight, {u"Options Text Margin", u"029", u"Show border"}, {}, u"LineHighlightBorder", 5002);
  // Two keys under one override box, with the brace key in front: it decides whether the row
  // counts as overridden and editable.
  QCheckBox* braces = addSwitchRow(view, highlight, {u"Options Text Margin", u"030", u"Brace highlighting"},
                                   {u"BraceHighlightEnabled", u"AlwaysBraceHighlightEnabled"}, u"BraceHighlightEnabled", 5003);
  // The second key of the brace row: its box sits below, under the same override box.
  auto* always = new QCheckBox;
  always->setObjectName(QStringLiteral("switch_AlwaysBraceHighlightEnabled"));
  b.Caption(always, {u"Options EditMisc", u"205", u"Always highlight braces when cursor is in between"});
  b.Help(always, 5014);
  QHBoxLayout& alwaysRow = TOptionSection::AddRow(highlight);
  alwaysRow.addSpacing(20);
  alwaysRow.addWidget(always);
  alwaysRow.addStretch(1);
  // This box is not a control of any row, so it needs its own handler to store its value.
  b.OnChange(always, &QCheckBox::toggled, [&view, always] {
    view.Write(u"AlwaysBraceHighlightEnabled", always->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  }, ofHighlighters);
  // Takes the place of a Show function for the second box. It both loads the value and sets the
  // enabled state, and it runs after a refresh, an override change and a toggle of the brace box.
  view.Couplings.push_back([&view, braces, always] {
    {
      const QSignalBlocker blocker(always);
      always->setChecked(view.Model().ShownBool(u"AlwaysBraceHighlightEnabled"));
    }
    // Both conditions are needed: brace highlighting must be on, and the entry must be allowed to
    // change the shared row.
    always->setEnabled(braces->isChecked() && view.Model().Editable(u"BraceHighlightEnabled"));
  });
  addSwitchRow(view, highlight, {u"Options EditMisc", u"206", u"Highlight the word at the caret within its block"}, {},
               u"WordHighlightEnabled", 5015);
  addSwitchRow(view, highlight, {u"Options Text Margin", u"031", u"Fold highlighting"}, {}, u"FoldHighlightEnabled", 5004);
  addSwitchRow(view, highlight, {u"Options Text Margin", u"033", u"HTML tags"}, {}, u"HighlightHtmlEnabled", 5005);
  addSwitchRow(view, highlight, {u"Options Text Margin", u"034", u"XML tags"}, {}, u"HighlightXMLEnabled", 5006);

  QVBoxLayout& margins = dialog.Section(TOptionSectionId::Margins).Body();
  addSwitchRow(view, margins, {u"Options Text Margin", u"023", u"Show left margin"}, {}, u"Enabled", 5007);
  addSwitchRow(view, margins, {u"Options Text Margin", u"019", u"Highlight line changes"}, {}, u"HighlightLineChanges", 5008);
  addSwitchRow(view, margins, {u"Options Text Margin", u"017", u"Number on every line"}, {}, u"NumEveryLine", 5009);
  addSwitchRow(view, margins, {u"Options Text Margin", u"024", u"Line numbers"}, {}, u"LineNumbers", 5010);
  addSwitchRow(view, margins, {u"Options Text Margin", u"025", u"Wrap markers"}, {}, u"WrapMarkers", 5011);

  auto* position = new QComboBox;
  position->setObjectName(QStringLiteral("txtMarginPosition"));
  // An editable combo has a line edit, and the validator below is set on it, so this must come
  // first.
  position->setEditable(true);
  // A typed position is used as a value but never joins the list of choices.
  position->setInsertPolicy(QComboBox::NoInsert);
  position->addItems({QStringLiteral("-1"), QStringLiteral("40"), QStringLiteral("60"), QStringLiteral("80"), QStringLiteral("100"),
                      QStringLiteral("120"), QStringLiteral("140"), QStringLiteral("160"), QStringLiteral("180"),
                      QStringLiteral("200"), QStringLiteral("220"), QStringLiteral("240")});
  // Digits only (the "-1" of the list comes from the list); a pasted text is refused as typed.
  position->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-1|[0-9]{0,5}")), position));
  position->setFixedWidth(90);
  TPerHighlighterView::TRow& row =
      view.AddRow(margins, captionLabel(b, {u"Options Text Margin", u"026", u"Right margin:"}), {position}, {u"RightMarginPosition"});
  // The text is set instead of an index, because a stored position such as 95 need not be in the
  // list.
  row.Show = [&view, position] {
    const QSignalBlocker blocker(position);
    position->setEditText(qtText(view.Model().Shown(u"RightMarginPosition")));
  };
  // Fires for typed text as well as for a choice from the list, so each accepted keystroke is
  // stored.
  b.OnChange(position, &QComboBox::currentTextChanged, [&view, position] { view.Write(u"RightMarginPosition", position->currentText()); },
             ofHighlighters);
}

}  // namespace

// Lets other pages place a per-highlighter switch in a layout of their own. The row joins the
// shared view, so it follows the chosen highlighter and has an override box like the rest.
QCheckBox* AddHighlighterSwitch(TOptionDialog& dialog, QBoxLayout& into, TOptionText caption, std::u16string_view key, int help) {
  return addSwitchRow(TPerHighlighterView::Of(dialog), into, caption, {}, key, help);
}

// Binds straight to a setting through the binder and not through the per-highlighter model, so the
// colour is the same for every highlighter. The automatic colour belongs to the button, while the
// default value is what the loader reads when it asks for the key.
TOptionColorButton* BindColorButton(TOptionBinder& b, QBoxLayout& into, TOptionKey key, TColor automatic, TColor defaultValue,
                                    int help) {
  auto* button = new TOptionColorButton(automatic);
  button->setObjectName(QStringLiteral("color_") + QString::fromStdU16String(std::u16string(key.Key)));
  into.addWidget(button);
  b.Help(button, help);
  // The handlers keep a reference to the binder and a copy of the key, so the binder has to
  // outlive the button.
  b.Loader([&b, button, key, defaultValue] {
    TOptionBinder::Quietly(button, [&] { button->SetColor(b.ReadInteger(key, defaultValue)); });
  });
  b.OnChange(button, &TOptionColorButton::ColorChanged, [&b, button, key] { b.WriteInteger(key, button->Color()); });
  return button;
}

TOptionColorEdit* BindColorEdit(TOptionBinder& b, QBoxLayout& into, TOptionText label, TOptionKey key, TColor defaultValue, int help) {
  auto* edit = new TOptionColorEdit;
  edit->setObjectName(QStringLiteral("color_") + QString::fromStdU16String(std::u16string(key.Key)));
  QHBoxLayout& row = TOptionSection::AddRow(into);
  // A label with neither English text nor a key means no caption at all, as for the three indent
  // colours that share the one heading above them.
  if (!label.English.empty() || !label.Key.empty()) {
    auto* caption = new QLabel;
    b.Caption(caption, label);
    caption->setBuddy(edit);
    row.addWidget(caption);
  }
  row.addWidget(edit);
  row.addStretch(1);
  b.Help(edit, help);
  b.Loader([&b, edit, key, defaultValue] {
    TOptionBinder::Quietly(edit, [&] { edit->SetSelectedColor(b.ReadInteger(key, defaultValue)); });
  });
  b.OnChange(edit, &TOptionColorEdit::ColorChanged, [&b, edit, key] { b.WriteInteger(key, edit->SelectedColor()); });
  return edit;
}

void FillOptionColourRows(TOptionDialog& dialog) {
  TOptionBinder& b = dialog.Binder();
  // Search page: a background and a text button per row.
  QVBoxLayout& highlight = dialog.Section(TOptionSectionId::HighlightColors).Body();
  // The keys are views of string literals, which outlive this local table; the bindings go on
  // using them after the function returns.
  const struct {
    TOptionText Caption;
    std::u16string_view BackKey, TextKey;
    TColor BackAutomatic, TextAutomatic, BackDefault, TextDefault;
    int Help;
  } rows[] = {
      {{u"Options Elements", u"061", u"Find results"}, u"HighlightColorFind", u"HighlightColorFindText", colors::RGB(0, 128, 255),
       colors::clWhite, colors::RGB(255, 120, 0), colors::clWhite, 7012},
      {{u"Options Elements", u"062", u"Selection"}, u"HighlightColorSelection", u"HighlightColorSelectionText", colors::RGB(0, 160, 64),
       colors::clWhite, colors::RGB(80, 180, 80), colors::clWhite, 7011},
      {{u"Options Elements", u"063", u"Words"}, u"HighlightColorWords", u"HighlightColorWordsText", colors::clRed, colors::clYellow,
       colors::clRed, colors::clYellow, 7010},
  };
  // A grid: the row's caption, then its background and text buttons under their headings.
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(12);
  highlight.addLayout(grid);
  grid->addWidget(captionLabel(b, {u"Options Elements", u"064", u"Background"}), 0, 1, Qt::AlignHCenter);
  grid->addWidget(captionLabel(b, {u"Options Elements", u"065", u"Text"}), 0, 2, Qt::AlignHCenter);
  // The empty fourth column takes the spare width, which keeps the captions and buttons together
  // at the left.
  grid->setColumnStretch(3, 1);
  // Row 0 holds the headings.
  int line = 1;
  for (const auto& row : rows) {
    grid->addWidget(captionLabel(b, row.Caption), line, 0);
    // BindColorButton adds to a box layout, so each grid cell gets a small one of its own.
    auto* back = new QHBoxLayout;
    auto* text = new QHBoxLayout;
    grid->addLayout(back, line, 1, Qt::AlignHCenter);
    grid->addLayout(text, line, 2, Qt::AlignHCenter);
    BindColorButton(b, *back, {u"EditorMisc", row.BackKey}, row.BackAutomatic, row.BackDefault, row.Help);
    BindColorButton(b, *text, {u"EditorMisc", row.TextKey}, row.TextAutomatic, row.TextDefault, row.Help);
    ++line;
  }

  // Editor 3: the indent-line colours, the fold colour and the spelling line colour.
  QVBoxLayout& structure = dialog.Section(TOptionSectionId::StructuralHighlighting).Body();
  b.Label(structure, {u"Options EditMisc", u"144", u"Line colors"});
  BindColorEdit(b, structure, {}, {u"Customize", u"IndentColor1"}, colors::RGB(48, 218, 48), 3004);
  BindColorEdit(b, structure, {}, {u"Customize", u"IndentColor2"}, colors::RGB(204, 153, 255), 3004);
  BindColorEdit(b, structure, {}, {u"Customize", u"IndentColor3"}, colors::RGB(127, 170, 255), 3004);
  BindColorEdit(b, dialog.Section(TOptionSectionId::Fold).Body(), {u"Options EditMisc", u"143", u"Color:"},
                {u"Customize", u"FoldBorderColor"}, colors::RGB(128, 128, 128), 3013);
  BindColorEdit(b, dialog.Section(TOptionSectionId::Spellcheck).Body(), {u"Options EditMisc", u"142", u"Wavy line color"},
                {u"EditorMisc", u"SpellLineColor"}, colors::clRed, 3020);
}

// The margin and font pages share the view, so a single Refresh serves both. The colour rows use
// only the binder and do not depend on it.
void FillPerHighlighterSections(TOptionDialog& dialog) {
  TPerHighlighterView& view = TPerHighlighterView::Of(dialog);
  fillMarginsPage(dialog, view);
  fillFontsPage(dialog, view);
  FillOptionColourRows(dialog);
}

}  // namespace wexo::app
