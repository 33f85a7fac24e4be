// A main window in a folder of its own: settings under XDG_CONFIG_HOME there, messages and
// questions collected (questions answered with FAnswer, No unless a test says otherwise).
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <memory>
#include <optional>

#include "AppTestSupport.h"
#include "app/program/Main.h"
#include "app/tools/AutoDetectFrm.h"
#include "app/window/MainForm.h"
#include "app/window/StatusBar.h"
#include "memo/control/QXMemo.h"
#include "platform/Codec.h"

namespace wexo::test {

class MainWindowFixture : public ::testing::Test {
protected:
  void SetUp() override {
    guiApplication();
    app::SetProgramArguments({QStringLiteral("wexo")});
    app::SetErrorMessageSink([this](const QString& text) { FMessages.append(text); });
    app::TMainForm::PromptHandler = [this](const QString& text, const QString&, unsigned) {
      FPrompts.append(text);
      return FAnswer;
    };
    // An unsure detection keeps what it detected unless a test answers the question itself.
    app::ChooseDetectedCodePageHandler = [](const QString&, const QStringList&) { return std::optional<int>(); };
    app::UseAppData = true;
    app::FinalizeMainUnit();
    QDir().mkpath(settingsFolder());
  }
  void TearDown() override {
    FForm.reset();
    app::TMainForm::PromptHandler = nullptr;
    app::ChooseDetectedCodePageHandler = nullptr;
    app::SetErrorMessageSink({});
    app::UseAppData = false;
    app::FinalizeMainUnit();
  }

  QString settingsFolder() const { return qpath(FRoot) + QStringLiteral("/config/Wexo"); }
  QString file(const QString& relative) const { return qpath(FRoot) + QLatin1Char('/') + relative; }
  QString write(const QString& relative, const QByteArray& bytes) const {
    const QString path = file(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    return path;
  }
  /** Copies the shipped data's `folder` (data/<folder>, with its subfolders) into the settings folder. */
  void copyShippedFolder(const QString& folder) const {
    const QString from = QStringLiteral(WEXO_TEST_DATA_DIR "/../../data/") + folder;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString source = it.next();
      const QString target = settingsFolder() + QLatin1Char('/') + folder + source.mid(from.size());
      QDir().mkpath(QFileInfo(target).absolutePath());
      ASSERT_TRUE(QFile::copy(source, target)) << source.toStdString();
    }
  }
  /** Writes `relative` and opens it as the active document. */
  TQXMemo* openDocument(const QString& relative, const QByteArray& bytes) {
    const QString path = write(relative, bytes);
    if (!form().OpenDocument(path, platform::kCodePageAutoDetect, false, false, false, false, {}, false)) return nullptr;
    form().PageControl1Change();
    return form().GetMemoControl(-1);
  }
  app::TMainForm& form() {
    if (!FForm) FForm = std::make_unique<app::TMainForm>();
    return *FForm;
  }
  QString panel(int index) { return form().StatusBar->PanelText(index); }

  TemporaryFolder FRoot;
  ScopedEnvironment FConfig{"XDG_CONFIG_HOME", FRoot / "config"};
  ScopedEnvironment FRuntime{"XDG_RUNTIME_DIR", FRoot.path()};
  std::unique_ptr<app::TMainForm> FForm;
  QStringList FMessages;
  QStringList FPrompts;
  int FAnswer = app::mrNo;
};

}  // namespace wexo::test
