// The image hint: the quoted picture name under the mouse (the character under it counts), the
// path resolved in the document's folder only, pictures read only from regular files of bounded
// size and off the window's thread, the window placed above the row, and the PNG and GIF size
// readers (full PNG widths, GIF blocks walked so that extension bytes are never taken for an
// image descriptor).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <fstream>

#include "../MemoTestSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/hints/QXMemoHints.h"
#include "memo/imagehint/ImageHint.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXSyntax.h"

namespace wexo {
namespace {

// In the first row the quote is column 9 and the name runs from 10 to 18, so columns 9 and 10 pin
// the left edge. A row without quotes is taken as one name.
TEST(ImageHintPaths, ThePictureNameUnderTheMouse) {
  const struct {
    const char* what;
    std::u16string row;
    int column;
    bool picture;
    std::u16string path;
  } cases[] = {
      {"inside the quotes", u"<img src='img/a.png'>", 14, true, u"img/a.png"},
      {"the first character after the quote", u"<img src='img/a.png'>", 10, true, u"img/a.png"},
      {"on the quote itself", u"<img src='img/a.png'>", 9, false, u""},
      {"upper-case extension", u"\"logo.PNG\"", 3, true, u"logo.PNG"},
      {"svg is no picture here", u"\"logo.svg\"", 3, false, u"logo.svg"},
      {"webp neither", u"\"logo.webp\"", 3, false, u"logo.webp"},
      {"a bare path is the whole row", u"pics/photo.jpeg", 2, true, u"pics/photo.jpeg"},
      {"a dot only in a folder name", u"\"a.d/file\"", 2, false, u"a.d/file"},
  };
  for (const auto& c : cases) {
    std::u16string path;
    // The path is checked for a refused name too: "logo.svg" is still handed back with false,
    // while a mouse on the quote gives no path at all.
    EXPECT_EQ(ImagePathAt(c.row, c.column, path), c.picture) << c.what;
    EXPECT_EQ(path, c.path) << c.what;
  }
  // The two dots are resolved against the folder: pages is dropped and pics takes its place.
  EXPECT_EQ(ResolveImagePath(u"../pics/a.gif", u"/site/pages"), u"/site/pics/a.gif");
  // Backslashes in a name count as folder separators.
  EXPECT_EQ(ResolveImagePath(u"img\\a.png", u"/site"), u"/site/img/a.png");
  EXPECT_EQ(ResolveImagePath(u"/abs/x.png", u"/site"), u"/site/abs/x.png") << "read below the document's folder";
  EXPECT_EQ(ResolveImagePath(u"a.png", u""), u"") << "no folder: no picture";
}

// Binary mode and an explicit length keep zero bytes and line ends as they are; the headers
// written below are full of zeros.
void WriteBytes(const QString& path, const std::string& bytes) {
  std::ofstream out(path.toStdString(), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TEST(ImageHintPaths, PngAndGifSizes) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // A PNG header whose width needs more than 16 bits.
  const std::string png = std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16) + std::string("\x00\x01\x11\x70\x00\x00\x01\xE0", 8);
  // The last eight bytes are the two sizes, high byte first: 00 01 11 70 is 70000 and 00 00 01 E0
  // is 480. Reading only the low 16 bits of the width would give 4464.
  WriteBytes(folder.filePath("wide.png"), png);
  // Starting from 7, a value that no file here holds, shows whether a failed read left the
  // variables alone.
  std::uint32_t w = 7, h = 7;
  EXPECT_TRUE(GetPNGSize(folder.filePath("wide.png").toStdString(), w, h));
  EXPECT_EQ(w, 70000u);
  EXPECT_EQ(h, 480u);
  w = h = 7;
  // The text is longer than the 24 bytes of the header above, so the signature has to refuse it
  // and not the length.
  WriteBytes(folder.filePath("not.png"), "GIF89a and some more bytes of it");
  EXPECT_FALSE(GetPNGSize(folder.filePath("not.png").toStdString(), w, h));
  EXPECT_EQ(w, 7u) << "left unchanged";
  EXPECT_FALSE(GetPNGSize(folder.filePath("missing.png").toStdString(), w, h)) << "no exception for a missing file";
  // A GIF with a 256-entry global table and a comment that holds a 0x2C byte before the image.
  std::string gif = std::string("GIF89a\x10\x00\x10\x00\xF7\x00\x00", 13) + std::string(768, '\0');
  // A comment extension: two marker bytes, the length 5, five bytes of text and the closing zero.
  // The comma in the text is 0x2C, the byte that starts an image descriptor, so a plain search for
  // it would stop here.
  gif += std::string("\x21\xFE\x05" "ab,cd" "\x00", 9);
  // After the marker come the left and top positions and then the sizes, low byte first: 20 01 is
  // 288 and 40 00 is 64. The header's screen size is 16 by 16, so the result shows which of the
  // two is read.
  gif += std::string("\x2C\x00\x00\x00\x00\x20\x01\x40\x00\x00", 10);
  WriteBytes(folder.filePath("a.gif"), gif);
  GetGIFSize(folder.filePath("a.gif").toStdString(), w, h);
  EXPECT_EQ(w, 288u);
  EXPECT_EQ(h, 64u);
  GetGIFSize("", w, h);
  EXPECT_EQ(w, 0u);
  // Four bytes end inside the signature, before any size field.
  WriteBytes(folder.filePath("short.gif"), "GIF8");
  GetGIFSize(folder.filePath("short.gif").toStdString(), w, h);
  EXPECT_EQ(w, 0u);
}

TEST(ImageHintPaths, OnlyRegularFilesOfBoundedSizeAreRead) {
  test::guiApplication();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QImage picture(640, 480, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(folder.filePath("a.png")));
  QSize size;
  EXPECT_FALSE(ReadHintImage(folder.filePath("a.png"), QSize(296, 191), size).isNull());
  // The size reported is the file's own 640 by 480 and not that of a picture fitted into the 296
  // by 191 passed in.
  EXPECT_EQ(size, QSize(640, 480));
  // Opening a FIFO for reading blocks until a writer comes, so a reader that tried it would hang
  // this test and not just fail it.
  ASSERT_EQ(::mkfifo(folder.filePath("pipe.png").toLocal8Bit().constData(), 0600), 0);
  EXPECT_TRUE(ReadHintImage(folder.filePath("pipe.png"), QSize(296, 191), size).isNull()) << "a FIFO is never opened";
  EXPECT_TRUE(ReadHintImage(folder.path(), QSize(296, 191), size).isNull()) << "a folder";
  QFile big(folder.filePath("big.png"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  // Sets the length to one byte above the limit without writing the data.
  ASSERT_TRUE(big.resize(kImageHintMaxBytes + 1));
  big.close();
  EXPECT_TRUE(ReadHintImage(folder.filePath("big.png"), QSize(296, 191), size).isNull()) << "above the size bound";
}

TEST(ImageHintPaths, TheHintShowsThePictureAboveTheRow) {
  test::guiApplication();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("site/img")));
  QImage picture(640, 480, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(folder.filePath("site/img/a.png")));
  TQXMemo memo;
  test::useTestFont(memo);
  memo.resize(700, 600);
  memo.SetEnableImageHint(true);
  // Old styles go first, then the HTML style is loaded into the slots, and Installed() follows
  // when they are filled.
  memo.Syntax().FreeSyntaxStyles();
  TQXSyntax loader;
  ASSERT_TRUE(loader.LoadStyleFromFile(&memo.Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/Html.syx", u"Html").Ok());
  memo.Syntax().Installed();
  std::u16string text;
  for (int i = 0; i < 20; ++i) text += u"<p>text</p>\r\n";
  text += u"<img src='img/a.png'> <img src='img/none.png'>";
  memo.SetText(text);
  memo.SetFilePath(folder.filePath("site/page.html").toStdString());
  memo.show();
  // The switch is static and so holds for all image hints. With it off, the picture is read before
  // ShowImageHintAt returns and the checks below can follow directly.
  TImageHintForm::SetLoadInBackground(false);
  // The arguments are column and row. Twenty text rows come first, so the pictures are on row 20,
  // and column 12 lies in the first name, which runs from 10 to 18.
  EXPECT_TRUE(memo.Hints().ShowImageHintAt(12, 20));
  TImageHintForm* form = memo.Hints().ImageHintIfAny();
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->SizeText(), QStringLiteral("640x480"));
  EXPECT_LT(form->geometry().bottom(), memo.GetCharRect(12, 20).Top) << "above the row";
  memo.HideImageHint();
  EXPECT_FALSE(form->isVisible());
  // The result says only that a picture name stands there. Column 33 is in the second name, which
  // starts at 32; its file doesn't exist, so the window stays hidden.
  EXPECT_TRUE(memo.Hints().ShowImageHintAt(33, 20)) << "a picture name, though no file";
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(memo.Hints().ShowImageHintAt(2, 0)) << "no picture name";
  // Off the window's thread: the window shows once the picture is read.
  TImageHintForm::SetLoadInBackground(true);
  // The count is taken before the request, as the read may finish at any moment after it. Waiting
  // for it to grow tells this load from the earlier ones.
  const int finished = form->FinishedLoads();
  EXPECT_TRUE(memo.Hints().ShowImageHintAt(12, 20));
  ASSERT_TRUE(test::serveUntil([&] { return form->FinishedLoads() > finished; }));
  EXPECT_TRUE(form->isVisible());
  // A document without a folder of its own shows no picture.
  memo.HideImageHint();
  memo.SetFilePath("");
  TImageHintForm::SetLoadInBackground(false);
  // The name is still found in the row, so the call returns true, although no window appears.
  EXPECT_TRUE(memo.Hints().ShowImageHintAt(12, 20));
  EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace wexo
