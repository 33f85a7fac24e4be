/** @file FileQ.cpp
 *  The per-file memory: recording an editor, restoring it, and FileInfo.xml. */
#include "app/filememory/FileQ.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QObject>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <utility>

#include "app/program/Main.h"
#include "memo/control/QXMemo.h"
#include "memo/folding/QXMemoFolding.h"
#include "platform/FileStamp.h"
#include "platform/SafeSave.h"
#include "text/ini/MemIni.h"

namespace wexo::app {

namespace {

// The three shapes of stored list that convertList tells apart. Each entry ends in "|": a plain
// list holds bare numbers ("4|9|"), a bookmark list holds place=number ("4=1|"), and a selection
// fold list holds head:closed:end ("4:1:9|"). The kind passed must match the list, since it picks
// the parser.
constexpr char16_t kPlainRows = u'r';
constexpr char16_t kBookmarkRows = u'b';
constexpr char16_t kSelFoldRows = u's';
constexpr double kUnixEpochDays = 25569.0;  // 1 January 1970 counted from 30 December 1899

// Takes an int, so a char16_t passed in comes out as its decimal code and not as the character:
// u'&' gives "38", which EncodeStoredExpressions relies on.
std::u16string number(int value) { return QString::number(value).toStdU16String(); }

/** Where each row's logical line starts, and the line of each row. */
class TLineMap {
public:
  // Builds both tables in one pass over the rows. The map keeps a reference to the editor's lines
  // but a copy of the row layout, so it must not outlive the editor and is stale once the text is
  // edited or wrapped again.
  explicit TLineMap(const TQXCustomMemo& memo) : FLines(memo.Lines()) {
    const int n = FLines.Count();
    FLineOfRow.resize(static_cast<std::size_t>(n));
    int line = -1;
    for (int r = 0; r < n; ++r) {
      // Row 0 starts a line whatever the editor reports for it, so `line` is never still -1 when
      // it is stored.
      if (r == 0 || !FLines.IsLineWrapped(r)) {
        ++line;
        FFirstRow.push_back(r);
      }
      FLineOfRow[static_cast<std::size_t>(r)] = line;
    }
  }
  [[nodiscard]] int Rows() const noexcept { return static_cast<int>(FLineOfRow.size()); }
  [[nodiscard]] int LineCount() const noexcept { return static_cast<int>(FFirstRow.size()); }
  [[nodiscard]] int LineOf(int row) const { return FLineOfRow[static_cast<std::size_t>(row)]; }
  [[nodiscard]] int FirstRow(int line) const { return FFirstRow[static_cast<std::size_t>(line)]; }
  // A line ends on the row before the next line's first; the last line has no successor and ends
  // on the last row. The index is not checked, so callers test `line` against LineCount() first.
  [[nodiscard]] int LastRow(int line) const { return line + 1 < LineCount() ? FirstRow(line + 1) - 1 : Rows() - 1; }
  /** The characters of a logical line (all its rows). */
  [[nodiscard]] int LineLength(int line) const {
    int length = 0;
    for (int r = FirstRow(line); r <= LastRow(line); ++r) length += FLines.GetLineLength(r);
    return length;
  }
  /** (column in row, row) → (column in line, line); nullopt for a row outside. */
  [[nodiscard]] std::optional<QPoint> ToLine(int x, int row) const {
    if (row < 0 || row >= Rows()) return std::nullopt;
    const int line = LineOf(row);
    int col = std::max(x, 0);
    for (int r = FirstRow(line); r < row; ++r) col += FLines.GetLineLength(r);
    return QPoint(col, line);
  }
  /** (column in line, line) → (column in row, row); nullopt for a line outside. */
  [[nodiscard]] std::optional<QPoint> ToRow(int col, int line) const {
    if (line < 0 || line >= LineCount()) return std::nullopt;
    int row = FirstRow(line);
    const int last = LastRow(line);
    col = std::max(col, 0);
    // Undoes ToLine: with rows of 10, 10 and 4, column 13 loses 10 and lands at column 3 of row 1.
    // Column 10 exactly goes to the start of row 1, not to the end of row 0. The last row takes
    // whatever is left, so a column past the line's end is passed on uncut.
    while (row < last && col >= FLines.GetLineLength(row)) {
      col -= FLines.GetLineLength(row);
      ++row;
    }
    return QPoint(col, row);
  }

private:
  const TQXMemoStrings& FLines;
  std::vector<int> FLineOfRow;
  std::vector<int> FFirstRow;
};

// CheckLines leaves the numbers as they are and only drops the entries that do not fit the
// document, for places that stay logical lines until the editor applies them.
enum class TListMap { ToLines, ToRows, CheckLines };

std::u16string convertList(const TLineMap& map, std::u16string_view list, char16_t kind, TListMap how) {
  // The bound is that of the incoming numbers: rows when converting to lines, otherwise lines.
  const int limit = how == TListMap::ToLines ? map.Rows() : map.LineCount();
  const auto inside = [limit](int v) { return v >= 0 && v < limit; };
  const auto head = [&](int v) {
    return how == TListMap::ToLines ? map.LineOf(v) : how == TListMap::ToRows ? map.FirstRow(v) : v;
  };
  // Differs from `head` only towards rows, where a fold's end must be the last row of its line;
  // the first row would leave the rest of a wrapped line outside the fold.
  const auto end = [&](int v) {
    return how == TListMap::ToLines ? map.LineOf(v) : how == TListMap::ToRows ? map.LastRow(v) : v;
  };
  std::u16string out;
  if (kind == kBookmarkRows) {
    // A bookmark number stands on one line, and a line holds one number: a damaged list that
    // repeats either keeps its first entry.
    std::vector<int> numbers;
    std::vector<int> lines;
    // The number after "=" is the bookmark's own and is copied unconverted; only the place is
    // mapped.
    for (const auto& [row, mark] : ParseBookmarkList(list)) {
      if (!inside(row) || mark < 0) continue;
      const int v = head(row);
      if (std::find(numbers.begin(), numbers.end(), mark) != numbers.end() ||
          std::find(lines.begin(), lines.end(), v) != lines.end())
        continue;
      numbers.push_back(mark);
      lines.push_back(v);
      out += number(v) + u"=" + number(mark) + u"|";
    }
  } else if (kind == kSelFoldRows) {
    for (const TSelFoldEntry& f : ParseSelFoldList(list)) {
      if (!inside(f.Head) || !inside(f.End) || f.End <= f.Head) continue;
      const int h = head(f.Head);
      const int e = end(f.End);
      if (e > h) out += number(h) + (f.Closed ? u":1:" : u":0:") + number(e) + u"|";
    }
  } else {
    // Several rows of one wrapped line map to the same line, so repeats are dropped after the
    // mapping; the first keeps its place in the order.
    std::vector<int> seen;
    for (const int row : ParseFoldRowList(list)) {
      if (!inside(row)) continue;
      const int v = head(row);
      if (std::find(seen.begin(), seen.end(), v) != seen.end()) continue;
      seen.push_back(v);
      out += number(v) + u"|";
    }
  }
  return out;
}

/** The file's text up to the start of its element number `elements` + 1 (the root is the first;
 *  the elements after those are not read), and at most `limit` bytes of it, cut then before its
 *  last element that begins within them: the elements before the cut are whole, and a parser
 *  keeps them. `enough`: the elements were all found; `overLimit`: the limit cut the file. In an
 *  element "<" is always escaped, so every "<" before a letter starts one. */
QByteArray ReadFirstElements(QFile& file, qsizetype elements, std::int64_t limit, bool& enough, bool& overLimit) {
  constexpr qint64 kChunk = 1 << 20;
  QByteArray bytes;
  qsizetype seen = 0;
  qsizetype scanned = 0;
  enough = overLimit = false;
  // The end of the file is tested before the limit, so a file of exactly `limit` bytes is read
  // whole and does not count as over it.
  while (!file.atEnd()) {
    if (bytes.size() >= limit) {
      overLimit = true;
      // Cutting at the last "<" removes a tag that may be half read. If there is none, as with a
      // limit of 0, nothing is kept.
      bytes.truncate(std::max<qsizetype>(bytes.lastIndexOf('<'), 0));
      return bytes;
    }
    const QByteArray chunk = file.read(std::min<qint64>(kChunk, limit - bytes.size()));
    // A failed read also returns nothing; without this exit the loop would never end, as atEnd()
    // could stay false.
    if (chunk.isEmpty()) break;
    bytes += chunk;
    // The last byte waits for the next chunk: the letter after a "<" may be in it.
    for (; scanned + 1 < bytes.size(); ++scanned) {
      const char* at = static_cast<const char*>(
          std::memchr(bytes.constData() + scanned, '<', static_cast<std::size_t>(bytes.size() - scanned - 1)));
      if (at == nullptr) {
        scanned = bytes.size() - 1;
        break;
      }
      scanned = at - bytes.constData();
      const char next = bytes[scanned + 1];
      // Setting bit 0x20 folds ASCII capitals to small letters, so one range test finds opening
      // tags and passes over "</", "<?" and "<!". With `elements` 51, the root and 50 files are
      // kept and the text is cut at the 52nd tag.
      if (((next | 0x20) >= 'a' && (next | 0x20) <= 'z') && ++seen > elements) {
        enough = true;
        bytes.truncate(scanned);
        return bytes;
      }
    }
  }
  return bytes;
}

// Turns nanoseconds since 1970 into days with a fraction: noon on 1 January 1970 gives 25569.5.
// The stored DateTime uses the same scale, so the two can be subtracted.
double daysFromStamp(const platform::FileStamp& stamp) {
  return kUnixEpochDays + static_cast<double>(stamp.modifiedNs) / 86400e9;
}

// nullopt means that the file's stamp could not be had, which GetFileData treats as a changed file
// and AddFiledata as a reason to keep the earlier date.
std::optional<double> fileDays(const std::string& path) {
  const std::optional<platform::FileStamp> stamp = platform::fileStamp(path);
  if (!stamp) return std::nullopt;
  return daysFromStamp(*stamp);
}

// The empty path is ruled out first; a folder does not count as a file.
bool fileExists(const std::string& path) { return !path.empty() && QFileInfo(QString::fromStdString(path)).isFile(); }

// ---- Attribute values --------------------------------------------------------------------------

int readInt(const pugi::xml_node& node, const char* name, int fallback) {
  // Text that is no number, or one too large for an int, falls back just like a missing attribute,
  // so a damaged value costs only its own field.
  const pugi::xml_attribute a = node.attribute(name);
  if (!a) return fallback;
  bool ok = false;
  const int v = QString::fromUtf8(a.value()).trimmed().toInt(&ok);
  return ok ? v : fallback;
}

bool readBool(const pugi::xml_node& node, const char* name, bool fallback) {
  const pugi::xml_attribute a = node.attribute(name);
  if (!a) return fallback;
  // Only the exact text "true" counts; "True" or "1" reads as false. The fallback serves a missing
  // attribute alone.
  return std::string_view(a.value()) == "true";
}

std::u16string readText(const pugi::xml_node& node, const char* name) {
  // A missing attribute reads as empty text, since pugixml gives "" for an absent one.
  return QString::fromUtf8(node.attribute(name).value()).toStdU16String();
}

double readDateTime(const pugi::xml_node& node) {
  const QString text = QString::fromUtf8(node.attribute("DateTime").value()).trimmed();
  if (text.isEmpty()) return 0;
  bool ok = false;
  const double v = text.toDouble(&ok);  // C locale: a period, whatever the user's settings
  if (ok && std::isfinite(v)) return v;
  // Text that is no plain number is tried as a date in the user's short format, then moved to UTC
  // to match the file stamps. If that fails too the result is 0, which lies far from a present-day
  // file date, so GetFileData sees the file as changed.
  const QDateTime t = QLocale().toDateTime(text, QLocale::ShortFormat);
  if (!t.isValid()) return 0;
  return kUnixEpochDays + static_cast<double>(t.toUTC().toMSecsSinceEpoch()) / 86400e3;
}

std::string utf8(std::u16string_view s) { return QString::fromStdU16String(std::u16string(s)).toStdString(); }

// These three append without looking for an existing attribute, so each name may be set just once
// per node.
void setBool(pugi::xml_node& node, const char* name, bool v) { node.append_attribute(name).set_value(v ? "true" : "false"); }
void setInt(pugi::xml_node& node, const char* name, int v) { node.append_attribute(name).set_value(std::to_string(v).c_str()); }
void setText(pugi::xml_node& node, const char* name, std::u16string_view v) { node.append_attribute(name).set_value(utf8(v).c_str()); }

// pugixml hands over its output in pieces, so each call must append. The whole text is built in
// memory before the file is touched.
struct StringWriter : pugi::xml_writer {
  std::string Bytes;
  void write(const void* data, size_t size) override { Bytes.append(static_cast<const char*>(data), size); }
};

// Ties a list's lifetime to the window: as a child object it is deleted with its parent. It has no
// Q_OBJECT, so FileMemoryOf finds it by object name and not by type.
class TFileQueHolder : public QObject {
public:
  TFileQueHolder(QObject& parent, QString folder, int max) : QObject(&parent), Que(std::move(folder), max) {}
  TFileQue Que;
};

}  // namespace

// ---- Expressions -------------------------------------------------------------------------------

std::u16string EncodeStoredExpressions(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (const char16_t c : text) {
    switch (c) {
      case u'&': case u'\n': case u'\r': case u'"': case u'<': case u'>':
        // "&" is escaped as well, so that a user's own "&#10;" survives: it is stored as
        // "&#38;#10;" and decoding gives back "&#10;", not a line break.
        out += u"&#" + number(c) + u";";
        break;
      default: out += c;
    }
  }
  return out;
}

std::u16string DecodeStoredExpressions(std::u16string_view text, bool escapedAmpersand) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 2 < text.size() && text[i + 1] == u'#') {
      const std::size_t semi = text.find(u';', i + 2);
      // The codes known here have two digits, as in "&#10;", where the semicolon stands 4
      // characters after the "&". A semicolon further off than 5 belongs to other text.
      if (semi != std::u16string_view::npos && semi - i <= 5) {
        const std::u16string_view code = text.substr(i + 2, semi - i - 2);
        // Anything but the listed codes yields 0 and is copied through unchanged. Code 38 is
        // decoded only when the caller says that ampersands were escaped in this text.
        const int v = code == u"10" ? 10 : code == u"13" ? 13 : code == u"34" ? 34 : code == u"60" ? 60
                    : code == u"62" ? 62 : (escapedAmpersand && code == u"38") ? 38 : 0;
        if (v != 0) {
          out += static_cast<char16_t>(v);
          // Moves past the whole escape, so a decoded "&" is never read again as the start of
          // another one.
          i = semi;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

std::u16string RowListToLines(const TQXCustomMemo& memo, std::u16string_view rows, char16_t kind) {
  return convertList(TLineMap(memo), rows, kind, TListMap::ToLines);
}

std::u16string LineListToRows(const TQXCustomMemo& memo, std::u16string_view lines, char16_t kind) {
  return convertList(TLineMap(memo), lines, kind, TListMap::ToRows);
}

// ---- The list ----------------------------------------------------------------------------------

TFileQue::TFileQue(QString dataFolder, int maxIndex, std::int64_t readLimit)
    : FDataFolder(std::move(dataFolder)), FMaxIndex(std::max(maxIndex, 0)), FReadLimit(std::max<std::int64_t>(readLimit, 0)) {
  // An exception ends the reading but not the construction: the entries taken so far stay, and the
  // text goes to ReadError() for the caller to show.
  try {
    ReadFileInfoXml();
  } catch (const std::exception& error) {
    FReadError = QString::fromLocal8Bit(error.what());
  }
}

QString TFileQue::FileInfoPath() const { return FDataFolder + QStringLiteral("/Data/FileInfo.xml"); }

void TFileQue::SetMaxIndex(int Value) {
  // A negative maximum counts as 0, which empties the list.
  FMaxIndex = std::max(Value, 0);
  TrimToMax();
}

void TFileQue::TrimToMax() {
  // Cuts from the end. AddFiledata puts the latest file in front, so the files recorded longest
  // ago go first.
  if (static_cast<int>(FInfoList.size()) > FMaxIndex) FInfoList.resize(static_cast<std::size_t>(FMaxIndex));
}

int TFileQue::IndexOf(const std::string& path) const {
  // Paths are compared exactly: on this system two names differing in case are two files.
  for (std::size_t i = 0; i < FInfoList.size(); ++i)
    if (FInfoList[i].LocalFile == path) return static_cast<int>(i);
  return -1;
}

const TFileInfo* TFileQue::Find(const std::string& path) const {
  const int i = IndexOf(path);
  // The pointer leads into the list itself and is valid only until an entry is added, moved or
  // removed.
  return i < 0 ? nullptr : &FInfoList[static_cast<std::size_t>(i)];
}

std::optional<std::int64_t> TFileQue::CurrentStamp() const {
  const std::optional<platform::FileStamp> s = platform::fileStamp(FileInfoPath().toStdString());
  if (!s) return std::nullopt;
  // Folds time, size and inode into one number that is only compared for equality. The inode lets
  // a replaced file show up even when its time and size are the same.
  return s->modifiedNs ^ (s->size << 1) ^ static_cast<std::int64_t>(s->inode);
}

void TFileQue::ReadFileInfoXml() {
  const QString path = FileInfoPath();
  // The old FileQ.ini is consulted only while there is no FileInfo.xml; once that exists, it alone
  // counts.
  if (!QFileInfo::exists(path)) {
    ImportFileQIni();
    return;
  }
  // Read here rather than by the parser: a folder or a device in the file's place is no file.
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
    FReadError = QStringLiteral("%1: %2").arg(path, file.errorString());
    return;
  }
  bool tooLarge = false;
  bool enough = false;
  // One more than the maximum, because the root counts as an element too. This also suffices when
  // SaveFile merges: each file element skipped as already held is matched by an entry in the list.
  const QByteArray bytes = ReadFirstElements(file, FMaxIndex + 1, FReadLimit, enough, tooLarge);
  pugi::xml_document doc;
  // Text cut by ReadFirstElements lacks the root's closing tag, so the parse reports an error
  // although the elements before the cut are good. That is why `enough` and `tooLarge` are weighed
  // along with the result below.
  const pugi::xml_parse_result parsed = doc.load_buffer(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  if (tooLarge) {
    FReadError = QStringLiteral("%1 is larger than %2 MB: only the files remembered in its first %2 MB were read. "
                                "The whole file is kept as %3.")
                     .arg(path)
                     .arg(FReadLimit / (1024 * 1024))
                     .arg(path + QStringLiteral(".large"));
    // Names the suffix under which SaveFile copies the present file before writing over it.
    FKeepAside = QStringLiteral(".large");
  } else if (!parsed && !enough) {
    // What parsed before the error is still taken; the file itself is kept aside at the next
    // write, so nothing the user had is thrown away unseen.
    FReadError = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(parsed.description()));
    FKeepAside = QStringLiteral(".broken");
  }
  const pugi::xml_node root = doc.document_element();
  if (!root || !root.first_child()) return;
  // Taken before the loop adds anything: it tells a merge in SaveFile from a first read into an
  // empty list.
  const bool hadEntries = !FInfoList.empty();
  // A file that broke off in a parse error leaves the stamp as it was. With none set, SaveFile
  // reads the file again before it writes.
  if (parsed || enough || tooLarge) FFileDate = CurrentStamp();
  // In a file without this version, "&#38;" is taken as the user's own text and not decoded.
  const bool escapedAmpersand = std::string_view(root.attribute("version").value()) == "2";
  for (const pugi::xml_node node : root.children()) {
    // Counts the entries already held as well, so in a merge the recorded files take their places
    // first and the file fills up the rest.
    if (static_cast<int>(FInfoList.size()) >= FMaxIndex) break;
    if (node.type() != pugi::node_element) continue;
    // An element without a path (a cut-off file) stands for no file.
    const std::string path8 = node.attribute("LocalFile").value();
    if (path8.empty()) continue;
    // In a merge the entry recorded here wins over the file's entry for the same path.
    if (hadEntries && IndexOf(path8) >= 0) continue;
    TFileInfo e;
    e.LocalFile = path8;
    e.RemoteFile = node.attribute("RemoteFile").value();
    e.DateTime = readDateTime(node);
    e.LocalRemoteID = readInt(node, "LocalRemoteID", 0);
    e.ReadOnly = readBool(node, "ReadOnly", false);
    e.Wordwrap = readBool(node, "Wordwrap", false);
    e.CurX = readInt(node, "CurX", 0);
    e.CurY = readInt(node, "CurY", 0);
    e.TopLine = readInt(node, "TopLine", 0);
    e.SelStart = QPoint(readInt(node, "SelStartX", 0), readInt(node, "SelStartY", 0));
    e.SelEnd = QPoint(readInt(node, "SelEndX", 0), readInt(node, "SelEndY", 0));
    e.SelFoldLines = readText(node, "SelFoldLines");
    e.FoldLines = readText(node, "FoldLines");
    e.RegionLines = readText(node, "RegionLines");
    e.BookmarkLines = readText(node, "BookmarkLines");
    e.LinemarkLines = readText(node, "LinemarkLines");
    e.Enc = readInt(node, "Enc", 0);
    e.EncXML = readInt(node, "EncXML", 0);
    e.BOM = readBool(node, "BOM", true);
    // Kept within the three values that AddFiledata writes, whatever the file holds.
    e.HexView = std::clamp(readInt(node, "HexView", 0), 0, 2);
    // -10 stands for no remembered margin: GetFileData applies only larger values.
    e.RightMargin = readInt(node, "RightMargin", -10);
    e.HighlightedExpressions = DecodeStoredExpressions(readText(node, "HighlightedExpressions"), escapedAmpersand);
    FInfoList.push_back(std::move(e));
  }
}

void TFileQue::ImportFileQIni() {
  const QString path = FDataFolder + QStringLiteral("/Data/FileQ.ini");
  if (!QFileInfo::exists(path)) return;
  TMemIniFileW ini(path.toStdString());
  const std::u16string order = ini.ReadString(u"Order", u"List", u"");
  std::size_t start = 0;
  // Each name in the list is ended by a bar: "a|b|" gives the sections a and b, while text after
  // the last bar is not read. An empty name between two bars is skipped.
  for (std::size_t bar = order.find(u'|'); bar != std::u16string::npos; start = bar + 1, bar = order.find(u'|', start)) {
    const std::u16string section = order.substr(start, bar - start);
    if (section.empty()) continue;
    TFileInfo e;
    e.LocalFile = utf8(ini.ReadString(section, u"File", u""));
    e.RemoteFile = utf8(ini.ReadString(section, u"RemoteFile", u""));
    e.LocalRemoteID = ini.ReadInteger(section, u"LocalRemoteID", 0);
    e.ReadOnly = ini.ReadBool(section, u"ReadOnly", false);
    e.CurX = ini.ReadInteger(section, u"CurX", 0);
    e.CurY = ini.ReadInteger(section, u"CurY", 0);
    e.TopLine = ini.ReadInteger(section, u"Top", 0);
    e.SelFoldLines = ini.ReadString(section, u"SelFoldLines", u"");
    e.FoldLines = ini.ReadString(section, u"FoldLines", u"");
    e.RegionLines = ini.ReadString(section, u"RegionLines", u"");
    e.BookmarkLines = ini.ReadString(section, u"BookmarkLines", u"");
    e.LinemarkLines = ini.ReadString(section, u"LinemarkLines", u"");
    e.Enc = ini.ReadInteger(section, u"ENC", 0);
    e.EncXML = ini.ReadInteger(section, u"ENCXML", 0);
    e.BOM = ini.ReadBool(section, u"BOM", true);
    e.RightMargin = -10;
    // Of two sections for the same file the first in the order is kept, and a section without a
    // path is dropped.
    if (!e.LocalFile.empty() && IndexOf(e.LocalFile) < 0) FInfoList.push_back(std::move(e));
  }
  // The old file is put aside only once its entries stand in FileInfo.xml.
  FImported = true;
}

// ---- Recording and restoring -------------------------------------------------------------------

void TFileQue::AddFiledata(TQXMemo& memo) {
  const std::string path = memo.FilePath();
  // Returns before the list is touched, so an entry that already exists stays as it was.
  if (!memo.CanSaveFileInfo() || !fileExists(path)) return;
  int index = IndexOf(path);
  if (index < 0) {
    FInfoList.insert(FInfoList.begin(), TFileInfo{});
    index = 0;
  }
  // The old entry is taken out and updated rather than built anew, so that what is not recorded
  // this time, such as the text places of a file now in binary mode, keeps its earlier value. It
  // goes back in at the front below.
  TFileInfo e = std::move(FInfoList[static_cast<std::size_t>(index)]);
  FInfoList.erase(FInfoList.begin() + index);

  if (!memo.BinaryMode()) {
    const TLineMap map(memo);
    // Unlike the fields that follow, these two are written even when their setting is off, and
    // then as false.
    e.Wordwrap = StoreWordwrap && memo.WordWrap();
    e.ReadOnly = StoreReadOnly && memo.ReadOnly();
    if (StoreCursor) {
      // A place not yet applied is still a logical line.
      const bool pending = memo.OpenCurX() > 0 || memo.OpenCurY() > 0;
      // Before the editor has applied a remembered place, its present caret does not show it yet.
      // Taking the pending one keeps the place when a tab is recorded that early.
      const QPoint caret = pending ? QPoint(memo.OpenCurX(), memo.OpenCurY())
                                   : map.ToLine(memo.CurX(), memo.CurY()).value_or(QPoint(0, 0));
      e.CurX = caret.x();
      e.CurY = caret.y();
      e.TopLine = map.ToLine(0, memo.TopLine()).value_or(QPoint(0, 0)).y();
      e.SelStart = map.ToLine(memo.SelStartX(), memo.SelStartY()).value_or(QPoint(0, 0));
      e.SelEnd = map.ToLine(memo.SelEndX(), memo.SelEndY()).value_or(QPoint(0, 0));
    }
    if (StoreEncoding) {
      e.Enc = static_cast<int>(memo.Lines().CodePage());
      e.EncXML = memo.CodePageXML();
      e.BOM = memo.UseBOM();
    }
    if (StoreFoldState) {
      // The editor gives its folds in rows, which depend on the window's width, so they are stored
      // as logical lines. The same `map` serves all the lists, as the layout does not change in
      // between.
      const TFoldRestoreStrings folds = memo.FoldRestoreStrings();
      e.FoldLines = convertList(map, folds.FoldLines, kPlainRows, TListMap::ToLines);
      e.SelFoldLines = convertList(map, folds.SelFoldLines, kSelFoldRows, TListMap::ToLines);
      e.RegionLines = convertList(map, folds.RegionLines, kPlainRows, TListMap::ToLines);
    }
    if (StoreBookmarks) {
      std::u16string bookmarks;
      std::u16string linemarks;
      int lastMarked = -1;
      const TQXMemoStrings& lines = memo.Lines();
      for (int r = 0; r < map.Rows(); ++r) {
        if (!lines.HasOwnLineAttribute(r)) continue;
        const TAttribute& a = lines.GetLineAttribute(r);
        if (a.Bookmark >= 0) bookmarks += number(r) + u"=" + number(a.Bookmark) + u"|";
        // The rows of a wrapped line lie next to each other, so remembering the last marked line
        // is enough to list it once.
        if (a.Linemark() && map.LineOf(r) != lastMarked) {
          linemarks += number(r) + u"|";
          lastMarked = map.LineOf(r);
        }
      }
      e.BookmarkLines = convertList(map, bookmarks, kBookmarkRows, TListMap::ToLines);
      e.LinemarkLines = convertList(map, linemarks, kPlainRows, TListMap::ToLines);
    }
    if (StoreRightMargin) e.RightMargin = memo.RightMargin();
  }
  // 2 is a hex view of a file opened as binary, 1 a hex view of any other, 0 no hex view.
  if (StoreHexView) e.HexView = memo.HexView() ? (memo.IsOpenedAsBinaryFile() ? 2 : 1) : 0;
  if (StoreHighlightedExpressions) {
    const TElWideStringList& list = memo.HighlightExpressionList();
    std::u16string joined;
    // The separator goes between expressions only, giving "a#|#b"; GetFileData turns it back into
    // line breaks.
    for (int i = 0; i < list.Count(); ++i) joined += (i > 0 ? u"#|#" : u"") + list.Get(i);
    e.HighlightedExpressions = joined;
  }
  // If the stamp cannot be read, the earlier date stays.
  if (const std::optional<double> days = fileDays(path)) e.DateTime = *days;
  e.LocalRemoteID = 0;
  e.RemoteFile = memo.ServerPath();
  e.LocalFile = path;
  e.Modified = true;
  // The front position and the Modified mark belong together: SaveFile relies on the recorded
  // entries standing before all unmodified ones.
  FInfoList.insert(FInfoList.begin(), std::move(e));
  TrimToMax();
}

void TFileQue::GetFileData(TQXMemo& memo) {
  int index = IndexOf(memo.FilePath());
  // The emptiness test matters: GetLocalPath compares exactly, so an empty server path would match
  // the first entry that has no remote file.
  if (index < 0 && !memo.ServerPath().empty()) index = IndexOf(GetLocalPath(memo.ServerPath()));
  if (index < 0) return;
  const TFileInfo& e = FInfoList[static_cast<std::size_t>(index)];
  const std::optional<double> days = fileDays(memo.FilePath());
  // The tolerance is 0.00005 days, about 4.3 seconds, which absorbs rounding in the stored date.
  // Only the folds depend on this; bookmarks and the caret are restored into a changed file too,
  // as far as its lines reach.
  const bool changed = !days || std::abs(*days - e.DateTime) > 0.00005;

  // No document is read from a server here: a remote path remembered for a local file (an old
  // import, a damaged entry) would only change how the file is treated, so it is not taken.
  if (memo.ServerPath().empty() && memo.LoadedFromServer()) memo.SetServerPath(e.RemoteFile);
  // Only ever made read-only: a file that cannot be written, or one opened read-only on
  // purpose, stays so whatever was remembered.
  if (StoreReadOnly && e.ReadOnly) memo.SetReadOnly(true);
  if (memo.BinaryMode()) return;
  // The editor keeps the remembered places as logical lines and turns them into rows when its
  // first fold commit applies them: the rows may be cut again at another width before that.
  const TLineMap map(memo);
  if (StoreFoldState && !changed) {
    // The three fold lists are handed over together, checked against the present line count but
    // still as logical lines.
    memo.SetSelFoldLines(convertList(map, e.SelFoldLines, kSelFoldRows, TListMap::CheckLines));
    memo.SetFoldLines(convertList(map, e.FoldLines, kPlainRows, TListMap::CheckLines));
    memo.SetRegionLines(convertList(map, e.RegionLines, kPlainRows, TListMap::CheckLines));
  }
  if (StoreBookmarks) {
    memo.SetBookmarkLines(convertList(map, e.BookmarkLines, kBookmarkRows, TListMap::CheckLines));
    memo.SetLinemarkLines(convertList(map, e.LinemarkLines, kPlainRows, TListMap::CheckLines));
  }
  if (StoreRightMargin && e.RightMargin > -10) memo.SetRightMargin(e.RightMargin);
  if (StoreCursor) {
    // A position outside the document (the file shrank, or the entry is damaged) is not used,
    // and a column goes no further than its line's end.
    const auto column = [&map](int x, int line) { return std::clamp(x, 0, map.LineLength(line)); };
    if (e.CurY >= 0 && e.CurY < map.LineCount()) {
      memo.SetOpenCurX(column(e.CurX, e.CurY));
      memo.SetOpenCurY(e.CurY);
    }
    // The top line is the one place turned into a row at once, since SetTopLine is given a row. A
    // line outside the document leaves the scroll position alone.
    if (const std::optional<QPoint> top = map.ToRow(0, e.TopLine)) memo.SetTopLine(top->y());
    const auto inside = [&map](QPoint p) { return p.y() >= 0 && p.y() < map.LineCount(); };
    // Both ends must lie in the document; one alone would make a selection that never existed.
    if (inside(e.SelStart) && inside(e.SelEnd)) {
      memo.SetOpenSelStart(QPoint(column(e.SelStart.x(), e.SelStart.y()), e.SelStart.y()));
      memo.SetOpenSelEnd(QPoint(column(e.SelEnd.x(), e.SelEnd.y()), e.SelEnd.y()));
    }
  }
  if (StoreHighlightedExpressions && !e.HighlightedExpressions.empty()) {
    std::u16string text = e.HighlightedExpressions;
    // The search resumes 2 characters on, just behind the line break that replaced the separator.
    for (std::size_t at = text.find(u"#|#"); at != std::u16string::npos; at = text.find(u"#|#", at + 2))
      text.replace(at, 3, u"\r\n");
    memo.HighlightExpressionList().SetTextStr(text);
  }
}

void TFileQue::GetEncoding(const std::string& path, int& enc, bool& bom, int& encXML) const {
  // Any `enc` other than 50001 stands as the caller gave it. Without an entry for the path all
  // three values stay unchanged.
  if (enc != 50001 || !StoreEncoding) return;
  if (const TFileInfo* e = Find(path)) {
    enc = e->Enc;
    encXML = e->EncXML;
    bom = e->BOM;
  }
}

int TFileQue::GetHexView(const std::string& path) const {
  // With the setting off the lookup is skipped, and the answer is 0 as for a file that is not
  // remembered.
  const TFileInfo* e = StoreHexView ? Find(path) : nullptr;
  return e != nullptr ? e->HexView : 0;
}

std::optional<bool> TFileQue::GetWordWrap(const std::string& path) const {
  const TFileInfo* e = StoreWordwrap ? Find(path) : nullptr;
  // nullopt says that nothing is remembered, so the caller can tell it from a remembered "no
  // wrap".
  if (e == nullptr) return std::nullopt;
  return e->Wordwrap;
}

std::string TFileQue::GetLocalPath(const std::string& remote) const {
  // The first match wins, which is the most recently recorded one where several entries share a
  // remote path.
  for (const TFileInfo& e : FInfoList)
    if (e.RemoteFile == remote) return e.LocalFile;
  return {};
}

std::string TFileQue::GetServerPath(const std::string& path) const {
  const TFileInfo* e = Find(path);
  return e != nullptr ? e->RemoteFile : std::string();
}

// ---- Writing -----------------------------------------------------------------------------------

bool TFileQue::SaveFile() {
  const QString path = FileInfoPath();
  // True as well when no stamp was ever taken, as on the first save without a file.
  if (!FFileDate || CurrentStamp() != FFileDate) {
    // Another window wrote the file since it was read: its entries join behind the ones
    // recorded here.
    const auto firstOld = std::find_if(FInfoList.begin(), FInfoList.end(), [](const TFileInfo& e) { return !e.Modified; });
    // Only the unmodified tail goes, because it is read again from the file. With A recorded here
    // and B and C old, a file that now holds D and B gives A, D, B: C was dropped elsewhere and
    // does not come back.
    FInfoList.erase(firstOld, FInfoList.end());
    try {
      ReadFileInfoXml();
    } catch (const std::exception&) {
    }
  }
  // Needed after a merge too: the recorded entries alone can exceed the maximum.
  TrimToMax();

  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version").set_value("1.0");
  decl.append_attribute("encoding").set_value("UTF-8");
  pugi::xml_node root = doc.append_child("Files");
  // Tells the reader that "&" is escaped in the expressions; it must change together with
  // EncodeStoredExpressions.
  root.append_attribute("version").set_value("2");
  for (const TFileInfo& e : FInfoList) {
    pugi::xml_node n = root.append_child("File");
    n.append_attribute("LocalFile").set_value(e.LocalFile.c_str());
    n.append_attribute("RemoteFile").set_value(e.RemoteFile.c_str());
    // Always written with a period, as readDateTime expects. With five digits before it, 15
    // significant digits leave ten decimals, far finer than the tolerance in GetFileData.
    n.append_attribute("DateTime").set_value(QString::number(e.DateTime, 'g', 15).toUtf8().constData());
    setInt(n, "LocalRemoteID", e.LocalRemoteID);
    setBool(n, "ReadOnly", e.ReadOnly);
    setBool(n, "Wordwrap", e.Wordwrap);
    setInt(n, "CurX", e.CurX);
    setInt(n, "CurY", e.CurY);
    setInt(n, "TopLine", e.TopLine);
    setInt(n, "SelStartX", e.SelStart.x());
    setInt(n, "SelStartY", e.SelStart.y());
    setInt(n, "SelEndX", e.SelEnd.x());
    setInt(n, "SelEndY", e.SelEnd.y());
    setText(n, "SelFoldLines", e.SelFoldLines);
    setText(n, "FoldLines", e.FoldLines);
    setText(n, "RegionLines", e.RegionLines);
    setText(n, "BookmarkLines", e.BookmarkLines);
    setText(n, "LinemarkLines", e.LinemarkLines);
    setInt(n, "Enc", e.Enc);
    setInt(n, "EncXML", e.EncXML);
    setBool(n, "BOM", e.BOM);
    setInt(n, "HexView", e.HexView);
    setInt(n, "RightMargin", e.RightMargin);
    setText(n, "HighlightedExpressions", EncodeStoredExpressions(e.HighlightedExpressions));
  }
  StringWriter out;
  doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  // On any failure here the suffix, the stamp and the import mark stay as they are, so the next
  // save goes through the same steps again.
  try {
    QDir().mkpath(FDataFolder + QStringLiteral("/Data"));
    if (!FKeepAside.isEmpty() && QFileInfo::exists(path)) {
      const QString aside = path + FKeepAside;
      // QFile::copy does not write over an existing file, so an earlier copy has to go first. If
      // the copy fails, the save is given up with the original untouched.
      QFile::remove(aside);
      if (!QFile::copy(path, aside)) return false;
    }
    platform::writeFileSafely(path.toStdString(), out.Bytes);
  } catch (const std::exception&) {
    return false;
  }
  FKeepAside.clear();
  // Takes the stamp of the file just written, so that the next save does not mistake it for
  // another window's work.
  FFileDate = CurrentStamp();
  if (FImported) {
    // Put aside rather than deleted: a failed import must not have cost the old state.
    const QString old = FDataFolder + QStringLiteral("/Data/FileQ.ini");
    // QFile::rename does not replace an existing file either, hence the removal first.
    QFile::remove(old + QStringLiteral(".bak"));
    QFile::rename(old, old + QStringLiteral(".bak"));
    FImported = false;
  }
  return true;
}

// Each window has one list, made at the first call and found again by name among its direct
// children. The reference is good for as long as the window lives.
TFileQue& FileMemoryOf(QObject& window) {
  static const QString kName = QStringLiteral("wexoFileMemory");
  if (QObject* found = window.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly))
    return static_cast<TFileQueHolder*>(found)->Que;
  // The capacity is known before the file is read: no more entries are read than are kept.
  const TMemIniFileW* ini = SettingsIni;
  const int max = ini != nullptr ? ini->ReadInteger(u"Customize", u"Max", 50) : 50;
  auto* holder = new TFileQueHolder(window, GetSettingsFolder(), max);
  holder->setObjectName(kName);
  TFileQue& q = holder->Que;
  // Sets what is stored and restored before the caller gets the list.
  ApplyFileMemorySettings(q, ini);
  // Stands on the path that creates the list, so a read error is shown once per window and not at
  // each call.
  if (!q.ReadError().isEmpty()) ShowErrorMessage(q.ReadError());
  return q;
}

// Can be applied again to a list in use: the flags act from the next recording or restoring on,
// while a smaller maximum cuts the list at once. Without settings the defaults given here hold.
void ApplyFileMemorySettings(TFileQue& q, const TMemIniFileW* ini) {
  const auto flag = [ini](std::u16string_view key, bool fallback) {
    return ini != nullptr ? ini->ReadBool(u"Customize", key, fallback) : fallback;
  };
  q.StoreCursor = flag(u"StoreCursor", true);
  q.StoreEncoding = flag(u"StoreEncoding", false);
  q.StoreHexView = flag(u"StoreHexView", false);
  q.StoreFoldState = flag(u"StoreFoldState", true);
  q.StoreBookmarks = flag(u"StoreBookmarks", true);
  q.StoreReadOnly = flag(u"StoreReadOnlyState", false);
  q.StoreWordwrap = flag(u"StoreWordwrap", true);
  q.StoreRightMargin = flag(u"StoreRightMargin", false);
  q.StoreHighlightedExpressions = flag(u"StoreHighlightedExpressions", true);
  q.SetMaxIndex(ini != nullptr ? ini->ReadInteger(u"Customize", u"Max", 50) : 50);
}

}  // namespace wexo::app
