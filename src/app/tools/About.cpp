/** @file About.cpp
 *  The About box (see About.h). */
#include "app/tools/About.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

#include "app/settings/LanguageFiles.h"

namespace wexo::app {

namespace {

// The version and the addresses come from the build (see src/app/CMakeLists.txt).
#ifndef WEXO_PROGRAM_VERSION
#error "WEXO_PROGRAM_VERSION must be set by the build"
#endif
#ifndef WEXO_WEB_SITE
// Builds the About box from strings fixed at build time, with captions taken from the language
// files. The three Program functions turn the build's macros into strings, and the constructor
// reads them through those functions. An address left empty here leads to no link widget at all,
// and with both empty the whole link frame is hidden. Activated links are handed to the desktop,
// which picks the browser or mail program.
#define WEXO_WEB_SITE ""
#endif
#ifndef WEXO_SUPPORT_MAIL
#define WEXO_SUPPORT_MAIL ""
#endif

// Both texts are escaped because the label parses them as HTML. The two-argument arg() fills both
// places in one pass, so a percent escape inside the address is not mistaken for a place marker.
QLabel* linkLabel(const QString& shown, const QString& address, QWidget* parent) {
  auto* label = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), shown.toHtmlEscaped()), parent);
  label->setTextFormat(Qt::RichText);
  label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  // QLabel does not open links by itself unless told to; it emits linkActivated, and this handler
  // does the opening.
  QObject::connect(label, &QLabel::linkActivated, label, [](const QString& link) { QDesktopServices::openUrl(QUrl(link)); });
  return label;
}

}  // namespace

// QStringLiteral joins a prefix to its argument, so the macro has to expand to a quoted string
// literal.
QString ProgramVersion() { return QStringLiteral(WEXO_PROGRAM_VERSION); }
QString ProgramWebSite() { return QStringLiteral(WEXO_WEB_SITE); }
QString ProgramSupportMail() { return QStringLiteral(WEXO_SUPPORT_MAIL); }

QString AboutVersionText() {
  QString text = QStringLiteral("Version ") + ProgramVersion();
  // The pointer size tells how the program was built, not which system it runs on.
  if (sizeof(void*) == 8) text += QStringLiteral(" (64-bit)");
  const qsizetype at = text.indexOf(QStringLiteral("Version"));
  // The first match is the word put in front above, 7 characters long; the number and the bit
  // suffix stay untranslated.
  if (at >= 0) text.replace(at, 7, LangString(u"Addons", u"029", u"Version"));
  return text;
}

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setWindowTitle(LangString(u"About", u"001", u" About"));
  auto* layout = new QVBoxLayout(this);
  auto* panel = new QFrame(this);
  panel->setObjectName(QStringLiteral("Panel1"));
  panel->setAutoFillBackground(true);
  QPalette white = panel->palette();
  // An auto-filled panel paints its Window colour, so that role is given the Base colour. It
  // follows the palette and need not be white.
  white.setColor(QPalette::Window, white.color(QPalette::Base));
  panel->setPalette(white);
  auto* row = new QHBoxLayout(panel);
  ProgramIcon = new QLabel(panel);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  // Without an application icon the style's file icon stands in, so the label is not left blank.
  const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_FileIcon) : QApplication::windowIcon();
  ProgramIcon->setPixmap(icon.pixmap(130, 130));
  row->addWidget(ProgramIcon);
  auto* texts = new QVBoxLayout;
  ProductName = new QLabel(QStringLiteral("Wexo"), panel);
  ProductName->setObjectName(QStringLiteral("ProductName"));
  QFont title = ProductName->font();
  title.setPixelSize(23);
  title.setBold(true);
  ProductName->setFont(title);
  // The title in the accent colour, a shade lighter.
  QPalette accent = ProductName->palette();
  accent.setColor(QPalette::WindowText, palette().color(QPalette::Highlight).lighter(120));
  ProductName->setPalette(accent);
  Version = new QLabel(AboutVersionText(), panel);
  Version->setObjectName(QStringLiteral("Version"));
  texts->addWidget(ProductName);
  texts->addWidget(Version);
  auto* links = new QFrame(panel);
  links->setObjectName(QStringLiteral("Links"));
  auto* linkRows = new QVBoxLayout(links);
  // An address the build did not set is left out rather than shown as a made-up one.
  const QString site = ProgramWebSite();
  const QString mail = ProgramSupportMail();
  if (!site.isEmpty()) {
    linkRows->addWidget(new QLabel(QStringLiteral("www"), links));
    WebLink = linkLabel(site, site, links);
    WebLink->setObjectName(QStringLiteral("WebLink"));
    linkRows->addWidget(WebLink);
  }
  if (!mail.isEmpty()) {
    linkRows->addWidget(new QLabel(QStringLiteral("E-mail"), links));
    MailLink = linkLabel(mail, QStringLiteral("mailto:") + mail, links);
    MailLink->setObjectName(QStringLiteral("MailLink"));
    linkRows->addWidget(MailLink);
  }
  // Hides the frame when it would hold no rows, so it takes no space in the layout.
  links->setVisible(!site.isEmpty() || !mail.isEmpty());
  texts->addWidget(links);
  texts->addStretch(1);
  row->addLayout(texts, 1);
  layout->addWidget(panel, 1);
  auto* buttons = new QHBoxLayout;
  BitBtn1 = new QPushButton(LangString(u"Buttons", u"100", u"OK"), this);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(BitBtn1);
  layout->addLayout(buttons);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  resize(438, 274);
}

}  // namespace wexo::app
