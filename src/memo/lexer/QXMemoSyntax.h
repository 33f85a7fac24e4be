/** @file QXMemoSyntax.h
 *  The editor's syntax definitions: the slots the loader fills, the object in force on each
 *  side (window thread and worker) with the one to return to when an embedded section ends,
 *  the switches between embedded languages, and the settings copied from the object in force. */
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "syntax/QXSyntax.h"
#include "text/linestore/QXLexerState.h"

namespace wexo {

class TQXCustomMemo;
class TLineScanner;

/** Which side of the editor scans: the window thread (painting, caret queries) or the worker.
 *  Each side keeps its own current and previous object and its own language tag, so the two
 *  never write each other's choice. */
enum class TSyntaxSide : std::uint8_t { Main, Worker };

/** The definition for language t among the slots held, as SyntaxStylesForScriptType picks it
 *  (the worker holds its own copy of the slots). */
[[nodiscard]] const TQXCustomMemoStyles* SlotForScriptType(const TSyntaxEditorSlots& held, TScriptType t) noexcept;

class TQXMemoSyntax {
public:
  explicit TQXMemoSyntax(TQXCustomMemo& memo);
  TQXMemoSyntax(const TQXMemoSyntax&) = delete;
  TQXMemoSyntax& operator=(const TQXMemoSyntax&) = delete;
  ~TQXMemoSyntax();

  /** What the loader fills. After filling them call Installed(); before, FreeSyntaxStyles(). */
  [[nodiscard]] TSyntaxEditorSlots& Slots() noexcept { return FSlots; }
  [[nodiscard]] const TSyntaxEditorSlots& Slots() const noexcept { return FSlots; }

  /** Takes the loader's slots into use: both sides start at the main object, the settings are
   *  copied, the stored row states are dropped and the editor repaints and rescans. Run with
   *  the worker halted (the caller holds a HaltScope). */
  void Installed();
  /** Releases every definition (each shared one once) and leaves the editor plain. */
  void FreeSyntaxStyles();

  /** The object in force on a side (null when the editor is plain). */
  [[nodiscard]] const TQXCustomMemoStyles* Current(TSyntaxSide side) const noexcept;
  [[nodiscard]] const TQXCustomMemoStyles* Old(TSyntaxSide side) const noexcept;
  /** The language tag of the side's object in force. */
  [[nodiscard]] TScriptType CurrentScriptType(TSyntaxSide side) const noexcept;
  /** The main definition (the loader's SyntaxStyles slot). */
  [[nodiscard]] const TQXCustomMemoStyles* Main() const noexcept { return FSlots.SyntaxStyles.get(); }
  /** A definition with a name is installed. */
  [[nodiscard]] bool HasSyntax() const noexcept;
  /** The main definition is named "JSON" (case-sensitive). */
  [[nodiscard]] bool MainIsJSON() const noexcept;
  /** The in-tag highlight colours of an HTML editor, from the main definition. */
  void CopyTagColours();

  /** The embedded slot of t (scASP … scCF, scSVG, scHyperscript), HtmlStyle for scNone and
   *  scHtml, the main definition otherwise or when the slot is empty. */
  [[nodiscard]] const TQXCustomMemoStyles* SyntaxStylesForScriptType(TScriptType t) const noexcept;
  /** Switches a side's object in force to the language scType from the state aStyle; returns
   *  the side's new object in force. Nothing changes outside multi-syntax HTML documents. */
  const TQXCustomMemoStyles* SetHtmlStylePointer(TSyntaxSide side, TScriptType scType, TStyle& aStyle, bool bSetOld);
  /** Sets a side's previous object from aStyle's ScriptTypeOld. */
  void SetHtmlStylePointerOld(TSyntaxSide side, const TStyle& aStyle);
  /** A side's objects in force, kept by a caller that switches them for a while (printing a
   *  line from the language its state is in) and puts them back afterwards. */
  struct TSideState {
    const TQXCustomMemoStyles* Current = nullptr;
    const TQXCustomMemoStyles* Old = nullptr;
    TScriptType Tag = TScriptType::scNone;
    TScriptType OldTag = TScriptType::scNone;
  };
  [[nodiscard]] TSideState SaveSide(TSyntaxSide side) const noexcept;
  void RestoreSide(TSyntaxSide side, const TSideState& state);

  /** The line scanner of a side (each side scans with its own). */
  [[nodiscard]] TLineScanner& Scanner(TSyntaxSide side) noexcept {
    return side == TSyntaxSide::Main ? *FMainScanner : *FWorkerScanner;
  }

  /** Changes whenever the definitions are installed or freed: what scanners compiled from the
   *  old ones is dropped. */
  [[nodiscard]] std::uint64_t Generation() const noexcept { return FGeneration.load(std::memory_order_acquire); }

  // The options (IsHtml, XML, HtmlMultiSyntax, CaseSensitive, TagsCaseSensitive, UrlAware,
  // IsJSON, ASPXLanguage) are the editor's own properties; Installed() copies the loader's.

  // Copied from the window side's object in force after each of its switches: what the
  // painter recognises numbers and symbols by.
  [[nodiscard]] const std::u16string& NumberStartChars() const noexcept { return FtmpNoStart; }
  [[nodiscard]] const std::u16string& NumberChars() const noexcept { return FtmpNo; }
  [[nodiscard]] const std::u16string& HexNumberChars() const noexcept { return FtmpNoHex; }
  [[nodiscard]] const std::u16string& Delimiters() const noexcept { return FTempdelimiters; }

private:
  struct TSideRefs {
    const TQXCustomMemoStyles* Current = nullptr;
    const TQXCustomMemoStyles* Old = nullptr;
    TScriptType Tag = TScriptType::scNone;     // language of Current on this side
    TScriptType OldTag = TScriptType::scNone;  // language of Old on this side
  };
  TSideRefs& Refs(TSyntaxSide side) noexcept { return side == TSyntaxSide::Main ? FMain : FWorker; }
  [[nodiscard]] const TSideRefs& Refs(TSyntaxSide side) const noexcept {
    return side == TSyntaxSide::Main ? FMain : FWorker;
  }
  void CopySettings(const TQXCustomMemoStyles& s);
  [[nodiscard]] bool SlotSet(TScriptType t) const noexcept;

  TQXCustomMemo& FMemo;
  TSyntaxEditorSlots FSlots;
  TSideRefs FMain, FWorker;
  std::u16string FtmpNoStart, FtmpNo, FtmpNoHex, FTempdelimiters;
  std::atomic<std::uint64_t> FGeneration{1};
  std::unique_ptr<TLineScanner> FMainScanner, FWorkerScanner;
};

}  // namespace wexo
