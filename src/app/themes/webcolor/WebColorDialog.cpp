/** @file WebColorDialog.cpp
 *  The web colour dialog; see WebColorDialog.h. Every change of the current colour comes from one
 *  control and is handed to the others; FEditChange keeps the handlers of controls set from code
 *  from answering their own echo. */
#include "app/themes/webcolor/WebColorDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/settings/LanguageFiles.h"
#include "platform/qt/Colors.h"
#include "platform/qt/UiStyleMark.h"
#include "app/themes/webcolor/PortalColorPicker.h"
#include "app/themes/webcolor/WebColorWidgets.h"
#include "common/CssColorNames.h"
#include "text/ini/QXIniFiles.h"

namespace wexo::webcolor {

using app::LangString;

namespace {

// These numbers are tab positions and follow the order of the addTab calls in BuildControls:
// wheel, web-safe palette, HTML list. Moving or inserting a tab means changing them too.
constexpr int kWheelPage = 0;
constexpr int kWebSafePage = 1;
constexpr int kHtmlColorsPage = 2;

QString WebText(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

// A QFrame paints its Window role only with auto-fill on, so both are set here. The frame's own
// palette is copied first, which keeps other roles, such as the silver WindowText of Shape4.
void SetFrameColor(QFrame* frame, TColorValue color) {
  QPalette p = frame->palette();
  p.setColor(QPalette::Window, QColorOfValue(color));
  frame->setPalette(p);
  frame->setAutoFillBackground(true);
}

/** The swatch in the first column of the HTML colour list. */
class TColorSwatchDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Paints both columns without the base class, so no selection background or focus frame is
  // drawn. Column 0 turns its own text into the swatch colour, which means that text must stay
  // something QColor can parse.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    painter->fillRect(option.rect, option.palette.color(QPalette::Base));
    if (index.column() == 0) {
      // drawRect draws its right and bottom edges one pixel outside the rectangle, and the insets
      // allow for that. In a cell 80 wide and 20 high the fill covers x 2 to 75 and y 1 to 17, and
      // the frame ends at x 76 and y 18.
      const QRect swatch(option.rect.left() + 2, option.rect.top() + 1, option.rect.width() - 6, option.rect.height() - 3);
      painter->fillRect(swatch, QColor(index.data(Qt::DisplayRole).toString()));
      painter->setPen(Qt::black);
      painter->drawRect(swatch);
      return;
    }
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    // The whole cell was filled with Base above, so a selected row is marked by writing its name
    // in the highlight colour.
    painter->setPen(option.palette.color(selected ? QPalette::Highlight : QPalette::Text));
    painter->drawText(option.rect.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, index.data().toString());
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    // Rows are at least 20 pixels high: a base height of 14 gives 16 + 4 = 20, one of 18 gives 22.
    return {base.width(), std::max(base.height(), 16) + 4};
  }
};

// Reads one pixel at a global position, or gives nothing when no screen lies there or the grab
// yields no image. The grab takes coordinates relative to the screen: with a screen starting at x
// 1920, global x 2000 becomes 80.
std::optional<TColorValue> ReadScreenPixel(QPoint globalPos) {
  QScreen* screen = QGuiApplication::screenAt(globalPos);
  if (screen == nullptr) return std::nullopt;
  const QRect geometry = screen->geometry();
  const QImage pixel =
      screen->grabWindow(0, globalPos.x() - geometry.x(), globalPos.y() - geometry.y(), 1, 1).toImage();
  if (pixel.isNull()) return std::nullopt;
  return ValueOfQColor(pixel.pixelColor(0, 0));
}

}  // namespace

// Tells by the platform name alone: xcb is Qt's X11 platform, where a program can read the screen
// and grab the pointer.
bool TWebColorForm::ScreenPickerAvailable() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// `settings` may be null; the form then neither loads nor stores anything. The controls have to be
// built before the screen picker is chosen, because ShowScreenPickState writes the tool tip of
// btnScreen.
TWebColorForm::TWebColorForm(QWidget* parent, TCustomIniFile* settings, TNameLookUp names)
    : QDialog(parent), FSettings(settings), FNames(std::move(names)), FReadPixel(ReadScreenPixel) {
  // An empty look-up is replaced by the CSS names, so UpdateOutput has a callable one to hand to
  // OutputText.
  if (!FNames) FNames = [](std::u16string_view text) { return colors::CssColorLookUp(text); };
  setWindowTitle(LangString(u"Misc", u"171", u"Web Colors"));
  setWindowFlags((windowFlags() | Qt::WindowCloseButtonHint) & ~Qt::WindowContextHelpButtonHint);
  BuildControls();
  // Tests run offscreen with a reader of their own in place of the screen.
  FGrabPicks = ScreenPickerAvailable() || QGuiApplication::platformName() == QLatin1String("offscreen");
  if (!FGrabPicks) UsePortal();
  ShowScreenPickState();
  // The timer runs from here on, but its ticks do nothing until a screen pick sets FPickColor.
  Timer1.setInterval(500);
  connect(&Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  Timer1.start();
}

// Covers a form destroyed during a pick without passing through done(): the mouse must not stay
// grabbed.
TWebColorForm::~TWebColorForm() { StopScreenPick(); }

void TWebColorForm::BuildControls() {
  // The controls over the client area, and the bottom band across the whole width below them.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* root = new QVBoxLayout;
  const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
  root->setContentsMargins(margin, margin, margin, margin);
  outer->addLayout(root, 1);
  auto* top = new QHBoxLayout;
  root->addLayout(top);

  // Current colour, sliders, buttons and information box.
  auto* left = new QVBoxLayout;
  top->addLayout(left);
  left->addWidget(new QLabel(QStringLiteral("Selected color"), this));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  left->addWidget(Edit1);
  PreviewMain = new QFrame(this);
  PreviewMain->setFrameShape(QFrame::Box);
  PreviewMain->setMinimumHeight(44);
  SetFrameColor(PreviewMain, 0xFFFFFF);
  auto* previewLayout = new QHBoxLayout(PreviewMain);
  previewLayout->setContentsMargins(4, 4, 4, 4);
  previewLayout->addStretch();
  PreviewAlpha = new QFrame(PreviewMain);
  PreviewAlpha->setFrameShape(QFrame::Box);
  PreviewAlpha->setFixedSize(36, 34);
  previewLayout->addWidget(PreviewAlpha);
  left->addWidget(PreviewMain);

  auto* modes = new QHBoxLayout;
  rbRGB = new QRadioButton(QStringLiteral("RGB"), this);
  rbHSV = new QRadioButton(QStringLiteral("HSV"), this);
  rbHSL = new QRadioButton(QStringLiteral("HSL"), this);
  rbRGB->setChecked(true);
  // The group makes the three buttons exclusive, so setChecked on one clears the others. Mode()
  // relies on that, as it reads the mode from the buttons.
  FModeGroup = new QButtonGroup(this);
  for (QRadioButton* b : {rbRGB, rbHSV, rbHSL}) {
    modes->addWidget(b);
    FModeGroup->addButton(b);
  }
  left->addLayout(modes);
  // clicked is not emitted by setChecked, so ModeClick can check the button itself without calling
  // itself again.
  connect(rbRGB, &QRadioButton::clicked, this, [this] { ModeClick(TSliderMode::RGB); });
  connect(rbHSV, &QRadioButton::clicked, this, [this] { ModeClick(TSliderMode::HSV); });
  connect(rbHSL, &QRadioButton::clicked, this, [this] { ModeClick(TSliderMode::HSL); });

  // Creates a caption and its slider and stores them in the members passed by reference. The value
  // is set before any handler is connected, so building the form triggers no colour change. The
  // range of 0 to 255 is widened to 360 for the first slider when it shows a hue.
  const auto slider = [this, left](QLabel*& label, QSlider*& bar, const QString& caption, int value) {
    label = new QLabel(caption, this);
    bar = new QSlider(Qt::Horizontal, this);
    bar->setRange(0, 255);
    bar->setValue(value);
    bar->setTickPosition(QSlider::NoTicks);
    left->addWidget(label);
    left->addWidget(bar);
  };
  slider(LabelR, TrackBar1, QStringLiteral("Red:"), 0);
  slider(LabelG, TrackBar2, QStringLiteral("Green:"), 0);
  slider(LabelB, TrackBar3, QStringLiteral("Blue:"), 0);
  slider(LabelAlpha, TrackBar4, QStringLiteral("Alpha:"), 255);
  // The three channel sliders share one handler, since a colour needs all three positions. Alpha
  // leaves the colour alone and only refreshes what depends on it.
  connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
  connect(TrackBar2, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
  connect(TrackBar3, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
  connect(TrackBar4, &QSlider::valueChanged, this, [this] { AlphaRefresh(true); });

  auto* buttons = new QHBoxLayout;
  btnSystem = new QPushButton(LangString(u"Buttons", u"136", u"System..."), this);
  btnScreen = new QPushButton(LangString(u"Buttons", u"137", u"Screen..."), this);
  buttons->addWidget(btnSystem);
  buttons->addWidget(btnScreen);
  left->addLayout(buttons);
  connect(btnSystem, &QPushButton::clicked, this, [this] { btnStandardColorsClick(); });
  connect(btnScreen, &QPushButton::clicked, this, [this] { StartScreenPick(); });

  Shape4 = new QFrame(this);
  Shape4->setFrameShape(QFrame::Box);
  Shape4->setFixedSize(212, 84);
  SetFrameColor(Shape4, 0xFFFFFF);
  Label1 = new QLabel(Shape4);
  Label1->setGeometry(6, 4, 200, 76);
  QFont infoFont = Label1->font();
  infoFont.setPointSize(8);
  Label1->setFont(infoFont);
  left->addWidget(Shape4);
  left->addStretch();

  // Pages: wheel, web-safe palette, HTML colour names.
  RzPageControl1 = new QTabWidget(this);
  top->addWidget(RzPageControl1, 1);
  auto* wheelPage = new QWidget;
  auto* wheelLayout = new QHBoxLayout(wheelPage);
  HSVColorPicker1 = new THsvWheel(wheelPage);
  HSVColorPicker1->setFixedSize(204, 204);
  VColorPicker1 = new TValueBar(wheelPage);
  VColorPicker1->setFixedSize(22, 204);
  wheelLayout->addWidget(HSVColorPicker1);
  wheelLayout->addWidget(VColorPicker1);
  wheelLayout->addStretch();
  RzPageControl1->addTab(wheelPage, LangString(u"Misc", u"172", u"Wheel"));
  connect(HSVColorPicker1, &THsvWheel::Changed, this, [this] { HSVColorPicker1Change(); });
  connect(HSVColorPicker1, &THsvWheel::Hovered, this, [this](TColorValue c) { ShowInfo(c, false); });
  // Pressing the wheel leaves the HTML name notation for hex; the change of index refreshes the
  // output through UpdateOutput. cboOutput is created further down, which works because the lambda
  // runs only on later input.
  connect(HSVColorPicker1, &THsvWheel::Pressed, this, [this] {
    if (cboOutput->currentIndex() == onHtmlName) cboOutput->setCurrentIndex(onHex);
  });
  connect(VColorPicker1, &TValueBar::ValueChanged, this, [this](int v) { VColorPicker1Change(v); });

  auto* safePage = new QWidget;
  auto* safeLayout = new QVBoxLayout(safePage);
  mbColorPalette1 = new TPaletteGrid(safePage);
  // Room for eighteen cells of 16 pixels, 288 in total. FormShow sets the same cell size, so the
  // two numbers belong together.
  mbColorPalette1->setFixedWidth(18 * 16);
  // The grid takes optional colours, because the user palette can have empty cells; the web-safe
  // colours are copied into that form.
  std::vector<std::optional<TColorValue>> safe(WebSafeColors().begin(), WebSafeColors().end());
  mbColorPalette1->SetColors(std::move(safe));
  safeLayout->addWidget(mbColorPalette1);
  safeLayout->addStretch();
  RzPageControl1->addTab(safePage, LangString(u"Misc", u"173", u"Websafe"));
  connect(mbColorPalette1, &TPaletteGrid::CellChosen, this, [this](int i) { mbColorPalette1SelColorChange(i); });
  // The index can be negative and a cell can be empty, so both are checked before the colour is
  // shown. Hovering changes the information box, not the current colour.
  connect(mbColorPalette1, &TPaletteGrid::Hovered, this, [this](int i) {
    if (i >= 0 && mbColorPalette1->Colors()[static_cast<std::size_t>(i)])
      ShowInfo(*mbColorPalette1->Colors()[static_cast<std::size_t>(i)], false);
  });
  connect(mbColorPalette1, &TPaletteGrid::Pressed, this, [this] {
    if (cboOutput->currentIndex() == onHtmlName) cboOutput->setCurrentIndex(onHex);
  });

  ListView1 = new QTreeWidget;
  ListView1->setColumnCount(2);
  ListView1->setHeaderLabels({QStringLiteral("Color"), QStringLiteral("Name")});
  ListView1->setColumnWidth(0, 80);
  ListView1->setRootIsDecorated(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  // A view does not take ownership of its delegate, so the list is made its parent to have it
  // freed.
  ListView1->setItemDelegate(new TColorSwatchDelegate(ListView1));
  // Without mouse tracking, itemEntered would come only while a mouse button is held, and hovering
  // would not show the colour information.
  ListView1->setMouseTracking(true);
  // Qt's own sorting is not switched on; the header clicks go to ListView1ColumnClick, which keeps
  // the sort column and direction.
  ListView1->header()->setSectionsClickable(true);
  RzPageControl1->addTab(ListView1, LangString(u"Misc", u"424", u"HTML colors"));
  connect(ListView1, &QTreeWidget::itemSelectionChanged, this, [this] { ListView1SelectItem(); });
  connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int c) { ListView1ColumnClick(c); });
  connect(ListView1, &QTreeWidget::itemEntered, this, [this](QTreeWidgetItem* item, int) {
    const auto parsed = ParseEntry(item->text(0).toStdU16String(), u"#");
    if (parsed.Ok) ShowInfo(parsed.Color, false);
  });
  // The list is filled when its page is first opened, not while the form is being built.
  connect(RzPageControl1, &QTabWidget::currentChanged, this, [this](int page) {
    if (page == kHtmlColorsPage) FillHTMLColorList();
  });

  // User palette.
  TntGroupBox1 = new QGroupBox(LangString(u"Misc", u"182", u"User"), this);
  auto* userLayout = new QHBoxLayout(TntGroupBox1);
  mbUserPalette = new TPaletteGrid(TntGroupBox1);
  mbUserPalette->SetCellSize(24);
  // Twelve cells of 24 pixels make 288, the same width as the web-safe palette.
  mbUserPalette->setMinimumWidth(12 * 24);
  userLayout->addWidget(mbUserPalette, 1);
  btnAdd = new QPushButton(LangString(u"Misc", u"183", u"Add"), TntGroupBox1);
  btnImport = new QPushButton(LangString(u"Misc", u"184", u"Import"), TntGroupBox1);
  btnExport = new QPushButton(LangString(u"Misc", u"185", u"Export"), TntGroupBox1);
  auto* userButtons = new QVBoxLayout;
  for (QPushButton* b : {btnAdd, btnImport, btnExport}) userButtons->addWidget(b);
  userLayout->addLayout(userButtons);
  root->addWidget(TntGroupBox1);
  connect(mbUserPalette, &TPaletteGrid::CellChosen, this, [this](int i) { mbUserPaletteSelColorChange(i); });
  connect(btnAdd, &QPushButton::clicked, this, [this] { AddToUserPalette(); });
  connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
  connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(); });
  // The default palette is in place before any settings are read. It stays when there are no
  // settings and serves as the fallback value in LoadUserPalette.
  FUserEntries = DefaultUserPalette();
  ShowUserPalette();

  // Output.
  GroupBoxoutput = new QGroupBox(LangString(u"Misc", u"374", u"Output"), this);
  auto* out = new QGridLayout(GroupBoxoutput);
  rbOutputEditor = new QRadioButton(LangString(u"Misc", u"375", u"Editor"), GroupBoxoutput);
  rbOutputClipboard = new QRadioButton(LangString(u"Misc", u"376", u"Clipboard"), GroupBoxoutput);
  rbOutputEditor->setChecked(true);
  cboOutput = new QComboBox(GroupBoxoutput);
  // The position of an item is its notation index: it is compared with onDecimal, onHex and
  // onHtmlName, passed to OutputText and stored as OutputIndex. A new item in the middle would
  // shift the meaning of stored values. The first four captions are translated, those from index 4
  // on come from FixedNotationCaption.
  cboOutput->addItem(LangString(u"Misc", u"378", u"Decimal"));
  cboOutput->addItem(LangString(u"Misc", u"379", u"Hex"));
  cboOutput->addItem(LangString(u"Html", u"709", u"HTML color name"));
  cboOutput->addItem(LangString(u"Misc", u"380", u"HTML"));
  for (int i = 4; i < kOutputNotationCount; ++i) cboOutput->addItem(WebText(FixedNotationCaption(i)));
  cboOutput->setCurrentIndex(onHex);
  txtOutput = new QLineEdit(GroupBoxoutput);
  txtOutput->setReadOnly(true);
  cboutputEnclosed = new QCheckBox(LangString(u"Misc", u"377", u"Enclose"), GroupBoxoutput);
  cboutputLowercase = new QCheckBox(LangString(u"Hints", u"114", u"Lowercase"), GroupBoxoutput);
  cboutputLowercase->setChecked(true);
  out->addWidget(rbOutputEditor, 0, 0);
  out->addWidget(rbOutputClipboard, 1, 0);
  out->addWidget(cboOutput, 0, 1);
  out->addWidget(txtOutput, 1, 1);
  out->addWidget(cboutputEnclosed, 0, 2);
  out->addWidget(cboutputLowercase, 1, 2);
  out->setColumnStretch(1, 1);
  root->addWidget(GroupBoxoutput);
  // Connected only now, after the first index and check marks were set. UpdateOutput writes to
  // txtOutput, which did not exist yet when the index was set to onHex.
  connect(cboOutput, &QComboBox::currentIndexChanged, this, [this] { UpdateOutput(); });
  connect(cboutputEnclosed, &QCheckBox::toggled, this, [this] { UpdateOutput(); });
  connect(cboutputLowercase, &QCheckBox::toggled, this, [this] { UpdateOutput(); });

  // Bottom band.
  FBand = new QFrame(this);
  FBand->setFixedHeight(45);
  FBand->setAutoFillBackground(true);
  auto* band = new QHBoxLayout(FBand);
  // The side margins are those of the controls above, so the buttons end at the same right edge.
  band->setContentsMargins(margin, 0, margin, 0);
  band->addStretch();
  btnOk = new QPushButton(LangString(u"Buttons", u"100", u"OK"), this);
  btnCancel = new QPushButton(LangString(u"Buttons", u"101", u"Cancel"), this);
  // QDialog would turn Enter into a click on a default button, so that role is taken from the
  // buttons. The loop must come after the last button is created, as it finds only existing
  // children; OK and Cancel are included because they were given this form as parent.
  for (QPushButton* b : findChildren<QPushButton*>()) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  band->addWidget(btnOk);
  band->addWidget(btnCancel);
  outer->addWidget(FBand);
  // OK turns the previewed colour into the selected one before the dialog closes. Cancel leaves
  // FSelColor as Setup set it.
  connect(btnOk, &QPushButton::clicked, this, [this] {
    FSelColor = FPreview;
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });

  // textEdited comes from the user's typing and not from setText, so the many places that rewrite
  // the entry are not parsed back.
  connect(Edit1, &QLineEdit::textEdited, this, [this] { Edit1Change(); });
  // The form sees every key first: Enter parses in the entry box and takes OK elsewhere.
  for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
  resize(573 + 40, 568);
}

// Stores the request and must be called before the form is first shown, because FormShow reads
// these members to set the starting state.
void TWebColorForm::Setup(const TWebColorRequest& request) {
  FSelColor = request.SelColor;
  FColorHintInfo = request.HintInfo;
  FInitColorString = request.InitColorString;
  Hex = request.Prefix.isEmpty() ? QStringLiteral("#") : request.Prefix;
  FShowOutput = request.ShowOutput;
  FPresetNotation = request.Notation;
  // Hides the alpha controls only. The slider still has a value, which goes on into the preview,
  // the output and the result.
  TrackBar4->setVisible(request.ShowAlpha);
  LabelAlpha->setVisible(request.ShowAlpha);
  // A notation out of range, such as -1, leaves the hex entry chosen in BuildControls.
  if (request.Notation >= 0 && request.Notation < kOutputNotationCount) cboOutput->setCurrentIndex(request.Notation);
}

// The radio buttons are the only record of the mode; RGB is what remains when neither of the
// others is checked.
TSliderMode TWebColorForm::Mode() const noexcept {
  return rbHSV->isChecked() ? TSliderMode::HSV : rbHSL->isChecked() ? TSliderMode::HSL : TSliderMode::RGB;
}

void TWebColorForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  static_cast<void>(event);
  // A dialog can get more than one show event, for instance after being hidden and shown again.
  // The property lets FormShow run the first time only, so later ones do not reset the colour
  // being edited.
  if (!property("wexoShown").toBool()) {
    setProperty("wexoShown", true);
    FormShow();
  }
}

void TWebColorForm::ApplyStyleColors() {
  // The desktop's look: the client area and the pages in the window colour, the band and the user
  // palette in the button face. A style of the program's own: all of them in its panel colour.
  namespace pq = platform::qt;
  const bool styled = pq::OwnUiStyleActive();
  const QColor panel = QApplication::palette().color(QPalette::Window);
  const QColor background = styled ? panel : pq::toQColor(pq::clWindow);
  const QColor face = styled ? panel : pq::toQColor(pq::clBtnFace);
  const auto fill = [](QWidget* widget, const QColor& color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, color);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
  };
  fill(this, background);
  fill(FBand, face);
  for (int i = 0; i < RzPageControl1->count(); ++i) fill(RzPageControl1->widget(i), background);
  fill(mbUserPalette, face);
  // The information box is framed in silver.
  QPalette info = Shape4->palette();
  // A plain box frame is drawn in WindowText, so this colours the border. The label inside gets
  // its own text colour in ShowInfo.
  info.setColor(QPalette::WindowText, QColor(192, 192, 192));
  Shape4->setPalette(info);
}

// Sets the starting state in a fixed order: first the colour (the selected one, else the text
// given, else the current preview), then the page, then the stored output choices. The sliders,
// alpha and output are refreshed last because they are worked out from all of these.
void TWebColorForm::FormShow() {
  FEditChange = false;
  ApplyStyleColors();
  mbColorPalette1->SetCellSize(16);
  mbUserPalette->SetCellSize(16 + 8);
  RzPageControl1->setCurrentIndex(kWheelPage);
  GroupBoxoutput->setVisible(FShowOutput);
  // Takes back the height of the hidden output group: 568 becomes 473, but never less than 300.
  if (!FShowOutput) resize(width(), std::max(height() - 95, 300));

  // Holds to the end of the method, so setting the alpha slider does not run AlphaRefresh on a
  // half-prepared form; it is called once near the end instead.
  const QSignalBlocker blockAlpha(TrackBar4);
  if (FSelColor != kNoColorValue) {
    // Held within 0 and 255, so a hint alpha of 300 starts at 255.
    TrackBar4->setValue(colors::LimitTo(FColorHintInfo.Alpha, 0, 255));
    // Preview and wheel must be set before ModeClick, whose UpdateSliders works out the positions
    // from both.
    SetPreview(FSelColor);
    WheelTakes(FSelColor);
    const TStartNotation start = StartNotation(FColorHintInfo.TypeUnderCursor);
    ModeClick(start.Mode);
    // A negative index means no suggestion from the text under the cursor and keeps the notation
    // already chosen.
    if (start.OutputIndex >= 0) cboOutput->setCurrentIndex(start.OutputIndex);
    Edit1->setText(WebText(EntryText(Hex.toStdU16String(), FSelColor, 255, false)));
    // A colour given by name opens the list page with its row selected. The row's handler is held
    // off in SelectListRowByName, so the selection does not set the colour again.
    if (FColorHintInfo.TypeUnderCursor == TColorType::clrHTMLName) {
      RzPageControl1->setCurrentIndex(kHtmlColorsPage);
      SelectListRowByName(WebText(FColorHintInfo.HTML_Name));
    }
  } else if (!FInitColorString.isEmpty()) {
    // Only the first six characters are parsed, without a prefix: "FF800040" is read as "FF8000".
    // Text that does not parse starts with white.
    const TEntryParse parsed = ParseEntry(FInitColorString.left(6).toStdU16String(), u"");
    SetPreview(parsed.Ok ? parsed.Color : 0xFFFFFF);
    WheelTakes(FPreview);
    Edit1->setText(Hex + FInitColorString);
  } else {
    WheelTakes(FPreview);
    Edit1->setText(Hex + QStringLiteral("FFFFFF"));
  }
  // The remembered web-safe page replaces only the wheel page, so an HTML list opened above for a
  // named colour stays in front.
  if (RzPageControl1->currentIndex() == kWheelPage && FSettings != nullptr &&
      FSettings->ReadBool(u"Customize", u"Websafe", false))
    RzPageControl1->setCurrentIndex(kWebSafePage);
  // The stored output choices apply only when the output is shown and no colour was given; with a
  // colour, the notation follows the text it came from.
  if (FShowOutput && FSelColor == kNoColorValue && FSettings != nullptr) {
    // A notation set by the caller goes before the stored one. The stored number is held within
    // the list, and 1, the hex entry, is used when none is stored.
    if (FPresetNotation < 0)
      cboOutput->setCurrentIndex(colors::LimitTo(FSettings->ReadInteger(u"ColorDialog", u"OutputIndex", 1), 0, kOutputNotationCount - 1));
    const bool toEditor = FSettings->ReadBool(u"ColorDialog", u"ToEditor", true);
    rbOutputEditor->setChecked(toEditor);
    rbOutputClipboard->setChecked(!toEditor);
    cboutputEnclosed->setChecked(FSettings->ReadBool(u"ColorDialog", u"Enclosed", false));
    cboutputLowercase->setChecked(FSettings->ReadBool(u"ColorDialog", u"Lowercase", true));
  }
  UpdateSliders();
  // Comes after the stored choices so that the output is built with them; it also writes the entry
  // from the preview and the alpha value.
  AlphaRefresh(true);
  // The palette is read at first show rather than in the constructor, and replaces the default one
  // if the settings hold any entries.
  LoadUserPalette();
}

// QDialog's accept and reject both end in done, so this one place sees the form close either way.
// FClosed keeps the settings from being written twice if done is called again.
void TWebColorForm::done(int result) {
  if (!FClosed) {
    FClosed = true;
    FormClose();
  }
  QDialog::done(result);
}

// Runs after Cancel as well as OK, so the user palette and the chosen page are kept in both cases.
void TWebColorForm::FormClose() {
  if (FSettings != nullptr) {
    // With the output hidden, its controls never took the stored values, and writing them would
    // replace the user's choices with the defaults.
    if (FShowOutput) {
      static_cast<void>(FSettings->WriteInteger(u"ColorDialog", u"OutputIndex", cboOutput->currentIndex()));
      static_cast<void>(FSettings->WriteBool(u"ColorDialog", u"ToEditor", rbOutputEditor->isChecked()));
      static_cast<void>(FSettings->WriteBool(u"ColorDialog", u"Enclosed", cboutputEnclosed->isChecked()));
      static_cast<void>(FSettings->WriteBool(u"ColorDialog", u"Lowercase", cboutputLowercase->isChecked()));
    }
    SaveUserPalette();
    static_cast<void>(FSettings->WriteBool(u"Customize", u"Websafe", RzPageControl1->currentIndex() == kWebSafePage));
  }
  Timer1.stop();
  StopScreenPick();
}

// Keeps the low 24 bits, so 0xFF123456 becomes 0x123456. The wheel, sliders and entry are left to
// the caller, since one of them is usually the source of the change.
void TWebColorForm::SetPreview(TColorValue color) {
  FPreview = color & 0xFFFFFF;
  SetFrameColor(PreviewMain, FPreview);
}

// The bar is filled from the state the wheel now holds rather than from the colour, so the two
// cannot disagree.
void TWebColorForm::WheelTakes(TColorValue color) {
  HSVColorPicker1->SetState(WheelOf(color));
  VColorPicker1->SetHueSat(HSVColorPicker1->State().Hue, HSVColorPicker1->State().Sat);
  VColorPicker1->SetValue(HSVColorPicker1->State().Val);
}

// `shown` holds the numbers to display, which can differ from the slider positions: outside RGB,
// saturation and the third value are percentages. HSV and HSL share the first two captions and
// differ in the third.
void TWebColorForm::SetSliderCaptions(const std::array<int, 3>& shown) {
  const TSliderMode mode = Mode();
  const QString first = mode == TSliderMode::RGB ? LangString(u"Html", u"701", u"Red") : LangString(u"Html", u"704", u"Hue");
  const QString second = mode == TSliderMode::RGB ? LangString(u"Html", u"702", u"Green") : LangString(u"Html", u"705", u"Saturation");
  const QString third = mode == TSliderMode::RGB   ? LangString(u"Html", u"703", u"Blue")
                        : mode == TSliderMode::HSV ? LangString(u"Html", u"706", u"Value")
                                                   : LangString(u"Html", u"707", u"Lightness");
  LabelR->setText(QStringLiteral("%1: %2").arg(first).arg(shown[0]));
  LabelG->setText(QStringLiteral("%1: %2").arg(second).arg(shown[1]));
  LabelB->setText(QStringLiteral("%1: %2").arg(third).arg(shown[2]));
}

// Moves the sliders to the current colour with their signals blocked, so TrackBarChange does not
// compute a colour from half-moved sliders. FPreview and the wheel must both be up to date before
// the call.
void TWebColorForm::UpdateSliders() {
  const TSliderPositions p = SliderPositions(Mode(), FPreview, HSVColorPicker1->State());
  const QSignalBlocker b1(TrackBar1);
  const QSignalBlocker b2(TrackBar2);
  const QSignalBlocker b3(TrackBar3);
  // The maximum goes first because a slider cuts its value to its range: a hue of 300 set while
  // the maximum is still 255 would end up as 255.
  TrackBar1->setMaximum(p.FirstMaximum);
  TrackBar1->setValue(p.Pos[0]);
  TrackBar2->setValue(p.Pos[1]);
  TrackBar3->setValue(p.Pos[2]);
  SetSliderCaptions(p.Shown);
}

// Changes how the colour is split over the sliders, not the colour itself. It also checks the
// button, because FormShow calls it without a click.
void TWebColorForm::ModeClick(TSliderMode mode) {
  // Going from a hue of 300 to RGB lowers the maximum to 255 and cuts the slider's value.
  // Unblocked, that would run TrackBarChange and change the colour; UpdateSliders then sets the
  // proper position.
  const QSignalBlocker block(TrackBar1);
  (mode == TSliderMode::RGB ? rbRGB : mode == TSliderMode::HSV ? rbHSV : rbHSL)->setChecked(true);
  TrackBar1->setMaximum(mode == TSliderMode::RGB ? 255 : 360);
  UpdateSliders();
}

// Refreshes what depends on alpha: caption, small preview, FAlpha and output. `withSender` says
// whether the entry is rewritten too; callers pass false when the entry is the source of the
// change or was just written.
void TWebColorForm::AlphaRefresh(bool withSender) {
  // The old guard value is restored at the end, not simply cleared, because callers such as
  // TrackBarChange hold the guard themselves and still need it afterwards.
  const bool wasGuarded = FEditChange;
  FEditChange = true;
  const int alpha = TrackBar4->value();
  LabelAlpha->setText(QStringLiteral("%1: %2").arg(LangString(u"Html", u"710", u"Alpha")).arg(alpha));
  // Blends the colour with the button colour according to alpha, so the small frame shows how it
  // looks when translucent.
  SetFrameColor(PreviewAlpha, AlphaBlendColor(FPreview, ValueOfQColor(palette().color(QPalette::Button)), alpha));
  if (withSender) Edit1->setText(WebText(EntryText(Hex.toStdU16String(), FPreview, alpha, true)));
  FAlpha = colors::AlphaText(alpha);
  // Stays last, because the output is built from the entry text and the slider value.
  UpdateOutput();
  FEditChange = wasGuarded;
}

// Collects the state of the controls into one TNotationState and lets OutputText write it in the
// chosen notation. It does not look at FEditChange, so it also works in the middle of a guarded
// update.
void TWebColorForm::UpdateOutput() {
  const int index = cboOutput->currentIndex();
  // Decimal output has no letters, so the choice of case means nothing there.
  cboutputLowercase->setEnabled(index != onDecimal);
  TNotationState state;
  state.Color = FPreview;
  state.Alpha = TrackBar4->value();
  state.Entry = Edit1->text().toStdU16String();
  // A row can be current without being selected. Its name counts only when it is both; otherwise
  // SelectedName stays empty.
  if (const QTreeWidgetItem* row = ListView1->currentItem(); row != nullptr && row->isSelected())
    state.SelectedName = row->text(1).toStdU16String();
  state.Wheel = HSVColorPicker1->State();
  state.Lowercase = cboutputLowercase->isChecked();
  state.Enclosed = cboutputEnclosed->isChecked();
  txtOutput->setText(WebText(OutputText(index, state, FNames)));
}

// Shows a colour in the information box without making it the current one, which is why hovering
// and the pick timer can call it freely. `picker` chooses the wording used during a screen pick.
void TWebColorForm::ShowInfo(TColorValue color, bool picker) {
  SetFrameColor(Shape4, color);
  const std::u16string text = picker ? PickerText(color, Hex.toStdU16String()) : InfoText(color, Hex.toStdU16String());
  Label1->setText(WebText(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  const colors::TRgb c = colors::ChannelsOf(color);
  QPalette p = Label1->palette();
  // Black or white text is chosen by the colour behind it, so it stays readable on light and dark
  // colours.
  p.setColor(QPalette::WindowText, colors::WantsBlackText(c.Red, c.Green, c.Blue) ? Qt::black : Qt::white);
  Label1->setPalette(p);
}

// Reads the entry and passes its colour to the other controls, leaving the typed text alone.
// `fromChange` is true while typing and false on Enter. Text that does not parse disables OK and
// keeps the last good colour in the preview.
bool TWebColorForm::ParseEntryText(bool fromChange) {
  const TEntryParse parsed = ParseEntry(Edit1->text().toStdU16String(), Hex.toStdU16String());
  btnOk->setEnabled(parsed.Ok);
  if (!parsed.Ok) {
    if (fromChange) {
      // Blocked because the slider's handler would call AlphaRefresh(true) and overwrite the text
      // the user is still typing.
      const QSignalBlocker block(TrackBar4);
      TrackBar4->setValue(255);
    }
    return false;
  }
  const bool wasGuarded = FEditChange;
  FEditChange = true;
  // An entry without alpha leaves the slider where it is.
  if (parsed.HasAlpha) {
    const QSignalBlocker block(TrackBar4);
    TrackBar4->setValue(parsed.Alpha);
  }
  SetPreview(parsed.Color);
  WheelTakes(parsed.Color);
  UpdateSliders();
  // False keeps the user's own spelling in the entry.
  AlphaRefresh(false);
  FEditChange = wasGuarded;
  return true;
}

void TWebColorForm::Edit1Change() { static_cast<void>(ParseEntryText(true)); }

void TWebColorForm::HSVColorPicker1Change() {
  // Ignores wheel changes made while another control is being handled. Since the guard was clear
  // on entry, plainly clearing it at the end is correct here.
  if (FEditChange) return;
  FEditChange = true;
  SetPreview(HSVColorPicker1->Color());
  Edit1->setText(WebText(EntryText(Hex.toStdU16String(), FPreview, 255, false)));
  VColorPicker1->SetHueSat(HSVColorPicker1->State().Hue, HSVColorPicker1->State().Sat);
  UpdateSliders();
  AlphaRefresh(false);
  // The entry may have held text that did not parse, with OK disabled; it has just been replaced
  // with a good colour.
  btnOk->setEnabled(true);
  FEditChange = false;
}

// The bar knows only one of the three components, so its value goes into the wheel, which holds
// the full state, and the change then takes the wheel's path.
void TWebColorForm::VColorPicker1Change(int value) {
  HSVColorPicker1->SetValue(value);
  HSVColorPicker1Change();
}

// The common way in for a finished colour from the palettes, the name list, the system dialog and
// the screen pickers. A non-empty `entry` is put in the box as it stands, otherwise the text is
// made from the colour. The entry is set before AlphaRefresh(false), because the output reads it.
void TWebColorForm::TakeColor(TColorValue color, const QString& entry) {
  SetPreview(color);
  Edit1->setText(entry.isEmpty() ? WebText(EntryText(Hex.toStdU16String(), FPreview, 255, false)) : entry);
  const bool wasGuarded = FEditChange;
  FEditChange = true;
  WheelTakes(FPreview);
  UpdateSliders();
  AlphaRefresh(false);
  btnOk->setEnabled(true);
  FEditChange = wasGuarded;
}

// A negative index and an empty cell both leave the colour as it is.
void TWebColorForm::mbColorPalette1SelColorChange(int index) {
  if (FEditChange || index < 0) return;
  if (const auto& color = mbColorPalette1->Colors()[static_cast<std::size_t>(index)]) TakeColor(*color);
}

void TWebColorForm::mbUserPaletteSelColorChange(int index) {
  if (index < 0) return;
  if (const auto& color = mbUserPalette->Colors()[static_cast<std::size_t>(index)]) TakeColor(*color);
}

void TWebColorForm::FillHTMLColorList() {
  // Filled once; later calls return here, which also keeps the user's sort order and selection.
  if (ListView1->topLevelItemCount() > 0) return;
  const QSignalBlocker block(ListView1);
  QList<QTreeWidgetItem*> rows;
  for (const colors::TCssColorName& entry : colors::CssColorNames())
    rows.append(new QTreeWidgetItem(QStringList{WebText(entry.Value), WebText(entry.Name)}));
  ListView1->addTopLevelItems(rows);
}

// Fills the list if needed and selects the first row of that name, ignoring case. Without a match
// the selection stays as it was.
void TWebColorForm::SelectListRowByName(const QString& name) {
  FillHTMLColorList();
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = ListView1->topLevelItem(i);
    if (row->text(1).compare(name, Qt::CaseInsensitive) != 0) continue;
    const bool wasGuarded = FEditChange;
    // Makes ListView1SelectItem return at once, since this selection only mirrors a colour that is
    // already set.
    FEditChange = true;
    ListView1->setCurrentItem(row);
    row->setSelected(true);
    ListView1->scrollToItem(row);
    FEditChange = wasGuarded;
    return;
  }
}

void TWebColorForm::ListView1SelectItem() {
  if (FEditChange) return;
  const QTreeWidgetItem* row = ListView1->currentItem();
  // Losing the selection also raises the signal, and the current row may then be unselected; that
  // is not a choice of colour.
  if (row == nullptr || !row->isSelected()) return;
  const TEntryParse parsed = ParseEntry(row->text(0).toStdU16String(), u"#");
  if (!parsed.Ok) return;
  // The row's own text becomes the entry, so the box shows the value just as the list does.
  TakeColor(parsed.Color, row->text(0));
  FEditChange = true;
  // If the notation was already the HTML name, no signal follows, but TakeColor has refreshed the
  // output by then.
  cboOutput->setCurrentIndex(onHtmlName);
  FEditChange = false;
}

void TWebColorForm::ListView1ColumnClick(int column) {
  FSortingOn = false;
  // A click on the sorted column turns the direction round; another column starts ascending.
  // Clicking Name twice after Color thus sorts it ascending, then descending.
  if (column == SortedColumn) {
    Descending = !Descending;
  } else {
    SortedColumn = column;
    Descending = false;
  }
  FSortingOn = true;
  const QSignalBlocker block(ListView1);
  ListView1->sortItems(SortedColumn, Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Works out the colour from all three positions, whichever slider moved, and hands it to the
// wheel, bar, preview and entry. The sliders themselves are not set again, so rounding in the
// conversion cannot shift the one being dragged.
void TWebColorForm::TrackBarChange() {
  const bool wasGuarded = FEditChange;
  FEditChange = true;
  const std::array<int, 3> pos = {TrackBar1->value(), TrackBar2->value(), TrackBar3->value()};
  // A copy of the wheel state goes through ColorOfSliders and is then put back, so the wheel keeps
  // its own hue, saturation and value instead of having them derived from the finished colour.
  THsv255 wheel = HSVColorPicker1->State();
  const TSliderMode mode = Mode();
  const TColorValue color = ColorOfSliders(mode, pos, wheel);
  HSVColorPicker1->SetState(wheel);
  VColorPicker1->SetHueSat(wheel.Hue, wheel.Sat);
  VColorPicker1->SetValue(wheel.Val);
  SetPreview(color);
  std::array<int, 3> captions = {pos[0], pos[1], pos[2]};
  // The hue is shown as it is, the other two as percentages: position 255 reads 100.
  if (mode != TSliderMode::RGB) captions = {pos[0], colors::PercentOf255(pos[1]), colors::PercentOf255(pos[2])};
  SetSliderCaptions(captions);
  AlphaRefresh(true);
  btnOk->setEnabled(true);
  FEditChange = wasGuarded;
}

void TWebColorForm::btnStandardColorsClick() {
  const QColor chosen = QColorDialog::getColor(QColorOfValue(FPreview), this);
  // The wheel and sliders follow too: the HSV notation is read from the wheel.
  if (chosen.isValid()) TakeColor(ValueOfQColor(chosen));
}

// ---- Screen picker -----------------------------------------------------------------------------

void TWebColorForm::UsePortal(const QString& connectionName) {
  // The portal and the pointer grab exclude each other; StartScreenPick decides by this flag.
  FGrabPicks = false;
  // A second call, for example with another connection, replaces the earlier picker, and deleting
  // it also drops its connections to this form.
  delete FPortal;
  FPortal = new TPortalColorPicker(this, connectionName);
  connect(FPortal, &TPortalColorPicker::Checked, this, [this] { ShowScreenPickState(); });
  connect(FPortal, &TPortalColorPicker::Picked, this, [this](const QColor& c) { PortalPicked(ValueOfQColor(c)); });
  // The signals are connected before the check is sent, so its answer is not missed. Until it
  // arrives the picker counts as not available, which the tool tip shows at once.
  FPortal->Check();
  ShowScreenPickState();
}

bool TWebColorForm::ScreenPickWorks() const noexcept { return FGrabPicks || (FPortal != nullptr && FPortal->Available()); }

// The tool tip is also the text StartScreenPick shows when picking fails; an empty one means that
// a way of picking exists.
void TWebColorForm::ShowScreenPickState() {
  if (btnScreen == nullptr) return;
  btnScreen->setToolTip(ScreenPickWorks() ? QString()
                                          : tr("The screen picker is not available: this desktop neither lets "
                                               "programs read the screen nor offers a colour picker of its own."));
}

void TWebColorForm::StartScreenPick() {
  // A click while a portal request is still open changes nothing, as Busy ends the branch before a
  // second Start.
  if (!FGrabPicks) {
    // The portal shows its own picker and answers with the colour (PortalPicked).
    if (FPortal != nullptr && FPortal->Available() && (FPortal->Busy() || FPortal->Start())) return;
    // An empty tool tip here means the portal was found but the request could not be sent;
    // otherwise the tip itself gives the reason.
    QMessageBox::information(this, windowTitle(), btnScreen->toolTip().isEmpty()
                                                      ? tr("The desktop's colour picker did not answer.")
                                                      : btnScreen->toolTip());
    return;
  }
  FPickColor = true;
  // The pointer is grabbed by this window only; the desktop's own cursor is never replaced.
  grabMouse(QCursor(Qt::CrossCursor));
  // Starting a running timer begins a new interval, so the first reading comes half a second after
  // the pick starts.
  Timer1.start();
}

void TWebColorForm::PortalPicked(TColorValue color) {
  ShowInfo(color, true);
  TakeColor(color);
  AlphaRefresh(false);
}

void TWebColorForm::StopScreenPick() {
  // Returns unless a pick is running, so the destructor, FormClose and FinishScreenPick can each
  // call it, and releaseMouse stays paired with grabMouse.
  if (!FPickColor) return;
  FPickColor = false;
  releaseMouse();
}

// During a pick, shows the pixel under the pointer every half second. The current colour changes
// only on the click that ends the pick.
void TWebColorForm::Timer1Timer() {
  if (!FPickColor || !FReadPixel) return;
  if (const auto color = FReadPixel(QCursor::pos())) ShowInfo(*color, true);
}

// Ends the pick at the clicked point. If the pixel cannot be read, the mouse is still released and
// the colour stays as it was.
void TWebColorForm::FinishScreenPick(QPoint globalPos) {
  if (!FPickColor) return;
  const auto color = FReadPixel ? FReadPixel(globalPos) : std::nullopt;
  StopScreenPick();
  if (color) TakeColor(*color);
}

// While the mouse is grabbed, clicks outside the window arrive here as well, and either the left
// or the right button takes the pixel.
void TWebColorForm::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
    if (FPickColor) FinishScreenPick(event->globalPosition().toPoint());
    FPickColor = false;
    AlphaRefresh(false);
    event->accept();
    return;
  }
  QDialog::mousePressEvent(event);
}

// ---- Keys --------------------------------------------------------------------------------------

bool TWebColorForm::eventFilter(QObject* watched, QEvent* event) {
  // Keys of a pop-up (the notation list when open) are its own.
  if (const auto* widget = qobject_cast<QWidget*>(watched); widget == nullptr || widget->window() != this)
    return QDialog::eventFilter(watched, event);
  // The press is swallowed and the action waits for the release, so holding Enter down does not
  // repeat it.
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter never reaches the dialog's default-button handling: it parses or takes OK on release.
      return true;
    }
  }
  if (event->type() == QEvent::KeyRelease) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter in the entry box only parses the text; in any other control it takes OK, unless an
      // entry that does not parse has disabled it.
      if (watched == Edit1) {
        static_cast<void>(ParseEntryText(false));
      } else if (btnOk->isEnabled()) {
        btnOk->click();
      }
      // Consuming the release keeps it from travelling on to keyReleaseEvent, where it would click
      // OK a second time or click it after a mere parse.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Handles Enter when the form itself has the focus, as the event filter is installed on its
// children only.
void TWebColorForm::keyReleaseEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && btnOk->isEnabled()) {
    btnOk->click();
    return;
  }
  QDialog::keyReleaseEvent(event);
}

// ---- User palette ------------------------------------------------------------------------------

void TWebColorForm::ShowUserPalette() {
  std::vector<std::optional<TColorValue>> cells;
  cells.reserve(FUserEntries.size());
  // Cells never filled are shown empty, not as black colours.
  for (const QString& entry : FUserEntries)
    cells.push_back(EmptyUserPaletteEntry(entry) ? std::nullopt : PaletteEntryColor(entry));
  // The mark is read before the cells are replaced and set again afterwards. If the new palette is
  // too short for it, it is dropped: mark 30 with 24 entries becomes -1.
  const int marked = mbUserPalette->Marked();
  mbUserPalette->SetColors(std::move(cells));
  mbUserPalette->SetMarked(marked < static_cast<int>(FUserEntries.size()) ? marked : -1);
}

void TWebColorForm::LoadUserPalette() {
  if (FSettings == nullptr) return;
  // The present entries are the fallback, so a missing setting gives back the palette already
  // shown. A stored text without entries keeps it too.
  const QString stored = WebText(FSettings->ReadString(u"Colors", u"User1", JoinPaletteEntries(FUserEntries).toStdU16String()));
  std::vector<QString> entries = SplitPaletteEntries(stored);
  if (!entries.empty()) FUserEntries = std::move(entries);
  ShowUserPalette();
}

void TWebColorForm::SaveUserPalette() {
  if (FSettings == nullptr) return;
  static_cast<void>(FSettings->WriteString(u"Colors", u"User1", JoinPaletteEntries(FUserEntries).toStdU16String()));
}

// The marked cell tells AddToPalette where to put the colour, and the index it returns is marked
// for the next Add. It must be marked after ShowUserPalette, which restores the old mark.
void TWebColorForm::AddToUserPalette() {
  const int next = AddToPalette(FUserEntries, mbUserPalette->Marked(), FPreview);
  ShowUserPalette();
  mbUserPalette->SetMarked(next);
}

// Replaces the palette only after the file was read and found to hold entries; on failure it warns
// and leaves the palette as it was.
bool TWebColorForm::ImportPalette(const QString& path) {
  const auto file = QFileInfo::exists(path) ? ReadPaletteFile(path) : std::nullopt;
  if (!file) {
    QMessageBox::warning(this, QString(),
                         LangString(u"Messages", u"011", u"Could not open the file!") + QStringLiteral("\n\n") + path);
    return false;
  }
  if (file->Entries.empty()) {
    QMessageBox::warning(this, QString(), tr("The file holds no palette colours:") + QStringLiteral("\n\n") + path);
    return false;
  }
  FUserEntries = file->Entries;
  // Remembered so that ExportPalette writes in the encoding of the file last imported.
  FUserFileEncoding = file->Encoding;
  // Cleared before ShowUserPalette, which would otherwise carry the old mark over to the new
  // palette.
  mbUserPalette->SetMarked(-1);
  ShowUserPalette();
  return true;
}

bool TWebColorForm::ExportPalette(const QString& path) {
  if (WritePaletteFile(path, FUserEntries, FUserFileEncoding)) return true;
  QMessageBox::warning(this, QString(), tr("The palette could not be written to:") + QStringLiteral("\n\n") + path);
  return false;
}

void TWebColorForm::btnImportClick() {
  const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("Palette (*.clr)"));
  // The path is empty when the file dialog was cancelled.
  if (!path.isEmpty()) static_cast<void>(ImportPalette(path));
}

void TWebColorForm::btnExportClick() {
  // A dialog object is used instead of the static call because the default suffix needs one: the
  // name "mine" is saved as "mine.clr".
  QFileDialog dialog(this, QString(), QString(), QStringLiteral("Palette (*.clr)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("clr"));
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    static_cast<void>(ExportPalette(dialog.selectedFiles().constFirst()));
}

// ---- Results -----------------------------------------------------------------------------------

int TWebColorForm::NotationIndex() const { return cboOutput->currentIndex(); }

// OK has copied the preview into FSelColor, so after acceptance both hold the same colour; without
// a selected colour the preview is given. The other fields come straight from the controls, so
// this must be called while the form exists.
TWebColorResult TWebColorForm::Result() const {
  TWebColorResult result;
  result.Color = FSelColor == kNoColorValue ? FPreview : FSelColor;
  result.Alpha = TrackBar4->value();
  result.Entry = Edit1->text();
  result.Output = txtOutput->text();
  result.ToEditor = rbOutputEditor->isChecked();
  result.Notation = cboOutput->currentIndex();
  return result;
}

// Runs the dialog modally and gives nothing when it is not accepted. Setup comes before exec,
// since the first show already uses the request.
std::optional<TWebColorResult> PickWebColor(QWidget* parent, const TWebColorRequest& request, TCustomIniFile* settings,
                                            TNameLookUp names) {
  TWebColorForm form(parent, settings, std::move(names));
  form.Setup(request);
  if (form.exec() != QDialog::Accepted) return std::nullopt;
  return form.Result();
}

}  // namespace wexo::webcolor
