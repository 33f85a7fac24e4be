/** @file Highlighters.cpp
 *  The settings rules of choosing and activating highlighters. */
#include "app/highlighters/Highlighters.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <string>
#include <vector>

#include "app/settings/LanguageFiles.h"
#include "syntax/QXSyntax.h"
#include "text/ini/QXIniFiles.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo::app {

namespace {

// Picks highlighters by reading an INI table and records activations in it, keeping no state
// between calls. Two places mirror each other: [FileExt] maps an extension to a highlighter name,
// and the section named after that highlighter holds the reverse list under Ext, joined with "|".
// A change to one side has to be carried to the other, which the assigning function does. The
// lookups leave the table alone, except the New menu lookup, which stores the list it had to
// gather. Nothing here calls UpdateFile; that step belongs to the caller.
std::u16string u16(const QString& text) { return text.toStdU16String(); }
QString qs(const std::u16string& text) { return QString::fromStdU16String(text); }

// A null table gives the fallback, so lookups built on this need no null check of their own.
QString readText(const TCustomIniFile* settings, std::u16string_view section, std::u16string_view key,
                 std::u16string_view fallback = {}) {
  if (settings == nullptr) return qs(std::u16string(fallback));
  return qs(settings->ReadString(section, key, fallback));
}

// "a|b|" → {"a", "b"}: empty parts are dropped.
QStringList splitBars(const QString& text) { return text.split(QLatin1Char('|'), Qt::SkipEmptyParts); }

bool containsIgnoringCase(const QStringList& list, const QString& value) {
  return std::any_of(list.begin(), list.end(),
                     [&](const QString& entry) { return entry.compare(value, Qt::CaseInsensitive) == 0; });
}

// Sorted ignoring case, each name once (the first spelling wins), no blank names.
QStringList normalizedNames(const QStringList& names) {
  QStringList result;
  for (const QString& raw : names) {
    const QString name = raw.trimmed();
    // The name is trimmed before it is compared, so "Pascal", " cpp " and "CPP" end as "cpp",
    // "Pascal".
    if (!name.isEmpty() && !containsIgnoringCase(result, name)) result.append(name);
  }
  std::stable_sort(result.begin(), result.end(),
                   [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  return result;
}

QStringList iniKeys(const TCustomIniFile& ini, std::u16string_view section) {
  TElWideStringList keys;
  ini.ReadSection(section, keys);
  QStringList result;
  for (int i = 0; i < keys.Count(); ++i) result.append(qs(keys.Get(i)));
  return result;
}

}  // namespace

QString NormalizedExtension(const QString& extension) {
  QString result = extension.trimmed().toLower();
  // Only a missing leading period is added: "tar.gz" becomes ".tar.gz", while a lone "." passes
  // unchanged and has to be turned down by the caller.
  if (!result.isEmpty() && !result.startsWith(QLatin1Char('.'))) result.prepend(QLatin1Char('.'));
  return result;
}

bool IsMakefileName(const QString& path) { return QFileInfo(path).fileName().compare(QStringLiteral("makefile"), Qt::CaseInsensitive) == 0; }

QString HighlighterLookupExtension(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  // Searching the bare file name keeps a period in a folder name from counting. The last period
  // decides: "a.tar.gz" gives ".gz", and "Makefile.am" gives ".am" and never reaches the makefile
  // test.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0) return name.mid(dot).toLower();
  return IsMakefileName(path) ? QStringLiteral(".makefile") : QString();
}

QString HighlighterForExtension(const TCustomIniFile* settings, const QString& extension) {
  if (extension.isEmpty()) return readText(settings, u"EditorMisc", u"BlankHighlighter");
  QString name = readText(settings, u"FileExt", u16(extension));
  // Syntax files of the older format are shown by their own built-in highlighter elsewhere.
  if (extension == QStringLiteral(".syx") && name == QStringLiteral("SynFile")) name.clear();
  return name;
}

bool IsTooLargeToHighlight(const TCustomIniFile* settings, std::int64_t size) {
  if (settings == nullptr || !settings->ReadBool(u"EditorMisc", u"LargeFileLimit", false)) return false;
  // A negative limit counts as 0, which makes every non-empty file too large. The 64-bit type
  // matters for the product below: 3000 mebibytes would overflow an int. With the default of 300,
  // a file of exactly 314572800 bytes is still highlighted.
  const std::int64_t mebibytes = std::max(0, settings->ReadInteger(u"EditorMisc", u"LargeFileLimitValue", 300));
  return size > mebibytes * 1048576;
}

QStringList ActiveHighlighters(const TCustomIniFile* settings) {
  return normalizedNames(splitBars(readText(settings, u"Syntaxlist", u"List")));
}

TSyntaxRedirect ParseSyntaxRedirect(const QString& firstLine) {
  TSyntaxRedirect redirect;
  if (firstLine.size() <= 3 || !firstLine.startsWith(QStringLiteral(";{$"))) return redirect;
  // The search starts behind ";{$", as the line's own first character is a semicolon too. In
  // ";{$Cpp;cpp2.syx|JScript}" nameEnd is 6 and close is 23, so the target is the 16 characters
  // "cpp2.syx|JScript". The name before the second semicolon is not kept.
  const qsizetype nameEnd = firstLine.indexOf(QLatin1Char(';'), 3);
  if (nameEnd < 0) return redirect;
  const qsizetype close = firstLine.indexOf(QLatin1Char('}'), nameEnd + 1);
  if (close < 0) return redirect;
  const QString target = firstLine.mid(nameEnd + 1, close - nameEnd - 1);
  const qsizetype bar = target.indexOf(QLatin1Char('|'));
  redirect.File = (bar < 0 ? target : target.left(bar)).trimmed();
  if (bar >= 0) redirect.ASPLanguage = target.mid(bar + 1).trimmed();
  // File is already filled in when the redirect is refused, so callers must look at Kind before
  // they use it.
  redirect.Kind = IsBareFileName(u16(redirect.File)) ? TSyntaxRedirect::TKind::Redirect : TSyntaxRedirect::TKind::Refused;
  return redirect;
}

QString ReadSyntaxFirstLine(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  // The redirect line is short: the head of the file is enough to decode it.
  const QByteArray head = file.read(4096);
  const std::vector<std::u16string> lines = DecodeSyntaxFileLines(std::string_view(head.constData(), static_cast<std::size_t>(head.size())));
  if (lines.empty()) return {};
  QString line = qs(lines.front()).trimmed();
  // trimmed() does not count U+FEFF as a blank, so the mark is cut separately and the blanks
  // behind it need a second trim. Left in place, it would make the ";{$" test of
  // ParseSyntaxRedirect fail.
  if (line.startsWith(QChar(0xFEFF))) line = line.mid(1).trimmed();
  return line;
}

QStringList HighlighterNewMenuExtensions(TCustomIniFile* settings, const QString& name) {
  if (settings == nullptr || name.isEmpty()) return {};
  const QString listed = readText(settings, u16(name), u"Ext");
  if (!listed.isEmpty()) return splitBars(listed);
  // Gathered from the extension table: the keys that name this highlighter, whole names only.
  QStringList gathered;
  for (const QString& key : iniKeys(*settings, u"FileExt")) {
    if (readText(settings, u"FileExt", u16(key)).compare(name, Qt::CaseInsensitive) == 0) gathered.append(key);
  }
  // Later calls return this stored list without walking [FileExt] again. If nothing was gathered,
  // the stored value is empty and the next call gathers afresh.
  settings->WriteString(u16(name), u"Ext", u16(gathered.join(QLatin1Char('|'))));
  return gathered;
}

QString ListedHighlighterForExtension(const TCustomIniFile& listFile, const QString& extension) {
  if (extension.isEmpty()) return {};
  TElWideStringList sections;
  listFile.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) {
    const std::u16string section = sections.Get(i);
    const QStringList handled = splitBars(qs(listFile.ReadString(section, u"Extensions", u"")));
    // Whole entries are compared, so ".c" does not match a section that lists only ".cpp".
    if (containsIgnoringCase(handled, extension)) return qs(section);
  }
  return {};
}

void ActivateHighlighter(TCustomIniFile& settings, const QString& name) {
  QStringList names = splitBars(readText(&settings, u"Syntaxlist", u"List"));
  // Appended last, the new name loses to a spelling already listed. "Pascal|Cpp" plus "ada"
  // becomes "ada|Cpp|Pascal" with Count 3; plus "CPP" it stays at two names.
  names.append(name);
  names = normalizedNames(names);
  settings.WriteString(u"Syntaxlist", u"List", u16(names.join(QLatin1Char('|'))));
  // The count of active highlighters, whether or not the name was already among them.
  settings.WriteInteger(u"Syntaxlist", u"Count", static_cast<int>(names.size()));
  const std::u16string section = u16(name);
  settings.WriteString(section, u"File", u16(name + QStringLiteral(".syx")));
  settings.WriteString(section, u"ThemeColorStyle", u"1");
  settings.WriteString(section, u"Theme", u"Theme_Default");
  settings.WriteString(section + u" Gutter", u"ThemeColorStyle", u"1");
  settings.WriteString(section + u" FontAndTabs", u"ThemeColorStyle", u"1");
}

void AssignExtensionsToHighlighter(TCustomIniFile& settings, const QString& name, const QString& extensions) {
  const QStringList taken = splitBars(extensions);
  for (const QString& raw : taken) {
    const QString extension = raw.toLower();
    // The former owner is known only from [FileExt], so it must be read before the entry is
    // overwritten below. If ".h" moves from a highlighter whose Ext is ".c|.h", that list shrinks
    // to ".c".
    const QString previous = readText(&settings, u"FileExt", u16(extension));
    if (!previous.isEmpty() && previous.compare(name, Qt::CaseInsensitive) != 0) {
      QStringList kept = splitBars(readText(&settings, u16(previous), u"Ext"));
      kept.removeIf([&](const QString& entry) { return entry.compare(extension, Qt::CaseInsensitive) == 0; });
      settings.WriteString(u16(previous), u"Ext", u16(kept.join(QLatin1Char('|'))));
    }
    settings.WriteString(u"FileExt", u16(extension), u16(name));
  }
  QStringList lowered;
  for (const QString& extension : taken) lowered.append(extension.toLower());
  // This replaces the whole Ext list. An extension left out of the new list keeps its [FileExt]
  // entry, so a caller that removes one must delete that key itself.
  settings.WriteString(u16(name), u"Ext", u16(lowered.join(QLatin1Char('|'))));
}

}  // namespace wexo::app
