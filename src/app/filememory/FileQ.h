/** @file FileQ.h
 *  The per-file memory of the main window: for recently closed files, how each one looked
 *  (caret, selection, first row, folds, bookmarks, line marks, encoding, word wrap, read-only
 *  state, right margin, highlighted expressions), kept in <settings>/Data/FileInfo.xml.
 *
 *  Folds, marks, caret and selection are stored by logical line (a column counts characters
 *  from the start of the line), never by wrapped row, so they come back on the same text at any
 *  window width or wrap setting. */
#pragma once

#include <QPoint>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QObject;

namespace wexo {
class TMemIniFileW;
class TQXMemo;
class TQXCustomMemo;
}  // namespace wexo

namespace wexo::app {

struct TFileInfo {
  bool BOM = false;
  std::u16string BookmarkLines;
  int CurX = 0;
  int CurY = 0;
  double DateTime = 0;
  int Enc = 0;
  int EncXML = 0;
  std::u16string FoldLines;
  int HexView = 0;
  std::u16string HighlightedExpressions;
  std::u16string LinemarkLines;
  std::string LocalFile;
  int LocalRemoteID = 0;
  bool ReadOnly = false;
  std::u16string RegionLines;
  std::string RemoteFile;
  int RightMargin = 0;
  QPoint SelEnd{0, 0};
  std::u16string SelFoldLines;
  QPoint SelStart{0, 0};
  int TopLine = 0;
  bool Wordwrap = false;
  bool Modified = false;  // recorded during this run; never stored
};

/** Highlighted expressions as stored in an attribute: "&", CR, LF, '"', '<' and '>' become
 *  decimal character references, so a text that itself holds such a reference comes back as
 *  it was. */
[[nodiscard]] std::u16string EncodeStoredExpressions(std::u16string_view text);
/** The reverse; files without the version mark never escaped "&" and keep their old reading. */
[[nodiscard]] std::u16string DecodeStoredExpressions(std::u16string_view text, bool escapedAmpersand);

/** A row list of the editor ("row|", "row=n|", "head:flag:end|") turned into the same list by
 *  logical line, and back. Entries that do not parse or lie outside the document are dropped. */
[[nodiscard]] std::u16string RowListToLines(const TQXCustomMemo& memo, std::u16string_view rows, char16_t kind);
[[nodiscard]] std::u16string LineListToRows(const TQXCustomMemo& memo, std::u16string_view lines, char16_t kind);

class TFileQue {
public:
  /** How much of FileInfo.xml is read at most: a file grown beyond it (damage, a foreign
   *  writer) would stall the start. Its first entries, the most recent, are read; the whole file
   *  is kept aside. */
  static constexpr std::int64_t kReadLimit = 16 * 1024 * 1024;

  /** Reads the memory of dataFolder, at most maxIndex entries (the ones beyond would be dropped
   *  at the next write anyway) and at most readLimit bytes of the file. */
  explicit TFileQue(QString dataFolder, int maxIndex = 100, std::int64_t readLimit = kReadLimit);
  TFileQue(const TFileQue&) = delete;
  TFileQue& operator=(const TFileQue&) = delete;

  bool StoreBookmarks = true;
  bool StoreCursor = true;
  bool StoreEncoding = false;
  bool StoreFoldState = true;
  bool StoreHexView = false;
  bool StoreHighlightedExpressions = true;
  bool StoreReadOnly = false;
  bool StoreRightMargin = false;
  bool StoreWordwrap = true;

  [[nodiscard]] int MaxIndex() const noexcept { return FMaxIndex; }
  void SetMaxIndex(int Value);

  void AddFiledata(TQXMemo& memo);
  void GetFileData(TQXMemo& memo);
  void GetEncoding(const std::string& path, int& enc, bool& bom, int& encXML) const;
  [[nodiscard]] int GetHexView(const std::string& path) const;
  /** The remembered word wrap; nullopt when nothing is remembered (the caller keeps its own). */
  [[nodiscard]] std::optional<bool> GetWordWrap(const std::string& path) const;
  [[nodiscard]] std::string GetLocalPath(const std::string& remote) const;
  [[nodiscard]] std::string GetServerPath(const std::string& path) const;
  /** Writes FileInfo.xml through a temporary file; false when it could not be written (the old
   *  file is then untouched). */
  bool SaveFile();

  [[nodiscard]] const std::vector<TFileInfo>& Entries() const noexcept { return FInfoList; }
  [[nodiscard]] const TFileInfo* Find(const std::string& path) const;
  /** The message of the last failed read of FileInfo.xml, empty when it read well. */
  [[nodiscard]] const QString& ReadError() const noexcept { return FReadError; }
  [[nodiscard]] QString FileInfoPath() const;

private:
  void ReadFileInfoXml();
  void ImportFileQIni();
  void TrimToMax();
  [[nodiscard]] int IndexOf(const std::string& path) const;
  [[nodiscard]] std::optional<std::int64_t> CurrentStamp() const;

  QString FDataFolder;
  std::optional<std::int64_t> FFileDate;
  int FMaxIndex = 100;
  std::vector<TFileInfo> FInfoList;  // most recently recorded first
  QString FReadError;
  std::int64_t FReadLimit = kReadLimit;
  // The file on disk did not parse, or was too large to read whole: it is put aside, as the
  // file's name with this suffix, before the first write (empty: nothing to keep).
  QString FKeepAside;
  bool FImported = false;        // FileQ.ini was read: it goes once FileInfo.xml is written
};

/** The memory of a main window, made on first use from the window's settings; it lives as long
 *  as the window. */
[[nodiscard]] TFileQue& FileMemoryOf(QObject& window);

/** The memory's switches and capacity from [Customize] (StoreCursor ... Max); null settings give
 *  the defaults. */
void ApplyFileMemorySettings(TFileQue& que, const TMemIniFileW* settings);

}  // namespace wexo::app
