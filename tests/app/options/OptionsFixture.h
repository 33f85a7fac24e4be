// A main window with the options dialog opened the way the Options command opens it, over a
// settings file of the test's own.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <string_view>

#include "../MainWindowFixture.h"
#include "app/options/OptionDialog.h"
#include "app/program/Main.h"
#include "app/settings/MemoOptions.h"
#include "memo/control/QXMemo.h"
#include "text/codepages/unitCharsetMap.h"
#include "text/ini/MemIni.h"

namespace wexo::test {

/** Settings text as the program keeps it: UTF-16LE with its byte-order mark. */
inline QByteArray OptionsSettingsBytes(std::u16string_view text) {
  QByteArray bytes("\xFF\xFE", 2);
  for (const char16_t c : text) {
    bytes.append(static_cast<char>(c & 0xFF));
    bytes.append(static_cast<char>(c >> 8));
  }
  return bytes;
}

/** Text as UTF-16LE bytes without a mark, to look for in a settings file. */
inline QByteArray Utf16Bytes(std::u16string_view text) { return OptionsSettingsBytes(text).mid(2); }

/** The name the encoding lists show for a code page. */
inline QString EncodingName(int codePage) {
  return QString::fromStdU16String(unitCharsetMap::CodePageToCharsetName(codePage));
}

class OptionsFixture : public MainWindowFixture {
protected:
  QString settingsPath() const { return settingsFolder() + QStringLiteral("/Wexo.ini"); }
  void writeSettings(std::u16string_view text) { write(QStringLiteral("config/Wexo/Wexo.ini"), OptionsSettingsBytes(text)); }
  QByteArray settingsOnDisk() const {
    QFile in(settingsPath());
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }
  /** The window shown with one new document. */
  void showWindow() {
    form().resize(700, 500);
    form().show();
    ASSERT_TRUE(serveUntil([this] { return form().GetPageCount() == 1 && form().FMemo != nullptr; }));
  }
  /** The dialog as the Options command shows it, without its modal loop. */
  app::TOptionDialog& openOptions(int page = 0) {
    app::TOptionDialog& dialog = form().OptionsDialog();
    dialog.Prepare(page);
    dialog.show();
    QApplication::processEvents();
    return dialog;
  }
  template <typename T>
  T* control(const QString& name) {
    T* found = form().OptionsDialog().findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
  }
  std::u16string stored(std::u16string_view section, std::u16string_view key) const {
    return app::SettingsIni->ValueExists(section, key) ? app::SettingsIni->ReadString(section, key, u"") : u"<absent>";
  }
  /** The active editor's option values by name. */
  std::map<std::string, std::string> editorOptions() {
    std::map<std::string, std::string> values;
    for (auto& [name, value] : app::EditorOptionDump(*form().GetMemoControl(-1))) values[name] = value;
    return values;
  }
};

}  // namespace wexo::test
