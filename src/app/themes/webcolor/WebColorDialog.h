/** @file WebColorDialog.h
 *  The web colour dialog: one current colour with an alpha, set from an entry box, component
 *  sliders in RGB, HSV or HSL mode, a colour wheel, the web-safe palette, the HTML colour names,
 *  a user palette, the system colour dialog and a screen picker, and written out in one of twelve
 *  notations. Callers use PickWebColor (initial colour and notation in, chosen colour out), or the
 *  form itself when they need its output choices. */
#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>
#include <optional>

#include "app/themes/webcolor/WebColorNotation.h"
#include "app/themes/webcolor/WebColorPalette.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QGroupBox;

namespace wexo {
class TCustomIniFile;
}

namespace wexo::webcolor {

class THsvWheel;
class TValueBar;
class TPaletteGrid;
class TPortalColorPicker;

/** What a caller hands the dialog. */
struct TWebColorRequest {
  /** The start colour; kNoColorValue for none. */
  TColorValue SelColor = kNoColorValue;
  /** What the editor found at the caret with SelColor (alpha, kind, name). */
  TColorHintInfo HintInfo;
  /** Used when there is no SelColor: the start colour as RRGGBB. */
  QString InitColorString;
  /** The prefix of the entry text. */
  QString Prefix = QStringLiteral("#");
  /** Shows the output group (the editor's command). */
  bool ShowOutput = false;
  bool ShowAlpha = true;
  /** The notation to preselect; -1 keeps the dialog's own. */
  int Notation = -1;
};

/** What the dialog gives back after OK. */
struct TWebColorResult {
  TColorValue Color = 0;
  int Alpha = 255;
  QString Entry;
  QString Output;
  bool ToEditor = true;
  int Notation = 1;
};

/** Where the screen picker reads a pixel; replaced in tests. */
using TScreenPixelReader = std::function<std::optional<TColorValue>(QPoint globalPos)>;

class TWebColorForm : public QDialog {
  Q_OBJECT
public:
  /** `settings` keeps the dialog's choices and the user palette (may be null); `names` answers the
   *  colour-name look-up. */
  TWebColorForm(QWidget* parent, TCustomIniFile* settings, TNameLookUp names);
  ~TWebColorForm() override;

  /** Sets the start properties; call before exec(). */
  void Setup(const TWebColorRequest& request);
  [[nodiscard]] TWebColorResult Result() const;
  [[nodiscard]] int NotationIndex() const;
  [[nodiscard]] TColorValue SelColor() const noexcept { return FSelColor; }

  void SetScreenPixelReader(TScreenPixelReader reader) { FReadPixel = std::move(reader); }
  /** Whether this desktop lets the picker read the screen and grab the pointer (X11); elsewhere
   *  the desktop portal's picker is asked, when one answers. */
  [[nodiscard]] static bool ScreenPickerAvailable();
  /** Picks through the portal on the bus of that QDBusConnection name instead of grabbing (the
   *  session bus when empty); the button waits for the portal's answer to a check. */
  void UsePortal(const QString& connectionName = {});
  /** Whether "Screen..." can pick here: the grab, or a portal that answered. */
  [[nodiscard]] bool ScreenPickWorks() const noexcept;

  // Controls, named as the tests and callers address them.
  QLineEdit* Edit1 = nullptr;
  QFrame* PreviewMain = nullptr;
  QFrame* PreviewAlpha = nullptr;
  QRadioButton* rbRGB = nullptr;
  QRadioButton* rbHSV = nullptr;
  QRadioButton* rbHSL = nullptr;
  QLabel* LabelR = nullptr;
  QLabel* LabelG = nullptr;
  QLabel* LabelB = nullptr;
  QLabel* LabelAlpha = nullptr;
  QSlider* TrackBar1 = nullptr;
  QSlider* TrackBar2 = nullptr;
  QSlider* TrackBar3 = nullptr;
  QSlider* TrackBar4 = nullptr;
  QPushButton* btnSystem = nullptr;
  QPushButton* btnScreen = nullptr;
  QFrame* Shape4 = nullptr;
  QLabel* Label1 = nullptr;
  QTabWidget* RzPageControl1 = nullptr;
  THsvWheel* HSVColorPicker1 = nullptr;
  TValueBar* VColorPicker1 = nullptr;
  TPaletteGrid* mbColorPalette1 = nullptr;
  QTreeWidget* ListView1 = nullptr;
  QGroupBox* TntGroupBox1 = nullptr;
  TPaletteGrid* mbUserPalette = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* btnImport = nullptr;
  QPushButton* btnExport = nullptr;
  QGroupBox* GroupBoxoutput = nullptr;
  QRadioButton* rbOutputEditor = nullptr;
  QRadioButton* rbOutputClipboard = nullptr;
  QComboBox* cboOutput = nullptr;
  QLineEdit* txtOutput = nullptr;
  QCheckBox* cboutputEnclosed = nullptr;
  QCheckBox* cboutputLowercase = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* btnCancel = nullptr;

  /** The screen picker (also "Screen..."). */
  void StartScreenPick();
  [[nodiscard]] bool Picking() const noexcept { return FPickColor; }
  /** Takes the pixel under `globalPos` as a click during a pick does. */
  void FinishScreenPick(QPoint globalPos);
  /** Imports or exports the user palette through a file (the buttons ask for the name). */
  bool ImportPalette(const QString& path);
  bool ExportPalette(const QString& path);
  [[nodiscard]] const std::vector<QString>& UserPaletteEntries() const noexcept { return FUserEntries; }
  /** Add: the preview colour into the user palette. */
  void AddToUserPalette();

protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildControls();
  void FormShow();
  void FormClose();
  void SetPreview(TColorValue color);
  /** A source's colour into the preview and the entry (its own text, or the prefix and RRGGBB),
   *  the wheel, the sliders and the output. */
  void TakeColor(TColorValue color, const QString& entry = {});
  [[nodiscard]] TColorValue Preview() const noexcept { return FPreview; }
  void WheelTakes(TColorValue color);
  void UpdateSliders();
  void SetSliderCaptions(const std::array<int, 3>& shown);
  void AlphaRefresh(bool withSender);
  void UpdateOutput();
  void ShowInfo(TColorValue color, bool picker);
  bool ParseEntryText(bool fromChange);
  void FillHTMLColorList();
  void SelectListRowByName(const QString& name);
  void LoadUserPalette();
  void SaveUserPalette();
  void ShowUserPalette();
  void StopScreenPick();
  void ShowScreenPickState();
  /** The background, band, page and palette colours of the active interface style. */
  void ApplyStyleColors();
  void PortalPicked(TColorValue color);
  [[nodiscard]] TSliderMode Mode() const noexcept;

  void Edit1Change();
  void HSVColorPicker1Change();
  void VColorPicker1Change(int value);
  void mbColorPalette1SelColorChange(int index);
  void mbUserPaletteSelColorChange(int index);
  void ListView1SelectItem();
  void ListView1ColumnClick(int column);
  void TrackBarChange();
  void ModeClick(TSliderMode mode);
  void btnStandardColorsClick();
  void btnImportClick();
  void btnExportClick();
  void Timer1Timer();

  TCustomIniFile* FSettings = nullptr;
  TNameLookUp FNames;
  TScreenPixelReader FReadPixel;

  TColorValue FSelColor = kNoColorValue;
  TColorHintInfo FColorHintInfo;
  QString FInitColorString;
  QString Hex = QStringLiteral("#");
  bool FShowOutput = false;
  int FPresetNotation = -1;

  TColorValue FPreview = 0xFFFFFF;
  std::u16string FAlpha = u"1";
  bool FEditChange = false;  // guard: the dialog is updating its own controls
  bool FPickColor = false;
  bool FGrabPicks = false;  // the pointer grab and screen reads work on this desktop
  TPortalColorPicker* FPortal = nullptr;
  QFrame* FBand = nullptr;  // the bottom band with OK and Cancel
  bool FSlidersAttached = true;
  bool FClosed = false;
  int SortedColumn = 1;
  bool Descending = false;
  bool FSortingOn = false;
  std::vector<QString> FUserEntries;
  TPaletteFileEncoding FUserFileEncoding = TPaletteFileEncoding::Local8Bit;
  QTimer Timer1;
  QButtonGroup* FModeGroup = nullptr;
};

/** Shows the dialog modally for a colour; nothing after Cancel. */
[[nodiscard]] std::optional<TWebColorResult> PickWebColor(QWidget* parent, const TWebColorRequest& request,
                                                          TCustomIniFile* settings, TNameLookUp names = {});

}  // namespace wexo::webcolor
