/** @file ThemesDialog.cpp */
#include "app/themes/ThemesDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/highlighters/Highlighters.h"
#include "app/program/Main.h"
#include "app/settings/LanguageFiles.h"
#include "app/themes/ColorElementView.h"
#include "app/themes/ColorThemeFile.h"
#include "app/themes/ColorThemeNameForm.h"
#include "app/themes/ThemeColors.h"
#include "app/themes/ThemeSource.h"
#include "app/themes/ThemeTabColours.h"
#include "app/themes/UiStyles.h"
#include "app/themes/webcolor/WebColorDialog.h"
#include "app/window/MainForm.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

namespace tc = platform::qt;

// Runs the theme manager, a modal dialog that edits the settings table in memory and shows the
// result in small previews. Opening takes a snapshot of the table, and choosing a theme then loads
// its style, profile, colour elements and tab colours, each step reading what the one before has
// set. Element colours, new profiles and imports go into the table at once; style and tab colours
// wait in the dialog for OK or Apply. Saving passes the theme to the main window and renews the
// snapshot, while closing without acceptance puts the snapshot back. Callbacks such as PickColor,
// where set, take the place of the matching dialogs.
constexpr QStringView kSeparatorText = u"-----------------------";
// FillHighlighterList has to add the dashes second: index 0 is "All languages", and real
// highlighters start at 2. ShownHighlighter and cboHighlighterSelect rely on that.
constexpr int kSeparatorIndex = 1;
// The texts are stored as they stand in the second part of a theme's entry. The first one has a
// meaning by position, too: cboPanelStylesSelect shows no picture for index 0.
const QStringList kPanelStyles{QStringLiteral("VCLStyle"), QStringLiteral("VS2005"),     QStringLiteral("VS2010"),
                               QStringLiteral("VS2012"),   QStringLiteral("VS2012Blue"), QStringLiteral("VS2012Dark")};

std::u16string themeU16(const QString& text) { return text.toStdU16String(); }

QString themeSettingText(std::u16string_view section, std::u16string_view key, std::u16string_view fallback = {}) {
  return SettingsIni != nullptr ? QString::fromStdU16String(SettingsIni->ReadString(section, key, fallback))
                                : QString::fromStdU16String(std::u16string(fallback));
}

// Gives the painters a colour they can use in any case: system colours are resolved to RGB first,
// and what is still invalid becomes white.
QColor themeQColour(TColor colour) {
  const QColor c = tc::toQColor(tc::colorToRGB(colour));
  return c.isValid() ? c : QColor(Qt::white);
}

// A menu caption without its accelerator marks.
QString plainCaption(QString text) {
  // Double marks are parked as a control character first, so that removing the single ones does
  // not eat them: "&Cut && Paste" becomes "Cut & Paste".
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return text;
}

QString profileCaptionOf(int profile) {
  if (profile == 0) return plainCaption(LangString(u"Menu", u"5013", u"Color profile (default)"));
  return plainCaption(LangString(u"Menu", u"5014", u"Color profile")) + QStringLiteral(" #") + QString::number(profile);
}

// Returns a pointer into the given vector, valid until the rows are replaced, or null when no row
// has exactly this name. Callers supply their own default for null.
const TColorElement* rowNamed(const std::vector<TColorElement>& rows, QStringView name) {
  for (const TColorElement& row : rows) {
    if (row.Name == name) return &row;
  }
  return nullptr;
}

}  // namespace

// ---- Small previews ------------------------------------------------------------------------------

/** A few lines of code in the shown profile's colours: what an editor will look like. */
class TThemeSamplePreview : public QWidget {
public:
  explicit TThemeSamplePreview(QWidget* parent) : QWidget(parent) {
    setMinimumHeight(110);
    // Qt no longer clears the background with this attribute, so paintEvent has to fill the whole
    // widget itself, which its first fillRect does.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
  }
  // Keeps the address and copies nothing, so the vector has to outlive the preview or be replaced
  // by another call. Call it again after a change to the rows, as RefreshPreviews does, to get a
  // repaint.
  void SetRows(const std::vector<TColorElement>* rows) {
    FRows = rows;
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const std::vector<TColorElement> none;
    const std::vector<TColorElement>& rows = FRows != nullptr ? *FRows : none;
    const auto bkOf = [&](QStringView name, TColor fallback) {
      const TColorElement* row = rowNamed(rows, name);
      // A missing row and a row set to "no colour" both give the fallback.
      return row != nullptr && row->ColorBk != tc::clNone ? row->ColorBk : fallback;
    };
    const TColor background = bkOf(u"Default", tc::clWindow);
    painter.fillRect(rect(), themeQColour(background));
    QFont base = font();
    base.setFamily(QStringLiteral("monospace"));
    base.setStyleHint(QFont::Monospace);
    const QFontMetrics fm(base);
    const int lineHeight = fm.height() + 2;
    const int gutterWidth = fm.horizontalAdvance(QStringLiteral("000")) + 8;
    const TColorElement* gutter = rowNamed(rows, u"Gutter");
    painter.fillRect(QRect(0, 0, gutterWidth, height()), themeQColour(gutter != nullptr ? gutter->ColorBk : tc::clBtnFace));
    // Line style 0 draws no gutter line, 1 a dotted one and any higher value a solid one.
    if (const TColorElement* line = rowNamed(rows, u"GutterLine"); line != nullptr && line->LineStyle > 0) {
      painter.setPen(QPen(themeQColour(line->Color), 1, line->LineStyle == 1 ? Qt::DotLine : Qt::SolidLine));
      painter.drawLine(gutterWidth - 1, 0, gutterWidth - 1, height());
    }
    // Each line: runs of (element, text).
    using Run = std::pair<QStringView, QString>;
    // The first part of each run is an element name as the rows carry it. A name without a row is
    // drawn in the window text colour with the base font.
    const std::vector<std::vector<Run>> lines{
        {{u"Comment", QStringLiteral("/* A sample of the theme */")}},
        {{u"Keyword1", QStringLiteral("int")}, {u"Text", QStringLiteral(" main")}, {u"Symbol", QStringLiteral("() {")}},
        {{u"Text", QStringLiteral("  ")}, {u"Keyword1", QStringLiteral("return")}, {u"Text", QStringLiteral(" ")},
         {u"String", QStringLiteral("\"text\"")}, {u"Symbol", QStringLiteral(" + ")}, {u"Number", QStringLiteral("42")},
         {u"Symbol", QStringLiteral(";")}, {u"LineComment", QStringLiteral(" // done")}},
        {{u"Text", QStringLiteral("  selected text")}},
        {{u"Symbol", QStringLiteral("}")}},
    };
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
      const int top = 4 + i * lineHeight;
      const QRect lineRect(gutterWidth, top, width() - gutterWidth, lineHeight);
      if (i == 2) {
        const TColorElement* current = rowNamed(rows, u"LineHighlight");
        if (current != nullptr && current->ColorBk != tc::clNone) painter.fillRect(lineRect, themeQColour(current->ColorBk));
      }
      painter.setFont(base);
      painter.setPen(themeQColour(gutter != nullptr ? gutter->Color : tc::clBtnText));
      painter.drawText(QRect(0, top, gutterWidth - 4, lineHeight), Qt::AlignRight | Qt::AlignVCenter, QString::number(i + 1));
      int x = gutterWidth + 6;
      for (const auto& [name, text] : lines[static_cast<std::size_t>(i)]) {
        const TColorElement* row = rowNamed(rows, name);
        QFont runFont = base;
        TColor fore = row != nullptr ? row->Color : tc::clWindowText;
        // Without its own background a run stays unfilled, so the page or the current-line colour
        // painted before shows through.
        TColor back = row != nullptr && row->EnableColorBk ? row->ColorBk : tc::clNone;
        if (row != nullptr) {
          runFont.setBold(row->FontBold);
          runFont.setItalic(row->FontItalic);
          runFont.setUnderline(row->FontUnderline);
        }
        // The selection replaces just the two colours; the font flags set above stay. A
        // transparent selection has its background in a field of its own.
        if (i == 3) {
          const TColorElement* selection = rowNamed(rows, u"Selection");
          if (selection != nullptr) {
            fore = selection->Color;
            back = selection->ColorTransparent ? selection->ColorBkT : selection->ColorBk;
          }
        }
        // Measured with the run's own font, since bold text is wider than the base font. The fill
        // has exactly this width and the next run starts at its end, so neighbouring backgrounds
        // meet without a gap.
        const int advance = QFontMetrics(runFont).horizontalAdvance(text);
        if (back != tc::clNone) painter.fillRect(QRect(x, top, advance, lineHeight), themeQColour(back));
        painter.setFont(runFont);
        painter.setPen(themeQColour(fore));
        painter.drawText(QRect(x, top, advance + 2, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += advance;
      }
    }
  }

private:
  // Not owned; null until the first SetRows, and then the page is painted with default colours.
  const std::vector<TColorElement>* FRows = nullptr;
};

/** A miniature window in a user-interface style's palette. */
class TStylePreview : public QWidget {
public:
  explicit TStylePreview(QWidget* parent) : QWidget(parent) { setMinimumSize(220, 180); }
  void SetStyleName(const QString& name) {
    FName = name;
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The palette is looked up by name for the painting alone, so a style can be looked at without
    // being activated for the program.
    const QPalette pal = TUiStyles::PaletteOf(FName);
    const QRect frame = rect().adjusted(4, 4, -5, -5);
    painter.fillRect(frame, pal.color(QPalette::Window));
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawRect(frame);
    const QRect title(frame.left() + 1, frame.top() + 1, frame.width() - 1, 22);
    painter.fillRect(title, pal.color(QPalette::Highlight));
    painter.setPen(pal.color(QPalette::HighlightedText));
    painter.drawText(title.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, FName);
    const QRect menu(frame.left() + 1, title.bottom() + 1, frame.width() - 1, 20);
    painter.fillRect(menu, pal.color(QPalette::Button));
    painter.setPen(pal.color(QPalette::ButtonText));
    painter.drawText(menu.adjusted(6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("File   Edit   View"));
    // The height leaves room for the button below. At the minimum size of 220 x 180 the frame ends
    // at 174 and the menu at 46, so the page is 174 - 46 - 44 = 84 high, from 54 to 137, and the
    // button starts at 144.
    const QRect page(frame.left() + 8, menu.bottom() + 8, frame.width() - 16, frame.bottom() - menu.bottom() - 44);
    painter.fillRect(page, pal.color(QPalette::Base));
    painter.setPen(pal.color(QPalette::Text));
    painter.drawText(page.adjusted(6, 4, 0, 0), Qt::AlignTop | Qt::AlignLeft, QStringLiteral("Text"));
    painter.setPen(pal.color(QPalette::Disabled, QPalette::Text));
    painter.drawText(page.adjusted(6, 24, 0, 0), Qt::AlignTop | Qt::AlignLeft, QStringLiteral("Disabled"));
    const QRect button(frame.right() - 90, frame.bottom() - 30, 80, 24);
    painter.fillRect(button, pal.color(QPalette::Button));
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawRect(button);
    painter.setPen(pal.color(QPalette::ButtonText));
    painter.drawText(button, Qt::AlignCenter, QStringLiteral("OK"));
  }

private:
  QString FName;
};

/** Three sample document tabs: active, inactive, and capturing the clipboard. */
class TTabColourPreview : public QWidget {
public:
  explicit TTabColourPreview(QWidget* parent) : QWidget(parent) { setMinimumHeight(64); }
  // Same order as the dialog's FTabColours: active start, active end, active text, inactive text,
  // capture start, capture end. PaintTabPreview copies the array as a whole, so the two have to
  // stay in step.
  TColor Colours[6] = {};
  TColor InactiveBack = 0;
  TColor EditorBack = 0;
  bool Bold = false;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), themeQColour(InactiveBack));
    // The sample tabs start at 6 and are 28 high, so they end at 34, where the editor background
    // begins.
    painter.fillRect(QRect(0, 34, width(), height() - 34), themeQColour(EditorBack));
    const auto tab = [&](int left, TColor from, TColor to, TColor text, bool bold, const QString& caption) {
      const QRect r(left, 6, 90, 28);
      QLinearGradient gradient(r.topLeft(), r.bottomLeft());
      gradient.setColorAt(0, themeQColour(from));
      gradient.setColorAt(1, themeQColour(to));
      painter.fillRect(r, gradient);
      painter.setPen(palette().color(QPalette::Mid));
      painter.drawRect(r.adjusted(0, 0, -1, 0));
      QFont f = font();
      f.setBold(bold);
      painter.setFont(f);
      painter.setPen(themeQColour(text));
      painter.drawText(r, Qt::AlignCenter, caption);
    };
    tab(8, Colours[0], Colours[1], Colours[2], Bold, QStringLiteral("aa.txt"));
    // One colour for both ends of the gradient gives the flat face of an inactive tab. The
    // capturing tab below borrows the active tab's text colour, as it has none of its own.
    tab(100, InactiveBack, InactiveBack, Colours[3], false, QStringLiteral("bb.txt"));
    tab(192, Colours[4], Colours[5], Colours[2], false, QStringLiteral("cc.txt"));
  }
};

// ---- Free helpers ---------------------------------------------------------------------------------

bool IsValidThemeName(const QString& name) {
  // Outer blanks make a name invalid rather than being trimmed here, so a caller that wants to
  // accept them trims first, as btnNewThemeClick does.
  if (name.isEmpty() || name != name.trimmed() || name.size() > 64) return false;
  if (name == QStringLiteral(".") || name == QStringLiteral("..")) return false;
  // The comma separates names in the stored theme list and "#" introduces a profile number, so
  // either one inside a name would be read as something else. The slashes and the colon would turn
  // the name into a path where it becomes a file name.
  static const QString kForbidden = QStringLiteral(",|=[]#;/\\:*?\"<>");
  for (const QChar c : name) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || kForbidden.contains(c)) return false;
  }
  return true;
}

// Lists the profiles found as a section or as a file. Counting from 1 stops at the first gap, so
// with #1, #2 and #4 the result ends at 2. Profile 0 is tested by itself, and its absence does not
// stop the others.
QList<int> ThemeProfileNumbers(const TCustomIniFile& ini, const QString& theme) {
  QList<int> numbers;
  const auto exists = [&](int profile) {
    return ini.SectionExists(themeU16(ThemeSectionName(theme, profile))) || !ThemeFilePath(theme, profile).isEmpty();
  };
  if (exists(0)) numbers << 0;
  for (int profile = 1; profile < 1000 && exists(profile); ++profile) numbers << profile;
  return numbers;
}

// Removes the theme's own section and its numbered profiles, ignoring case. For "Night" that
// covers "Theme_Night" and "Theme_night #2", but not "Theme_Nightfall" or "Theme_Night #2b". The
// names are collected before the first erase, so the loop does not walk a changing list.
void EraseThemeSections(TCustomIniFile& ini, const QString& theme) {
  const QString own = ThemeSectionName(theme);
  const QString profilePrefix = own + QStringLiteral(" #");
  TElWideStringList sections;
  ini.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) {
    const QString name = QString::fromStdU16String(sections.Get(i));
    bool profile = false;
    if (name.startsWith(profilePrefix, Qt::CaseInsensitive)) {
      const QString digits = name.mid(profilePrefix.size());
      bool ok = false;
      (void)digits.toInt(&ok);
      // The digit test comes on top of toInt, which would also take a sign or blanks around the
      // number.
      profile = ok && !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); });
    }
    if (profile || name.compare(own, Qt::CaseInsensitive) == 0) ini.EraseSection(themeU16(name));
  }
}

// ---- The dialog -----------------------------------------------------------------------------------

TThemesForm::TThemesForm(TMainForm* main, QWidget* parent) : QDialog(parent != nullptr ? parent : main), FMain(main) {
  setObjectName(QStringLiteral("ThemesForm"));
  setWindowTitle(LangString(u"Addons", u"074", u"Theme Manager"));
  setModal(true);
  setMinimumSize(610, 610);
  resize(685, 613);
  // What Cancel returns to; the disk is not written before OK or Apply.
  TakeSnapshot();
  // The controls have to exist before the lists are filled, and both lists before a theme is
  // selected. The snapshot above comes before all of them, because selecting a theme may import a
  // section into the table.
  BuildControls();
  FillHighlighterList();
  FillThemeList();
  cbThemeBorder->setChecked(SettingsIni == nullptr || SettingsIni->ReadBool(u"VisualThemes", u"StyleBorder", true));
  const QString active = SettingsIni != nullptr ? ActiveThemeName(*SettingsIni) : QStringLiteral("Windows");
  const int activeIndex = cboThemes->findText(active);
  // An active theme that is not in the list gives -1, and the dialog then opens on the first
  // entry, "Windows".
  cboThemes->setCurrentIndex(std::max(0, activeIndex));
  // Setting the index in code does not send activated(), so the handler is called by hand.
  cboThemesSelect();

  // Size and page as last left (stored at 96 DPI).
  const double scale = logicalDpiY() > 0 ? logicalDpiY() / 96.0 : 1.0;
  if (SettingsIni != nullptr) {
    const int width96 = SettingsIni->ReadInteger(u"Window", u"ThemeManagerWidth", 0);
    const int height96 = SettingsIni->ReadInteger(u"Window", u"ThemeManagerHeight", 0);
    // A size is taken only when both numbers are stored. At 144 DPI the scale is 1.5, so a stored
    // width of 685 opens at 1028 pixels, and the minimum size still holds.
    if (width96 > 0 && height96 > 0) {
      resize(std::max(minimumWidth(), static_cast<int>(std::lround(width96 * scale))),
             std::max(minimumHeight(), static_cast<int>(std::lround(height96 * scale))));
    }
    const int page = SettingsIni->ReadInteger(u"Window", u"ThemeManagerPage", 0);
    // A stored page number outside the tabs is moved to the nearest existing one.
    RzPageControl1->setCurrentIndex(std::clamp(page, 0, RzPageControl1->count() - 1));
  }
  // Has to come last: selecting the theme above has switched Apply on, although the user has
  // changed nothing yet.
  SetApplyEnabled(false);
}

TThemesForm::~TThemesForm() = default;

// Creates the controls page by page and connects them at the end. The combo boxes use activated(),
// which reports choices by the user and not changes made in code, so filling a list starts no
// handler and code that sets an index has to call the matching select method itself.
void TThemesForm::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(LangString(u"Addons", u"062", u"Theme:"), this));
  cboThemes = new QComboBox(this);
  cboThemes->setObjectName(QStringLiteral("cboThemes"));
  cboThemes->setMinimumWidth(220);
  top->addWidget(cboThemes, 1);
  btnNewTheme = new QToolButton(this);
  btnNewTheme->setText(QStringLiteral("+"));
  btnNewTheme->setToolTip(LangString(u"Hints", u"410", u"New theme"));
  btnDeleteTheme = new QToolButton(this);
  btnDeleteTheme->setText(QStringLiteral("-"));
  btnDeleteTheme->setToolTip(LangString(u"Hints", u"411", u"Remove theme"));
  top->addWidget(btnNewTheme);
  top->addWidget(btnDeleteTheme);
  layout->addLayout(top);

  RzPageControl1 = new QTabWidget(this);
  layout->addWidget(RzPageControl1, 1);

  // User-interface style.
  auto* stylePage = new QWidget(RzPageControl1);
  auto* styleLayout = new QGridLayout(stylePage);
  styleLayout->addWidget(new QLabel(LangString(u"Addons", u"015", u"IDE style"), stylePage), 0, 0);
  cboStyles = new QComboBox(stylePage);
  // Holds the styles known when the dialog is built. A theme that names another one leaves this
  // box without a choice.
  cboStyles->addItems(TUiStyles::Names());
  styleLayout->addWidget(cboStyles, 1, 0);
  styleLayout->addWidget(new QLabel(LangString(u"Addons", u"014", u"Panel style"), stylePage), 2, 0);
  cboPanelStyles = new QComboBox(stylePage);
  cboPanelStyles->addItems(kPanelStyles);
  styleLayout->addWidget(cboPanelStyles, 3, 0);
  Image1 = new QLabel(stylePage);
  Image1->setVisible(false);
  Image1->setFixedSize(242, 283);
  Image1->setScaledContents(true);
  styleLayout->addWidget(Image1, 4, 0, Qt::AlignTop);
  FPreview = new TStylePreview(stylePage);
  styleLayout->addWidget(FPreview, 0, 1, 6, 1);
  cbThemeBorder = new QCheckBox(LangString(u"Options Customize", u"189", u"Theme border and title bar"), stylePage);
  styleLayout->addWidget(cbThemeBorder, 6, 0, 1, 2);
  // The window manager draws every window's border and title bar here: the box would change
  // nothing, so it stays hidden and its stored value is written back as it was read.
  cbThemeBorder->setVisible(false);
  styleLayout->setRowStretch(5, 1);
  styleLayout->setColumnStretch(1, 1);
  RzPageControl1->addTab(stylePage, LangString(u"Addons", u"071", u"User interface"));

  // Editor colours.
  auto* colourPage = new QWidget(RzPageControl1);
  auto* colourLayout = new QVBoxLayout(colourPage);
  auto* chooser = new QHBoxLayout;
  chooser->addWidget(new QLabel(LangString(u"Addons", u"005", u"&Highlighter").remove(QLatin1Char('&')), colourPage));
  cboHighlighter = new QComboBox(colourPage);
  cboHighlighter->setObjectName(QStringLiteral("cboHighlighter"));
  chooser->addWidget(cboHighlighter, 1);
  cboProfiles = new QComboBox(colourPage);
  cboProfiles->setObjectName(QStringLiteral("cboProfiles"));
  chooser->addWidget(cboProfiles, 1);
  btnColorsMenu = new QToolButton(colourPage);
  btnColorsMenu->setText(QStringLiteral("\u2261"));
  colorsMenu = new QMenu(btnColorsMenu);
  mProfileAdd = colorsMenu->addAction(LangString(u"Menu", u"10102", u"Add profile"));
  colorsMenu->addSeparator();
  menuImportFromFile = colorsMenu->addAction(LangString(u"Addons", u"076", u"Import from file..."));
  menuExportToFile = colorsMenu->addAction(LangString(u"Addons", u"075", u"Export to file..."));
  colorsMenu->addSeparator();
  mProfileDelete = colorsMenu->addAction(LangString(u"Menu", u"10103", u"Delete..."));
  btnColorsMenu->setMenu(colorsMenu);
  btnColorsMenu->setPopupMode(QToolButton::InstantPopup);
  chooser->addWidget(btnColorsMenu);
  colourLayout->addLayout(chooser);
  ListView1 = new TColorElementListView(colourPage);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  colourLayout->addWidget(ListView1, 3);
  FSample = new TThemeSamplePreview(colourPage);
  colourLayout->addWidget(FSample, 1);
  RzPageControl1->addTab(colourPage, LangString(u"Addons", u"072", u"Editor colors"));

  // Tab colours.
  auto* tabPage = new QWidget(RzPageControl1);
  auto* tabLayout = new QVBoxLayout(tabPage);
  FTabPreview = new TTabColourPreview(tabPage);
  tabLayout->addWidget(FTabPreview);
  const QString captions[6] = {
      LangString(u"Options Customize", u"072", u"Gradient start"), LangString(u"Options Customize", u"073", u"Gradient end"),
      LangString(u"Options Customize", u"144", u"Text"),           LangString(u"Options Customize", u"144", u"Text"),
      LangString(u"Options Customize", u"072", u"Gradient start"), LangString(u"Options Customize", u"073", u"Gradient end")};
  const QString groups[3] = {LangString(u"Options Customize", u"142", u"Active tab"),
                             LangString(u"Options Customize", u"143", u"Inactive tab"),
                             LangString(u"Options Customize", u"099", u"Capture clipboard")};
  // Maps the six colour buttons to the three boxes: start, end and text of the active tab, text of
  // the inactive one, start and end for the clipboard. The button number is also the index into
  // FTabColours and into the keys written by SaveThemeSettings.
  const int groupOf[6] = {0, 0, 0, 1, 2, 2};
  QGroupBox* boxes[3];
  QFormLayout* forms[3];
  for (int g = 0; g < 3; ++g) {
    boxes[g] = new QGroupBox(groups[g], tabPage);
    forms[g] = new QFormLayout(boxes[g]);
    tabLayout->addWidget(boxes[g]);
  }
  for (int i = 0; i < 6; ++i) {
    FTabColourButtons[i] = new QPushButton(tabPage);
    FTabColourButtons[i]->setMinimumWidth(90);
    forms[groupOf[i]]->addRow(captions[i], FTabColourButtons[i]);
    // The number is captured by value, as the loop variable is gone when a click arrives.
    connect(FTabColourButtons[i], &QPushButton::clicked, this, [this, i] { ChooseTabColour(i); });
  }
  cbBoldFontActiveTab = new QCheckBox(LangString(u"Options Customize", u"102", u"Bold font in active tab"), tabPage);
  forms[0]->addRow(QString(), cbBoldFontActiveTab);
  tabLayout->addStretch(1);
  RzPageControl1->addTab(tabPage, LangString(u"Addons", u"079", u"Tab colors"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOK = new QPushButton(LangString(u"Buttons", u"100", u"OK"), this);
  btnCancel = new QPushButton(LangString(u"Buttons", u"101", u"Cancel"), this);
  btnApply = new QPushButton(LangString(u"Buttons", u"153", u"Apply"), this);
  btnOK->setDefault(true);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnApply);
  layout->addLayout(buttons);

  connect(cboThemes, &QComboBox::activated, this, [this] { cboThemesSelect(); });
  connect(btnNewTheme, &QToolButton::clicked, this, [this] { btnNewThemeClick(); });
  connect(btnDeleteTheme, &QToolButton::clicked, this, [this] { btnDeleteThemeClick(); });
  connect(cboStyles, &QComboBox::activated, this, [this] {
    cboStylesSelect();
    LoadTabColors();  // the tab defaults follow the style
  });
  connect(cboPanelStyles, &QComboBox::activated, this, [this] { cboPanelStylesSelect(); });
  connect(cbThemeBorder, &QCheckBox::clicked, this, [this] { SetApplyEnabled(true); });
  connect(cboHighlighter, &QComboBox::activated, this, [this] { cboHighlighterSelect(); });
  connect(cboProfiles, &QComboBox::activated, this, [this] { cboProfilesSelect(); });
  connect(colorsMenu, &QMenu::aboutToShow, this, [this] { colorsMenuPopup(); });
  connect(mProfileAdd, &QAction::triggered, this, [this] { mProfileAddClick(); });
  connect(mProfileDelete, &QAction::triggered, this, [this] { mProfileDeleteClick(); });
  connect(menuImportFromFile, &QAction::triggered, this, [this] { ImportColorThemeFile(); });
  connect(menuExportToFile, &QAction::triggered, this, [this] { ExportColorTheme(); });
  connect(ListView1, &TColorElementListView::ElementClicked, this, [this](int row, int code) { ElementClicked(row, code); });
  connect(cbBoldFontActiveTab, &QCheckBox::clicked, this, [this] {
    PaintTabPreview();
    SetApplyEnabled(true);
  });
  connect(btnOK, &QPushButton::clicked, this, [this] {
    // The dialog stays open when saving reports a failure, so the choices are not lost.
    if (SaveThemeSettings()) accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnApply, &QPushButton::clicked, this, [this] { btnApplyClick(); });
}

QWidget* TThemesForm::SamplePreview() const { return FSample; }

// An empty combo box counts as "Windows", which keeps the section name complete.
QString TThemesForm::ShownTheme() const {
  const QString theme = cboThemes->currentText();
  return theme.isEmpty() ? QStringLiteral("Windows") : theme;
}

// Uses FShownProfile and not the combo box, so the number has to be set before anything asks for
// the section, as cboProfilesSelect does.
QString TThemesForm::ShownSection() const { return ThemeSectionName(ShownTheme(), FShownProfile); }

// No choice, "All languages" and the dashes all give an empty string, which stands for the colours
// shared by all highlighters.
QString TThemesForm::ShownHighlighter() const {
  const int index = cboHighlighter->currentIndex();
  return index <= kSeparatorIndex ? QString() : cboHighlighter->itemData(index).toString();
}

// Copies the whole table, not just the theme keys, so that a restore also undoes sections added by
// an import. It is taken on opening and again after each save.
void TThemesForm::TakeSnapshot() {
  FSnapshot.Clear();
  if (SettingsIni != nullptr) SettingsIni->GetStrings(FSnapshot);
}

// Replaces the table as a whole. Whatever should survive a Cancel, such as the window size, has to
// be written after this call.
void TThemesForm::RestoreSnapshot() {
  if (SettingsIni == nullptr) return;
  SettingsIni->SetStrings(FSnapshot);
}

void TThemesForm::SetApplyEnabled(bool enabled) { btnApply->setEnabled(enabled); }

// Puts four fixed entries in front, then the active highlighters by caption. The item data holds
// the highlighter's own name, because captions may be translated and cannot serve as a key.
void TThemesForm::FillHighlighterList() {
  cboHighlighter->clear();
  cboHighlighter->addItem(LangString(u"Options Syntax", u"034", u"All languages"), QString());
  cboHighlighter->addItem(kSeparatorText.toString(), QString());
  cboHighlighter->addItem(LangString(u"Options Plain", u"001", u"Plain text"), QStringLiteral("Text"));
  cboHighlighter->addItem(LangString(u"Options Ascii", u"001", u"ASCII art"), QStringLiteral("Terminal"));
  QList<std::pair<QString, QString>> named;
  for (const QString& name : ActiveHighlighters(SettingsIni)) {
    const QString caption = FMain != nullptr ? FMain->HighlighterCaption(name) : name;
    named.append({caption.isEmpty() ? name : caption, name});
  }
  std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first, Qt::CaseInsensitive) < 0; });
  for (const auto& [caption, name] : named) {
    // A caption already in the list, including the fixed ones, is not added again, so of two
    // highlighters with one caption the first is kept.
    if (cboHighlighter->findText(caption) < 0) cboHighlighter->addItem(caption, name);
  }
}

// Fills the box from the stored list or, when there is none, from the theme files. "Windows" is
// put first even if the stored list lacks it, and btnDeleteThemeClick counts on finding it at
// index 0.
void TThemesForm::FillThemeList() {
  QStringList names;
  if (SettingsIni != nullptr && SettingsIni->ValueExists(u"VisualThemes", u"Themes")) {
    for (const QString& name : themeSettingText(u"VisualThemes", u"Themes").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
      if (!names.contains(name)) names.append(name);
    }
  } else {
    // The list the Themes menu shows before one is stored.
    names = ThemesWithFiles();
  }
  names.sort(Qt::CaseInsensitive);
  names.removeAll(QStringLiteral("Windows"));
  names.prepend(QStringLiteral("Windows"));
  cboThemes->clear();
  cboThemes->addItems(names);
}

void TThemesForm::FillProfileList() {
  cboProfiles->clear();
  const QString theme = ShownTheme();
  QList<int> numbers = SettingsIni != nullptr ? ThemeProfileNumbers(*SettingsIni, theme) : QList<int>{};
  if (!numbers.contains(0)) numbers.prepend(0);  // the theme's own section always exists once shown
  for (const int profile : numbers) {
    const QString caption = profileCaptionOf(profile);
    cboProfiles->addItem(caption, profile);
  }
  const int index = cboProfiles->findData(FShownProfile);
  // The shown profile may be gone or belong to another theme: with 3 shown and only 0, 1 and 2
  // listed, it falls back to 0. The caller runs cboProfilesSelect next, which loads the colours.
  if (index < 0) FShownProfile = 0;
  cboProfiles->setCurrentIndex(std::max(0, cboProfiles->findData(FShownProfile)));
}

// Shows another theme without making it the active one. The order matters: the section has to
// exist before its profiles and elements are read, and the style box and the element rows have to
// be set before the tab colours, which use both.
void TThemesForm::cboThemesSelect() {
  const QString theme = ShownTheme();
  btnDeleteTheme->setEnabled(theme != QStringLiteral("Windows"));
  // The entry reads "style,panel style". A theme without one gets the defaults given here, and an
  // entry with one part leaves the panel box without a choice.
  const QStringList parts = themeSettingText(u"VisualThemes", themeU16(theme), u"Windows,VCLStyle").split(QLatin1Char(','));
  if (SettingsIni != nullptr && !SettingsIni->SectionExists(themeU16(ThemeSectionName(theme)))) {
    // A theme with a file of its own takes it, any other the fallback theme's colours; in
    // memory only, so that Cancel drops them.
    const TColorThemeImportResult result = ImportSyntaxColors(*SettingsIni, theme, {}, {}, false, {}, ColorThemeFolders());
    if (!result.message.isEmpty()) ShowErrorMessage(result.message);
  }
  const int style = cboStyles->findText(parts.value(0));
  // A style that is not loaded gives -1: the preview is hidden, and SaveThemeSettings stores
  // "Windows" unless another style is chosen.
  cboStyles->setCurrentIndex(style);
  cboStylesSelect();
  cboPanelStyles->setCurrentIndex(cboPanelStyles->findText(parts.value(1)));
  cboPanelStylesSelect();
  // The profiles are the shown theme's; the active one's number only when it is the active theme.
  const bool active = SettingsIni != nullptr && ActiveThemeName(*SettingsIni) == theme;
  FShownProfile = active && SettingsIni != nullptr ? std::max(0, ActiveColorScheme(*SettingsIni)) : 0;
  FillProfileList();
  cboProfilesSelect();
  cboHighlighter->setCurrentIndex(0);
  cboHighlighterSelect();
  // Has to follow cboHighlighterSelect, since the editor background is taken from the "Default"
  // row it has just loaded.
  LoadTabColors();
  SetApplyEnabled(true);
}

void TThemesForm::cboStylesSelect() {
  FPreview->SetStyleName(cboStyles->currentText());
  // The system style needs no picture of itself, and an empty choice has none to show.
  FPreview->setVisible(cboStyles->currentText() != kSystemUiStyle && !cboStyles->currentText().isEmpty());
  SetApplyEnabled(true);
}

void TThemesForm::cboPanelStylesSelect() {
  const QString panel = cboPanelStyles->currentText();
  // Pictures that are missing show nothing: no message on every theme chosen.
  QString picture = IsSafeColorThemeName(panel) ? FindDataFile(QStringLiteral("Styles/") + panel + QStringLiteral(".png")) : QString();
  // A name that cannot be part of a file name or has no picture gets Empty.png instead. If that is
  // missing as well, the pixmap is null and the label stays hidden.
  if (picture.isEmpty() || !QFileInfo(picture).isFile()) picture = FindDataFile(QStringLiteral("Styles/Empty.png"));
  const QPixmap pixmap(picture);
  Image1->setPixmap(pixmap);
  Image1->setVisible(!pixmap.isNull() && cboPanelStyles->currentIndex() > 0);
  SetApplyEnabled(true);
}

void TThemesForm::cboHighlighterSelect() {
  // The dashes can be picked like any entry, so the choice moves on to "All languages" before a
  // highlighter is read from it.
  if (cboHighlighter->currentIndex() == kSeparatorIndex) cboHighlighter->setCurrentIndex(0);
  const QString hl = ShownHighlighter();
  if (SettingsIni == nullptr) return;
  // Loads the rows anew from the table, so what was changed in the old rows has to be stored by
  // then; ElementClicked stores each change at once. The previews are refreshed afterwards because
  // they read the list's rows.
  ListView1->SetRows(LoadColorElements(*SettingsIni, {ShownSection(), hl}, ElementSyntaxFile(hl)), !hl.isEmpty());
  RefreshPreviews();
}

void TThemesForm::cboProfilesSelect() {
  const int profile = cboProfiles->currentData().toInt();
  FShownProfile = std::max(0, profile);
  const QString section = ShownSection();
  // Profile 0 is left out, as cboThemesSelect has filled the theme's own section already. A
  // profile known only by its file is brought into the table here, so that its elements can be
  // read.
  if (SettingsIni != nullptr && FShownProfile > 0 && !SettingsIni->SectionExists(themeU16(section))) {
    const QString name = ShownTheme() + QStringLiteral(" #") + QString::number(FShownProfile);
    const QString file = ThemeFilePath(ShownTheme(), FShownProfile);
    if (!file.isEmpty()) (void)ImportSyntaxColors(*SettingsIni, name, {}, {}, false, file, ColorThemeFolders());
  }
  // Choosing a profile of the active theme shows it in the editors at once; Cancel undoes it.
  if (SettingsIni != nullptr && ActiveThemeName(*SettingsIni) == ShownTheme() &&
      ActiveColorScheme(*SettingsIni) != FShownProfile) {
    // Written before the editors are themed, because they find their section through this number.
    SettingsIni->WriteInteger(u"VisualThemes", u"ActiveColorScheme", FShownProfile);
    if (FMain != nullptr) FMain->ApplyThemeToAllEditors();
    // Tells done() to theme the editors once more after a Cancel has put the former number back.
    FEditorsPreviewed = true;
  }
  cboHighlighterSelect();
}

void TThemesForm::RefreshPreviews() {
  FSample->SetRows(&ListView1->Rows());
  PaintTabPreview();
}

void TThemesForm::colorsMenuPopup() {
  mProfileDelete->setVisible(CanDeleteProfile());
  const int last = cboProfiles->itemData(cboProfiles->count() - 1).toInt();
  // The entry names the profile it would remove, for example "Delete... (#3)", which is the last
  // one and not necessarily the one shown.
  mProfileDelete->setText(LangString(u"Menu", u"10103", u"Delete...") + QStringLiteral(" (#") + QString::number(last) +
                          QLatin1Char(')'));
}

// Just the last profile can go. ThemeProfileNumbers stops at the first gap, so removing #1 out of
// three would hide #2 and #3 as well.
bool TThemesForm::CanDeleteProfile() const {
  if (cboProfiles->count() < 2) return false;
  // A profile that comes with a file of its own would only come back from it.
  const int last = cboProfiles->itemData(cboProfiles->count() - 1).toInt();
  return last > 0 && ThemeFilePath(ShownTheme(), last).isEmpty();
}

// Creates a theme in the table and shows it; the stored list gets its name when the settings are
// saved. A cancelled question, a blank name and a name already in the list end it without a
// message, an invalid one with a message.
void TThemesForm::btnNewThemeClick() {
  std::optional<QString> answer;
  if (AskThemeName) {
    answer = AskThemeName();
  } else {
    bool ok = false;
    const QString text = QInputDialog::getText(this, QString(), LangString(u"Addons", u"073", u"Name of the new theme:"),
                                               QLineEdit::Normal, QString(), &ok);
    if (ok) answer = text;
  }
  if (!answer) return;
  const QString name = answer->trimmed();
  if (name.isEmpty()) return;
  for (int i = 0; i < cboThemes->count(); ++i) {
    // Compared without case, because EraseThemeSections ignores case too: creating "night" beside
    // "Night" would wipe the older theme's sections.
    if (cboThemes->itemText(i).compare(name, Qt::CaseInsensitive) == 0) return;
  }
  if (!IsValidThemeName(name)) {
    ShowErrorMessage(QStringLiteral("\"%1\" cannot name a theme: use at most 64 characters and none of , | = [ ] # ; / \\ : * ? \" < >")
                         .arg(name.left(80)));
    return;
  }
  if (SettingsIni != nullptr) {
    // Left-overs of an earlier theme of this name are not the new theme's.
    EraseThemeSections(*SettingsIni, name);
    // A new theme starts with the fallback theme's colours.
    const TColorThemeImportResult result =
        ImportSyntaxColors(*SettingsIni, kFallbackThemeName.toString(), {}, name, false, {}, ColorThemeFolders());
    if (!result.message.isEmpty()) ShowErrorMessage(result.message);
    // If the import gave no section, an empty Author key creates one. Otherwise cboThemesSelect
    // below would find the section missing and start an import under the new name.
    if (!SettingsIni->SectionExists(themeU16(ThemeSectionName(name)))) {
      SettingsIni->WriteString(themeU16(ThemeSectionName(name)), u"Author", u"");
    }
  }
  cboThemes->addItem(name);
  cboThemes->setCurrentIndex(cboThemes->count() - 1);
  cboThemesSelect();
}

// Removes the sections, the style entry and the name in the list, all in the table alone, so
// Cancel brings the theme back. "Windows" cannot be removed, which also means the box is not left
// empty.
void TThemesForm::btnDeleteThemeClick() {
  const QString theme = ShownTheme();
  if (theme == QStringLiteral("Windows")) return;
  const QString question = LangString(u"Messages", u"135", u"Remove theme?");
  const bool yes = AskYesNo ? AskYesNo(question)
                            : QMessageBox::warning(this, QString(), question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  if (!yes || SettingsIni == nullptr) return;
  EraseThemeSections(*SettingsIni, theme);
  SettingsIni->DeleteKey(u"VisualThemes", themeU16(theme));
  cboThemes->removeItem(cboThemes->currentIndex());
  QStringList names;
  for (int i = 0; i < cboThemes->count(); ++i) names << cboThemes->itemText(i);
  // Once this list is stored, it is used in place of the theme files, so a theme that still has a
  // file does not return to the list.
  SettingsIni->WriteString(u"VisualThemes", u"Themes", themeU16(names.join(QLatin1Char(','))));
  // The active theme cannot stay one that is gone.
  if (ActiveThemeName(*SettingsIni) == theme) {
    SettingsIni->WriteString(u"VisualThemes", u"ActiveTheme", u"Windows");
    // The old number counted the profiles of the removed theme and has no meaning for "Windows".
    SettingsIni->WriteInteger(u"VisualThemes", u"ActiveColorScheme", 0);
  }
  cboThemes->setCurrentIndex(0);
  cboThemesSelect();
}

// Adds a profile as a copy of the section now shown, keys and values as text. Its number is one
// above the highest listed, so 0, 1 and 2 give 3 and the numbering stays without a gap.
void TThemesForm::mProfileAddClick() {
  if (SettingsIni == nullptr) return;
  const QString theme = ShownTheme();
  int last = 0;
  for (int i = 0; i < cboProfiles->count(); ++i) last = std::max(last, cboProfiles->itemData(i).toInt());
  const int target = last + 1;
  const std::u16string source = themeU16(ShownSection());
  const std::u16string section = themeU16(ThemeSectionName(theme, target));
  TElWideStringList keys;
  SettingsIni->ReadSection(source, keys);
  for (int i = 0; i < keys.Count(); ++i) {
    const std::u16string key = keys.Get(i);
    SettingsIni->WriteString(section, key, SettingsIni->ReadString(source, key, u""));
  }
  // A source without keys would leave no section behind, and ThemeProfileNumbers would not find
  // the new profile; the empty key creates it.
  if (keys.Count() == 0) SettingsIni->WriteString(section, u"Author", u"");
  cboProfiles->addItem(profileCaptionOf(target), target);
  cboProfiles->setCurrentIndex(cboProfiles->count() - 1);
  // Shows the copy and, when the theme is the active one, also makes it the active profile and
  // recolours the editors.
  cboProfilesSelect();
  // The main window's menu lists the profile before anything is saved. After a Cancel, done()
  // builds that menu again from the restored table.
  if (FMain != nullptr) FMain->FillColorSchemeMenu();
  SetApplyEnabled(true);
}

void TThemesForm::mProfileDeleteClick() {
  if (SettingsIni == nullptr || !CanDeleteProfile()) return;
  const QString question = LangString(u"Messages", u"174", u"Delete the last color profile?");
  const bool yes = AskYesNo ? AskYesNo(question)
                            : QMessageBox::question(this, QString(), question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  if (!yes) return;
  const int lastIndex = cboProfiles->count() - 1;
  const int last = cboProfiles->itemData(lastIndex).toInt();
  SettingsIni->EraseSection(themeU16(ThemeSectionName(ShownTheme(), last)));
  // Read before the item is removed, since the combo box moves its current index when the chosen
  // item goes.
  const bool wasChosen = cboProfiles->currentIndex() == lastIndex;
  cboProfiles->removeItem(lastIndex);
  if (wasChosen) cboProfiles->setCurrentIndex(0);
  cboProfilesSelect();
  if (FMain != nullptr) FMain->FillColorSchemeMenu();
  SetApplyEnabled(true);
}

// Handles a click in the element list. ClickElement decides what the clicked part means, the row
// is changed in place, and StoreElement writes it to the shown section. A click without effect or
// a cancelled colour choice returns early and leaves Apply as it was.
void TThemesForm::ElementClicked(int rowIndex, int code) {
  if (SettingsIni == nullptr || rowIndex < 0 || rowIndex >= static_cast<int>(ListView1->Rows().size())) return;
  TColorElement& row = ListView1->Rows()[static_cast<std::size_t>(rowIndex)];
  const TElementListContext context{ShownSection(), ShownHighlighter()};
  const auto pick = [&](TColor start) -> std::optional<TColor> {
    if (PickColor) return PickColor(start);
    webcolor::TWebColorRequest request;
    // "No colour" cannot be shown in the picker, so it starts from white. The start colour is
    // passed as six hexadecimal digits, red first: RGB(255, 128, 0) becomes "FF8000".
    const TColor rgb = tc::colorToRGB(start == tc::clNone ? tc::clWhite : start);
    request.InitColorString = QStringLiteral("%1%2%3")
                                  .arg(tc::GetRValue(rgb), 2, 16, QLatin1Char('0'))
                                  .arg(tc::GetGValue(rgb), 2, 16, QLatin1Char('0'))
                                  .arg(tc::GetBValue(rgb), 2, 16, QLatin1Char('0'))
                                  .toUpper();
    request.ShowAlpha = false;
    const std::optional<webcolor::TWebColorResult> result = webcolor::PickWebColor(this, request, SettingsIni);
    if (!result) return std::nullopt;
    return static_cast<TColor>(result->Color);
  };
  switch (ClickElement(row, code)) {
    case TElementClick::Nothing: return;
    case TElementClick::PickColor: {
      const std::optional<TColor> colour = pick(row.Color);
      if (!colour) return;
      row.Color = *colour;
      break;
    }
    case TElementClick::PickBackground: {
      // A transparent selection keeps its background apart from the solid one, so the picker
      // starts from, and changes, the one in use and leaves the other alone.
      const bool transparent = row.ElementType == TElementType::elmColorSelection && row.ColorTransparent;
      const std::optional<TColor> colour = pick(transparent ? row.ColorBkT : row.ColorBk);
      if (!colour) return;
      (transparent ? row.ColorBkT : row.ColorBk) = *colour;
      break;
    }
    case TElementClick::Reset:
      // Works on the table and the row together, so this case returns after repainting and does
      // not reach StoreElement below.
      ResetElement(*SettingsIni, context, row);
      ListView1->viewport()->update();
      RefreshPreviews();
      SetApplyEnabled(true);
      return;
    case TElementClick::Changed: break;
  }
  StoreElement(*SettingsIni, context, row);
  // The background of the editor is also the tab preview's.
  ListView1->viewport()->update();
  RefreshPreviews();
  SetApplyEnabled(true);
}

// Reads the tab colours from the table into the dialog. The style passed is the one chosen in the
// box, which need not be the active one, so the defaults match what is being previewed.
void TThemesForm::LoadTabColors() {
  const TColorElement* background = rowNamed(ListView1->Rows(), u"Default");
  const TColor editorBack = background != nullptr ? background->ColorBk : tc::clWindow;
  const TThemeTabColours tab = ThemeTabColours(SettingsIni, ShownTheme(), cboStyles->currentText(), editorBack);
  // This order is shared by the buttons, the preview and the key list in SaveThemeSettings; a
  // change here has to be made in all of them.
  FTabColours[0] = tab.Active;
  FTabColours[1] = tab.ActiveTo;
  FTabColours[2] = tab.ActiveText;
  FTabColours[3] = tab.InactiveText;
  FTabColours[4] = tab.Capture;
  FTabColours[5] = tab.CaptureTo;
  FTabInactiveBack = tab.InactiveBack;
  cbBoldFontActiveTab->setChecked(tab.Bold);
  PaintTabPreview();
}

// Brings the six buttons and the sample tabs in line with FTabColours and the bold box; nothing is
// stored. Call it after any of them or the "Default" row has changed.
void TThemesForm::PaintTabPreview() {
  for (int i = 0; i < 6; ++i) {
    const QColor colour = themeQColour(FTabColours[i]);
    FTabColourButtons[i]->setText(colour.name().toUpper());
    // The text colour follows the lightness to stay readable: #000080 has 64 and gets white text,
    // #FFC8F0 has 227 and gets black.
    FTabColourButtons[i]->setStyleSheet(QStringLiteral("background: %1; color: %2;")
                                            .arg(colour.name(), colour.lightness() < 128 ? QStringLiteral("white")
                                                                                          : QStringLiteral("black")));
  }
  std::copy(std::begin(FTabColours), std::end(FTabColours), std::begin(FTabPreview->Colours));
  FTabPreview->InactiveBack = FTabInactiveBack;
  const TColorElement* background = rowNamed(ListView1->Rows(), u"Default");
  FTabPreview->EditorBack = background != nullptr ? background->ColorBk : tc::clWindow;
  FTabPreview->Bold = cbBoldFontActiveTab->isChecked();
  FTabPreview->update();
}

// Changes one colour in FTabColours alone; the settings table gets it in SaveThemeSettings. A
// cancelled choice leaves the old colour and the Apply button as they are.
void TThemesForm::ChooseTabColour(int which) {
  std::optional<TColor> colour;
  if (PickColor) {
    colour = PickColor(FTabColours[which]);
  } else {
    webcolor::TWebColorRequest request;
    request.SelColor = static_cast<std::int32_t>(tc::colorToRGB(FTabColours[which]));
    request.ShowAlpha = false;
    if (const auto result = webcolor::PickWebColor(this, request, SettingsIni)) colour = static_cast<TColor>(result->Color);
  }
  if (!colour) return;
  FTabColours[which] = *colour;
  PaintTabPreview();
  SetApplyEnabled(true);
}

// Writes what the dialog still holds by itself, then has the theme applied. Without a settings
// table there is nothing to save, and true lets OK close the dialog.
bool TThemesForm::SaveThemeSettings() {
  if (SettingsIni == nullptr) return true;
  const QString theme = ShownTheme();
  // The boxes may be without a choice when a theme names an unknown style, so each gets a default
  // and no empty name is stored.
  const QString style = cboStyles->currentText().isEmpty() ? QStringLiteral("Windows") : cboStyles->currentText();
  const QString panel = cboPanelStyles->currentText().isEmpty() ? QStringLiteral("VCLStyle") : cboPanelStyles->currentText();
  QStringList names;
  for (int i = 0; i < cboThemes->count(); ++i) names << cboThemes->itemText(i);
  SettingsIni->WriteString(u"VisualThemes", u"Themes", themeU16(names.join(QLatin1Char(','))));
  SettingsIni->WriteString(u"VisualThemes", u"ActiveTheme", themeU16(theme));
  SettingsIni->WriteString(u"VisualThemes", u"ActiveVCLStyle", themeU16(style));
  SettingsIni->WriteString(u"VisualThemes", u"ActiveDockPanelStyle", themeU16(panel));
  // The pair that cboThemesSelect and the Themes menu split at the comma again, for example
  // "Windows,VS2012".
  SettingsIni->WriteString(u"VisualThemes", themeU16(theme), themeU16(style + QLatin1Char(',') + panel));
  SettingsIni->WriteBool(u"VisualThemes", u"StyleBorder", cbThemeBorder->isChecked());
  SettingsIni->WriteInteger(u"VisualThemes", u"ActiveColorScheme", FShownProfile);
  // The theme's own section even while a profile is shown, because ThemeTabColours reads the tab
  // keys from there.
  const std::u16string section = themeU16(ThemeSectionName(theme));
  // Listed in the order of FTabColours, as the loop below pairs them by index.
  const char16_t* keys[6] = {u"ActiveEditorTabColor", u"ActiveEditorTabColorTo", u"ActiveEditorTabFontColor",
                             u"EditorTabFontColor", u"CaptureClipboardTabColor", u"CaptureClipboardTabColorTo"};
  for (int i = 0; i < 6; ++i) SettingsIni->WriteInteger(section, keys[i], FTabColours[i]);
  SettingsIni->WriteBool(section, u"BoldFontActiveTab", cbBoldFontActiveTab->isChecked());

  bool saved = true;
  if (FMain != nullptr) {
    // Rebuilds the Themes menu and takes the theme: style, tab colours, every editor, the disk.
    FMain->SetThemesMenu(true);
  } else {
    // Without a main window no menu click does the saving, so the table is written to disk here.
    const TIniWriteResult written = SettingsIni->UpdateFile();
    if (!written.Ok) {
      ShowErrorMessage(QStringLiteral("The settings cannot be saved to %1: %2")
                           .arg(QString::fromStdString(SettingsIni->FileName()), QString::fromStdString(written.Message)));
      saved = false;
    }
  }
  // From here on Cancel returns to the applied state and not to the one at opening. The editors
  // have been given that state, so there is no preview left to undo.
  TakeSnapshot();
  FEditorsPreviewed = false;
  return saved;
}

void TThemesForm::btnApplyClick() {
  SetApplyEnabled(false);
  SaveThemeSettings();
}

// Stores the size as it would be at 96 DPI, the reverse of what the constructor does: 1028 pixels
// at 144 DPI give 1028 / 1.5, rounded to 685. It writes to the table alone.
void TThemesForm::StoreWindowState() {
  if (SettingsIni == nullptr) return;
  const double scale = logicalDpiY() > 0 ? logicalDpiY() / 96.0 : 1.0;
  SettingsIni->WriteInteger(u"Window", u"ThemeManagerPage", RzPageControl1->currentIndex());
  SettingsIni->WriteInteger(u"Window", u"ThemeManagerWidth", static_cast<int>(std::lround(width() / scale)));
  SettingsIni->WriteInteger(u"Window", u"ThemeManagerHeight", static_cast<int>(std::lround(height() / scale)));
}

void TThemesForm::done(int result) {
  // The clean-up runs for the first call alone; a repeated one would restore and store a second
  // time.
  if (!FClosing) {
    FClosing = true;
    if (result != QDialog::Accepted) {
      // Everything since the opening or the last Apply goes, and the editors show the table again.
      const bool previewed = FEditorsPreviewed;
      // The table has to be back before the menu and the editors are refreshed, since both read
      // from it. The menu is rebuilt in any case, as profiles may have been added or deleted; the
      // editors are themed again only if a profile was shown in them.
      RestoreSnapshot();
      if (FMain != nullptr) {
        FMain->FillColorSchemeMenu();
        if (previewed) FMain->ApplyThemeToAllEditors();
      }
    }
    // Follows the restore, which would otherwise put the old size and page back.
    StoreWindowState();
  }
  QDialog::done(result);
}

void TThemesForm::closeEvent(QCloseEvent* event) {
  // The close box is Cancel.
  event->ignore();
  reject();
}

void TThemesForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (ListView1 != nullptr) {
    // A quarter of the dialog goes to the element names, 60 and 80 pixels to the two colour
    // columns and the rest to the font. With a width of 685 and a 640 pixel viewport that is 171
    // and 640 - 171 - 60 - 80 = 329. The font column keeps at least 190, even if the list then has
    // to scroll.
    const int element = std::max(140, width() / 4);
    const int font = std::max(190, ListView1->viewport()->width() - element - 60 - 80);
    ListView1->SetColumnWidths(element, 60, 80, font);
  }
}

// ---- Export and import --------------------------------------------------------------------------

void TThemesForm::ExportColorTheme() {
  if (SettingsIni == nullptr) return;
  const std::u16string section = themeU16(ShownSection());
  QString name = ShownTheme();
  // A section without an author or description offers the ones entered at the last export in this
  // dialog.
  QString author = themeSettingText(section, u"Author", themeU16(FThemeAuthor));
  QString description = themeSettingText(section, u"Desc", themeU16(FThemeDesc));
  bool ok = false;
  if (AskExportNames) {
    ok = AskExportNames(name, author, description);
  } else {
    TColorThemeForm form(this);
    form.SaveTheme = true;
    form.txtName->setText(name);
    form.txtAuthor->setText(author);
    form.memoDesc->setPlainText(description);
    form.ModifiedString = themeSettingText(section, u"Modified");
    ok = form.exec() == QDialog::Accepted;
    if (ok) {
      name = form.txtName->text().trimmed();
      author = form.txtAuthor->text();
      description = form.Description();
    }
  }
  if (!ok) return;
  // Author and description are one settings line each.
  const auto oneLine = [](QString text) {
    // Control characters become blanks, so a description of two lines, "a" and "b", is stored as
    // "a b", and the text is then cut to the permitted length.
    for (QChar& c : text) {
      if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = QLatin1Char(' ');
    }
    return text.left(kMaxColorThemeTextLength);
  };
  FThemeName = name;
  FThemeAuthor = oneLine(author);
  FThemeDesc = oneLine(description);
  // Stored in the section before the file name is asked for, so the texts are kept in the table
  // even when no file is chosen.
  SettingsIni->WriteString(section, u"Author", themeU16(FThemeAuthor));
  SettingsIni->WriteString(section, u"Desc", themeU16(FThemeDesc));

  const QString folder = SettingsPath(kColorThemeFolder.toString());
  QDir().mkpath(folder);
  // The name comes from a free text field and may not fit a file; "Theme.xml" is proposed in that
  // case.
  const QString fileName = (IsValidThemeName(FThemeName) ? FThemeName : QStringLiteral("Theme")) + QStringLiteral(".xml");
  const QString proposed = folder + QLatin1Char('/') + fileName;
  QString path;
  if (AskSaveFile) {
    path = AskSaveFile(proposed);
  } else {
    path = QFileDialog::getSaveFileName(this, QString(), proposed, QStringLiteral("Color file (*.xml)"));
  }
  if (path.isEmpty()) return;
  // Only a missing ending is added: "night" becomes "night.xml", while "night.txt" is left as
  // typed.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xml");
  const TColorThemeExport request{ShownSection(), ShownHighlighter(), FThemeAuthor, FThemeDesc, ColorThemeModifiedNow()};
  const TColorThemeWriteResult written = WriteColorThemeFile(*SettingsIni, request, path);
  if (!written.ok) ShowErrorMessage(written.message);
}

void TThemesForm::ImportColorThemeFile() {
  if (SettingsIni == nullptr) return;
  const QString folder = SettingsPath(kColorThemeFolder.toString());
  const QString path = AskOpenFile ? AskOpenFile(folder)
                                   : QFileDialog::getOpenFileName(this, QString(), folder, QStringLiteral("Color files (*.xml)"));
  if (path.isEmpty()) return;
  if (cboHighlighter->currentIndex() == kSeparatorIndex) {
    cboHighlighter->setCurrentIndex(0);
    cboHighlighterSelect();
    return;
  }
  QString target = ShownTheme();
  QString name = QFileInfo(path).completeBaseName();
  // With a profile shown, both names get its number: "Night.xml" read into profile 2 of "Slate" is
  // imported as "Night #2" into "Slate #2". The file itself is still the one at the chosen path.
  if (FShownProfile > 0) {
    name += QStringLiteral(" #") + QString::number(FShownProfile);
    target += QStringLiteral(" #") + QString::number(FShownProfile);
  }
  // The file is read and checked whole before a key is written; the disk waits for OK or Apply.
  const TColorThemeImportResult result =
      ImportSyntaxColors(*SettingsIni, name, ShownHighlighter(), target, false, path, ColorThemeFolders());
  if (!result.message.isEmpty()) ShowErrorMessage(result.message);
  // The list is read again from the table in either case, while Apply is switched on just for an
  // import that brought something in.
  cboHighlighterSelect();
  if (result.imported()) SetApplyEnabled(true);
}

}  // namespace wexo::app
