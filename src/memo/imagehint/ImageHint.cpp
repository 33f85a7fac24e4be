/** @file ImageHint.cpp
 *  The image hint window, its path rules and the PNG and GIF size readers. */
#include "memo/imagehint/ImageHint.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <fstream>

namespace wexo {

namespace {

// The entries carry the dot and are in lower case, because ImagePathAt compares them with the
// lowered text from the last dot onward. An entry in capitals would never match.
constexpr std::u16string_view kPictureExtensions[] = {u".png", u".jpg", u".jpeg", u".ico", u".bmp", u".gif"};

// One switch for all hint windows. It guards no other data, so relaxed loads and stores are
// enough.
std::atomic<bool> gLoadInBackground{true};

bool IsQuote(char16_t c) noexcept { return c == u'"' || c == u'\''; }

}  // namespace

bool ImagePathAt(std::u16string_view row, int column, std::u16string& path) {
  path.clear();
  const int n = static_cast<int>(row.size());
  if (n == 0 || column < 0) return false;
  // The character under the mouse and the quotes around it.
  const int i = std::min(column, n - 1);
  // Both scans start at the same character and stop at either kind of quote or just outside the
  // row. Without quotes a becomes -1 and b becomes n, which selects the whole row.
  int a = i;
  while (a >= 0 && !IsQuote(row[static_cast<std::size_t>(a)])) --a;
  int b = i;
  while (b < n && !IsQuote(row[static_cast<std::size_t>(b)])) ++b;
  // In the row a "x.png" b, column 5 gives a = 2 and b = 8, so five characters from column 3 are
  // taken. A column on a quote itself leaves a equal to b and ends here with an empty path.
  if (b <= a + 1) return false;
  path.assign(row.substr(static_cast<std::size_t>(a + 1), static_cast<std::size_t>(b - a - 1)));
  const std::size_t slash = path.find_last_of(u"/\\");
  const std::size_t dot = path.rfind(u'.');
  // A dot before the last slash belongs to a folder name, as in v1.2/readme, and is no extension.
  // The path stays filled although the result is false.
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return false;
  std::u16string extension = path.substr(dot);
  for (char16_t& c : extension)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return std::find(std::begin(kPictureExtensions), std::end(kPictureExtensions), extension) != std::end(kPictureExtensions);
}

std::u16string ResolveImagePath(std::u16string_view path, std::u16string_view folder) {
  if (folder.empty() || path.empty()) return {};
  QString p = QString::fromStdU16String(std::u16string(path));
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Only the document's folder is searched: a path that begins with "/" is read below it too.
  const QString joined = QString::fromStdU16String(std::u16string(folder)) + QLatin1Char('/') + p;
  // cleanPath works on the text alone and touches no disk. Folder /doc with \img\a.png is joined
  // as /doc//img/a.png and becomes /doc/img/a.png.
  return QDir::cleanPath(joined).toStdU16String();
}

bool GetPNGSize(const std::string& fileName, std::uint32_t& width, std::uint32_t& height) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  std::array<unsigned char, 24> head{};
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  // A PNG starts with 8 signature bytes, then the first chunk's length and type in 4 bytes each,
  // then width and height. A file shorter than these 24 bytes is refused before the outputs are
  // touched.
  if (in.gcount() < static_cast<std::streamsize>(head.size())) return false;
  static constexpr std::array<unsigned char, 8> kSignature{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (!std::equal(kSignature.begin(), kSignature.end(), head.begin())) return false;
  // PNG stores its numbers with the highest byte first: 00 00 02 80 reads as 640. Each byte is
  // widened before the shift so that the top one cannot overflow a signed int.
  const auto big = [&head](std::size_t at) {
    return (std::uint32_t{head[at]} << 24) | (std::uint32_t{head[at + 1]} << 16) | (std::uint32_t{head[at + 2]} << 8) |
           std::uint32_t{head[at + 3]};
  };
  width = big(16);
  height = big(20);
  return true;
}

void GetGIFSize(const std::string& fileName, std::uint32_t& width, std::uint32_t& height) {
  width = height = 0;
  if (fileName.empty()) return;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return;
  std::array<unsigned char, 13> head{};
  in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  if (in.gcount() < 13 || head[0] != 'G' || head[1] != 'I' || head[2] != 'F') return;
  // The top bit of the packed byte announces a global colour table, and its low three bits n give
  // 2^(n+1) entries of 3 bytes. With n = 7 that is 768 bytes to skip before the first block.
  if ((head[10] & 0x80) != 0) in.seekg(3 * (1 << ((head[10] & 7) + 1)), std::ios::cur);
  // The blocks in turn: extensions are skipped by their sub-block sizes, so that bytes inside
  // them are never taken for an image descriptor.
  for (;;) {
    const int kind = in.get();
    if (kind == 0x2C) {
      std::array<unsigned char, 9> descriptor{};
      in.read(reinterpret_cast<char*>(descriptor.data()), static_cast<std::streamsize>(descriptor.size()));
      if (in.gcount() < 9) return;
      // The descriptor holds left, top, width and height as two bytes each, lowest byte first.
      // Bytes 0x40 0x01 give 320.
      width = std::uint32_t{descriptor[4]} | (std::uint32_t{descriptor[5]} << 8);
      height = std::uint32_t{descriptor[6]} | (std::uint32_t{descriptor[7]} << 8);
      return;
    }
    // The second get consumes the extension's label byte, so that the loop below starts at the
    // first sub-block size.
    if (kind != 0x21 || in.get() == EOF) return;  // the trailer, the end or something else
    for (;;) {
      const int size = in.get();
      if (size == EOF) return;
      if (size == 0) break;
      in.seekg(size, std::ios::cur);
      if (!in) return;
    }
  }
}

QImage ReadHintImage(const QString& file, QSize fit, QSize& size) {
  size = QSize();
  const QFileInfo info(file);
  if (!info.exists() || !info.isFile() || info.size() > kImageHintMaxBytes) return {};
  QImageReader reader(file);
  reader.setAutoTransform(true);
  const QSize own = reader.size();
  if (own.isValid()) {
    // The size comes from the reader before any pixels are decoded, so an oversized picture is
    // turned away without the memory its pixels would take.
    if (own.width() > kImageHintMaxSide || own.height() > kImageHintMaxSide) return {};
    // Larger than the area: read scaled down with its proportions kept.
    if (own.width() > fit.width() || own.height() > fit.height()) reader.setScaledSize(own.scaled(fit, Qt::KeepAspectRatio));
  }
  QImage image = reader.read();
  if (image.isNull()) return {};
  // The picture's own size is reported, not the scaled one: a 1000x500 picture read into 296x191
  // arrives as 296x148 but is labelled 1000x500. Formats that announce no size fall back to the
  // decoded image.
  size = own.isValid() ? own : image.size();
  return image;
}

void TImageHintForm::SetLoadInBackground(bool value) noexcept { gLoadInBackground.store(value, std::memory_order_relaxed); }

TImageHintForm::TImageHintForm(QWidget* owner) : QWidget(owner), FAlive(std::make_shared<std::atomic<bool>>(true)) {
  // Qt does not clear the background of such a widget, so paintEvent has to fill the whole
  // rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
  resize(298, 220);
  FImage = new QLabel(this);
  FImage->setAlignment(Qt::AlignCenter);
  FImage->setGeometry(1, 1, 298 - 2, 220 - 1 - 28);
  FSize = new QLabel(this);
  FSize->move(8, 195);
  FSize->setText(QStringLiteral("16x16"));
  hide();
}

TImageHintForm::~TImageHintForm() { FAlive->store(false); }

QString TImageHintForm::SizeText() const { return FSize->text(); }

void TImageHintForm::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Mid));
  // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle given, hence
  // the shrink by one. The picture label starts at 1,1 to leave this frame free.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool TImageHintForm::LoadImage(const std::u16string& path, const std::u16string& folder) {
  FSize->clear();
  const std::u16string resolved = ResolveImagePath(path, folder);
  if (resolved.empty()) return false;
  const QString file = QString::fromStdU16String(resolved);
  // Each load takes a new number, which makes the results of earlier loads stale for Deliver.
  const std::uint64_t request = ++FRequest;
  const QSize fit = FImage->size();
  if (!gLoadInBackground.load(std::memory_order_relaxed)) {
    QSize size;
    const QImage image = ReadHintImage(file, fit, size);
    // Without the pool, Loaded is emitted before LoadImage returns. In both modes true means only
    // that a load was started, not that it succeeded.
    Deliver(request, image, size);
    return true;
  }
  QPointer<TImageHintForm> self(this);
  std::shared_ptr<std::atomic<bool>> alive = FAlive;
  QThreadPool::globalInstance()->start([self, alive, file, fit, request] {
    QSize size;
    QImage image;
    // An exception leaving a pool task would end the program. It becomes a null image instead,
    // which Deliver reports as a failed load.
    try {
      image = ReadHintImage(file, fit, size);
    } catch (...) {
      image = QImage();
    }
    // This only saves a useless post. The window can still be destroyed before the queued call
    // runs, so self is tested again there, on the application's thread, where the widgets may be
    // touched.
    if (!alive->load()) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [self, request, image, size] {
          if (self) self->Deliver(request, image, size);
        },
        Qt::QueuedConnection);
  });
  return true;
}

void TImageHintForm::Deliver(std::uint64_t request, const QImage& image, QSize size) {
  // If load 2 starts while load 1 is decoding, result 1 arrives with FRequest at 2 and is dropped.
  // It is not counted and emits no Loaded.
  if (request != FRequest) return;  // hidden or replaced meanwhile
  ++FFinished;
  if (image.isNull()) {
    hide();
    emit Loaded(false);
    return;
  }
  FImage->setPixmap(QPixmap::fromImage(image));
  FSize->setText(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
  FSize->adjustSize();
  raise();
  show();
  emit Loaded(true);
}

void TImageHintForm::HideHint() {
  // Raising the number even when the window is hidden keeps a load still under way from showing it
  // later.
  ++FRequest;
  if (isVisible()) hide();
}

}  // namespace wexo
