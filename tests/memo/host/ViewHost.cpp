// A small window around one editor, for looking at the editor under a real X server until the
// main window exists: `wexo_view_host FILE [top|middle|end] [wrap|column]` opens FILE (encoding
// detected), word-wrapped when asked, and scrolls to the place asked for, then reports the rows
// it shows. `column` selects a block of columns 4 .. 24 over the rows 1 .. 9 below the top in
// column mode.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "memo/control/QXMemo.h"

using namespace wexo;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE [top|middle|end] [wrap|column]\n", argv[0]);
    return 2;
  }
  const std::string path = argv[1];
  const std::string where = argc > 2 ? argv[2] : "top";
  const bool wrap = argc > 3 && std::strcmp(argv[3], "wrap") == 0;
  const bool column = argc > 3 && std::strcmp(argv[3], "column") == 0;

  QMainWindow window;
  window.setWindowTitle(QString::fromStdString(path));
  auto* memo = new TQXMemo(&window);
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPointSize(10);
  memo->SetFont(font);
  memo->FontChanged();
  memo->SetLineNumbers(true);
  window.setCentralWidget(memo);
  window.resize(1400, 900);
  window.show();

  memo->SetDetectUTF8(true);
  memo->Lines().SetCodePage(50001);
  try {
    memo->Lines().LoadFromFile(path, true, nullptr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "could not open %s: %s\n", path.c_str(), error.what());
    return 1;
  }
  memo->SetHasLoaded(true);
  memo->Loaded();
  if (wrap) memo->SetWordWrap(true);
  const int rows = memo->Lines().Count();
  int top = 0;
  if (where == "middle") top = rows / 2;
  else if (where == "end") top = rows;  // clamped to the last page
  memo->SetTopLine(top);
  memo->SetTextCursor(0, memo->TopLine(), true);
  if (column) {
    memo->SetColumnMode(true);
    memo->SetSelection2(4, memo->TopLine() + 1, 24, memo->TopLine() + 9, true, false);
  }
  memo->setFocus();

  QTimer::singleShot(500, &app, [memo, rows] {
    std::printf("rows %d top %d last-visible %d\n", rows, memo->TopLine(), memo->LastVisibleLine());
    std::fflush(stdout);
  });
  return QApplication::exec();
}
