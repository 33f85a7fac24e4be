/** @file DocumentsWindow.h
 *  A main window over a settings folder of its own holding the shipped highlighters, with a
 *  number of C++ documents open: for the benchmarks that time work over many open editors.
 *  Input (WEXO_BENCH_DATA): code_like_1m.cpp from gen_code_like.py. */
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "app/program/Main.h"
#include "app/window/MainForm.h"
#include "platform/Codec.h"

namespace wexo::bench {

/** The start of code_like_1m.cpp: what `take` keeps of the open file; empty without the input. */
inline QByteArray CodeLikeText(const std::function<QByteArray(QFile&)>& take) {
  const std::string input = InputPath("code_like_1m.cpp");
  if (input.empty()) return {};
  QFile in(QString::fromStdString(input));
  return in.open(QIODevice::ReadOnly) ? take(in) : QByteArray();
}

struct TWindowWithDocuments {
  QTemporaryDir Folder;
  std::unique_ptr<app::TMainForm> Form;
  bool Ok = false;

  /** `count` documents "doc<n>.cpp" holding `text`, loaded in a shown window. */
  TWindowWithDocuments(int count, const QByteArray& text) {
    if (text.isEmpty() || !Folder.isValid()) return;
    qputenv("XDG_CONFIG_HOME", Folder.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", Folder.path().toUtf8());
    const QString settings = Folder.filePath(QStringLiteral("config/Wexo"));
    const QString shipped = QStringLiteral(WEXO_SHIPPED_DATA);
    QDirIterator it(shipped + QStringLiteral("/Syntax"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString source = it.next();
      const QString target = settings + QStringLiteral("/Syntax") + source.mid(shipped.size() + 7);
      QDir().mkpath(QFileInfo(target).absolutePath());
      QFile::copy(source, target);
    }
    QFile::copy(shipped + QStringLiteral("/Wexo.defaults.ini"), settings + QStringLiteral("/Wexo.defaults.ini"));

    app::SetProgramArguments({QStringLiteral("wexo")});
    app::UseAppData = true;
    app::FinalizeMainUnit();
    Form = std::make_unique<app::TMainForm>();
    Form->resize(1200, 900);
    Form->show();
    for (int i = 0; i < count; ++i) {
      const QString path = Folder.filePath(QStringLiteral("doc%1.cpp").arg(i));
      QFile out(path);
      if (!out.open(QIODevice::WriteOnly)) return;
      out.write(text);
      out.close();
      if (!Form->OpenDocument(path, platform::kCodePageAutoDetect, false, false, false, false, {}, false)) return;
      Form->PageControl1Change();
    }
    QElapsedTimer bound;
    bound.start();
    while (Form->Loading() && bound.elapsed() < 60'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Ok = Form->GetPageCount() == count;
  }
  ~TWindowWithDocuments() {
    Form.reset();
    app::UseAppData = false;
    app::FinalizeMainUnit();
  }
};

}  // namespace wexo::bench
