/** @file ImageHint.h
 *  The image hint: a small window with the picture whose file name stands (usually quoted) under
 *  the mouse, and its size in pixels; and the size readers of PNG and GIF files.
 *
 *  Pictures are looked for only in the document's folder (".." may lead out of it), read only
 *  when they are regular files of bounded size, and decoded on a pool thread, so that a slow disk,
 *  a FIFO or a huge picture never holds the window. */
#pragma once

#include <QImage>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QLabel;

namespace wexo {

/** Files above this size are not read for the hint. */
inline constexpr std::int64_t kImageHintMaxBytes = 32 * 1024 * 1024;
/** Pictures with a side above this are not decoded. */
inline constexpr int kImageHintMaxSide = 16384;

/** The quoted text around 0-based column `column` of `row` (the whole row when it holds no
 *  quotes) into `path`; true when its extension names a picture (".png", ".jpg", ".jpeg", ".ico",
 *  ".bmp", ".gif", in any letter case). */
bool ImagePathAt(std::u16string_view row, int column, std::u16string& path);
/** `path` (backslashes read as "/") joined to `folder` and made canonical ("." and ".." resolved);
 *  empty without a folder. */
[[nodiscard]] std::u16string ResolveImagePath(std::u16string_view path, std::u16string_view folder);
/** The width and height of a PNG file (the full 32-bit values of its header); false, with the
 *  values unchanged, for a file that cannot be read or is no PNG. */
bool GetPNGSize(const std::string& fileName, std::uint32_t& width, std::uint32_t& height);
/** The width and height of a GIF's first image (0 x 0 for a file that cannot be read or is no
 *  GIF), found by walking the file's blocks. */
void GetGIFSize(const std::string& fileName, std::uint32_t& width, std::uint32_t& height);

/** The window: the picture and its size. A child of the editor, hidden until a picture loaded. */
class TImageHintForm : public QWidget {
  Q_OBJECT

public:
  explicit TImageHintForm(QWidget* owner);
  ~TImageHintForm() override;

  /** Starts loading the picture at `path` resolved against `folder` (the document's folder);
   *  the window shows when it loaded, and `done` (when given) is told either way. Returns false
   *  at once when the path resolves to nothing that may be read. */
  bool LoadImage(const std::u16string& path, const std::u16string& folder);
  /** Hides the window; a load still running is dropped. */
  void HideHint();
  /** The size text of the last loaded picture ("640x480"), empty while none. */
  [[nodiscard]] QString SizeText() const;
  /** The number of loads that finished (shown or not), for tests. */
  [[nodiscard]] int FinishedLoads() const noexcept { return FFinished; }
  /** Reads the picture off the window's thread (the default) or right away (tests). */
  static void SetLoadInBackground(bool value) noexcept;

signals:
  void Loaded(bool ok);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  void Deliver(std::uint64_t request, const QImage& image, QSize size);

  QLabel* FImage = nullptr;
  QLabel* FSize = nullptr;
  std::uint64_t FRequest = 0;
  int FFinished = 0;
  std::shared_ptr<std::atomic<bool>> FAlive;
};

/** Decodes a picture file for the hint: a regular file of at most kImageHintMaxBytes, scaled
 *  down to fit `fit`; the picture's own size into `size`. A null image when it cannot. */
[[nodiscard]] QImage ReadHintImage(const QString& file, QSize fit, QSize& size);

}  // namespace wexo
