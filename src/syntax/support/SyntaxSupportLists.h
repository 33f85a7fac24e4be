/** @file SyntaxSupportLists.h
 *  The support lists of one syntax definition: what code assistance offers for its language,
 *  read from the definition's support store (the ".ini" beside its ".syx") and, for HTML-like
 *  and CSS-like languages, from the custom data (".Json", "css.json"). The definition object owns
 *  one and forwards its LoadKeyList, LoadSection, LoadUserMenu, LoadHintList, LoadTagList,
 *  LoadStopTagList, LoadCSSHint, LoadCSSUserMenu, LoadHTMLHint and LoadHTMLUserMenu to it.
 *
 *  Lists handed out own their entries (TQXBitmap objects). Main thread only. */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/support/QXBitmap.h"
#include "text/ini/MemIni.h"
#include "text/strings/QXUnicodeStrings.h"

namespace wexo {

/** What the support lists take from their definition. */
struct TSyntaxSupportSettings {
  /** The definition file given at construction: "<name>.ini" beside it is the support store and
   *  "<name>.Json" the custom data. */
  std::string SyntaxPathName;
  /** The highlighter's name; "css", "sass" and "less" show an include's insert text as help. */
  std::u16string SyntaxName;
};

class TSyntaxSupportLists {
public:
  /** Lists without support store: every operation reads nothing. */
  TSyntaxSupportLists();
  explicit TSyntaxSupportLists(TSyntaxSupportSettings Settings);
  ~TSyntaxSupportLists();
  TSyntaxSupportLists(const TSyntaxSupportLists&) = delete;
  TSyntaxSupportLists& operator=(const TSyntaxSupportLists&) = delete;

  void SetSyntaxName(std::u16string Value) { FSettings.SyntaxName = std::move(Value); }
  [[nodiscard]] const TSyntaxSupportSettings& Settings() const noexcept { return FSettings; }
  [[nodiscard]] bool HasSupportStore() const noexcept { return FSynIni != nullptr; }
  /** The support store's path, empty without one. */
  [[nodiscard]] std::string SupportStoreName() const;
  /** The custom-data file when it exists, else empty. */
  [[nodiscard]] std::string CustomDataFileName() const;
  /** The CSS custom data: the definition's own, else "css.json" beside it; empty when neither exists. */
  [[nodiscard]] std::string CssDataFileName() const;

  /** Appends the entries stored under `Key` in `Section` ("##"-separated; "@key" includes
   *  another key's entries; "*" keys are the fall-backs of keys not stored). An include of a key
   *  already read in this call adds nothing, so include cycles end. [TagComplete] results are
   *  sorted by display text. */
  void LoadKeyList(std::u16string_view Section, std::u16string_view Key, TElWideStrings& Items) const;
  /** The key names of `Section`, in file order, replacing the lines of `Items`. */
  void LoadSection(std::u16string_view Section, TElWideStrings& Items) const;
  /** `Items` := the user menu; in tag-complete mode lines beginning with "»" or "&" are left out
   *  and each insert text loses its first character. The start- and stop-tag flags do nothing. */
  void LoadUserMenu(TElWideStrings& Items, bool bTagComplete, bool bStartTags, bool bStopTags);
  /** `Parameters` := the lines of [Hints], each whole. */
  void LoadHintList(TElWideStrings& Parameters) const;
  /** `Items` := the start-tag entries of the HTML custom data (read once, then copied). */
  void LoadTagList(TElWideStrings& Items);
  /** `Items` := the end-tag entries of the HTML custom data (read once, then copied). */
  void LoadStopTagList(TElWideStrings& Items);
  /** The hint and syntax texts of a CSS property (`ASection` empty) or of a value of it. */
  void LoadCSSHint(std::u16string_view ASection, std::u16string_view AKey, std::u16string& sHint,
                   std::u16string& sSyntax) const;
  /** CSS completion: the properties (`key` empty, after the user menu), or one property's values. */
  void LoadCSSUserMenu(TElWideStringList& AItems, std::u16string_view key);
  /** The hint text of an HTML tag, or of an attribute of it. `ASyntax` is not used. */
  void LoadHTMLHint(std::u16string_view ATag, std::u16string_view Attribute, std::u16string& sHint,
                    std::u16string_view ASyntax) const;
  /** HTML completion: the tags (no tag), the attributes of a tag (no key), or the values of an
   *  attribute, falling back on [AutoComplete] under the attribute's key. */
  void LoadHTMLUserMenu(TElWideStringList& AItems, std::u16string_view tag, std::u16string_view key,
                        bool bTagComplete, bool bStartTags, bool bStopTags);

  /** The fixed help text of a user-menu entry whose display begins with an entity, the comment
   *  tag or one of the dialog placeholders ("»color", …); empty for any other. */
  [[nodiscard]] static std::u16string BuiltInEntryHelp(std::u16string_view display);

private:
  void appendKeyList(std::u16string_view Section, std::u16string_view Key, TElWideStrings& Items,
                     std::vector<std::u16string>& expanded) const;
  [[nodiscard]] std::u16string keyValue(std::u16string_view Section, std::u16string_view Key) const;
  [[nodiscard]] std::optional<std::u16string> storedValue(std::u16string_view Section, std::u16string_view Key) const;
  [[nodiscard]] bool includeShowsHelp() const;
  void fillTagCache(TElWideStringList& cache, bool bStartTags, bool bStopTags);
  static void copyCache(const TElWideStringList& cache, TElWideStrings& Items);

  TSyntaxSupportSettings FSettings;
  std::unique_ptr<TIniFileW> FSynIni;
  std::unique_ptr<TElWideStringList> FMenuList;
  std::unique_ptr<TElWideStringList> FTagList;
  std::unique_ptr<TElWideStringList> FEndTagList;
};

}  // namespace wexo
