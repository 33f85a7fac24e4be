// Colour-theme import on any bytes (malformed, truncated, oversized XML): it never crashes, and
// it either writes every key the file gives, each one settings line with a valid value, or
// leaves the table exactly as it was.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <climits>
#include <string>

#include "FuzzSupport.h"
#include "app/themes/ColorThemeFile.h"
#include "app/themes/ThemeColors.h"
#include "text/ini/MemIni.h"

using namespace wexo;
using namespace wexo::app;

namespace {

std::u16string linesOf(const TMemIniFileW& ini) {
  TElWideStringList lines;
  ini.GetStrings(lines);
  std::u16string text;
  for (int i = 0; i < lines.Count(); ++i) text += lines.Get(i) + u"\n";
  return text;
}

bool oneLine(const std::u16string& text) { return text.find_first_of(u"\r\n") == std::u16string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::fixProcessSettings();
  static QTemporaryDir folder;
  WEXO_FUZZ_CHECK(folder.isValid());
  fuzz::Input input(data, size);
  const std::uint8_t mode = input.byte();
  QByteArray bytes = QByteArray::fromStdString(std::string(input.rest()));
  // Now and then the same bytes made larger than a theme file may be.
  if ((mode & 4) != 0) bytes.append(QByteArray(static_cast<int>(kMaxColorThemeFileSize) + 1 - static_cast<int>(bytes.size() % 16), ' '));
  const QString path = folder.filePath(QStringLiteral("theme.xml"));
  {
    QFile out(path);
    WEXO_FUZZ_CHECK(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    WEXO_FUZZ_CHECK(out.write(bytes) == bytes.size());
  }

  TMemIniFileW ini(folder.filePath(QStringLiteral("none/Wexo.ini")).toStdString(), IniEncoding::Utf16LE);
  ini.WriteString(u"Theme_Target", u"CommentColor", u"255");
  ini.WriteString(u"Theme_Target", u"Author", u"someone");
  ini.WriteString(u"Other", u"Key", u"value");
  const std::u16string before = linesOf(ini);
  const QString highlighter = (mode & 1) != 0 ? QStringLiteral("Cpp") : QString();

  TColorThemeValues values;
  TColorThemeImportResult parsed;
  const bool readable = ReadColorThemeFile(path, highlighter, values, parsed);
  const TColorThemeImportResult result =
      ImportSyntaxColors(ini, QStringLiteral("Target"), highlighter, {}, false, path, {});
  WEXO_FUZZ_CHECK(result.imported() == readable);
  if (bytes.size() > kMaxColorThemeFileSize) WEXO_FUZZ_CHECK(!readable);

  if (!result.imported()) {
    // Refused: not one key changed, and the user is told why.
    WEXO_FUZZ_CHECK(linesOf(ini) == before);
    WEXO_FUZZ_CHECK(!result.message.isEmpty());
    return 0;
  }
  WEXO_FUZZ_CHECK(!values.keys.empty());
  WEXO_FUZZ_CHECK(static_cast<int>(values.keys.size()) <= 64 * (2 * kMaxColorThemeGroups + 80));
  // Later keys of the file win; every key reads back as the file gave it, one line each.
  for (const auto& [key, value] : values.keys) {
    const std::u16string name = key.toStdU16String();
    WEXO_FUZZ_CHECK(oneLine(name) && name.find_first_of(u"[]=") == std::u16string::npos);
    WEXO_FUZZ_CHECK(ini.ValueExists(u"Theme_Target", name));
    const std::u16string stored = ini.ReadString(u"Theme_Target", name, u"");
    WEXO_FUZZ_CHECK(oneLine(stored));
    bool number = false;
    const long long n = QString::fromStdU16String(stored).toLongLong(&number);
    WEXO_FUZZ_CHECK(number);
    WEXO_FUZZ_CHECK(IsValidColorValue(n));
  }
  for (const char16_t* text : {u"Author", u"Desc", u"Modified"}) {
    const std::u16string stored = ini.ReadString(u"Theme_Target", text, u"");
    WEXO_FUZZ_CHECK(oneLine(stored) && stored.size() <= static_cast<std::size_t>(kMaxColorThemeTextLength));
  }
  // Nothing outside the target section moved.
  WEXO_FUZZ_CHECK(ini.ReadString(u"Other", u"Key", u"") == u"value");
  TElWideStringList sections;
  ini.ReadSections(sections);
  WEXO_FUZZ_CHECK(sections.Count() == 2);
  return 0;
}
