/** @file QXMemoStructure.cpp
 *  The function list, the code explorer's lists and the look-ups between rows and items. */
#include "memo/structure/QXMemoStructure.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <unordered_set>

#include "memo/control/QXMemo.h"
#include "memo/editing/QXMemoUndo.h"
#include "memo/structure/QXIndentByFoldUndo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "memo/worker/BkThread.h"
#include "syntax/QXMemoStyles.h"
#include "text/linestore/QXMemoStrings.h"
#include "text/linestore/QXTextAttribute.h"

namespace wexo {

namespace {

using TK = TCEListItemType;
constexpr std::size_t npos = std::u16string_view::npos;

constexpr std::u16string_view kNameStop = u"{(:;";
constexpr std::u16string_view kQualifiedStop = u" \t({<:;";
constexpr std::u16string_view kBodyStop = u"{;";
constexpr std::u16string_view kWordFollow = u"\t\u00A0 {(:;";
constexpr std::u16string_view kLoneSymbols = u"=[](){}?#%&@\u00A3$+-/*";

// Only ASCII letters are folded, so in the comparisons built on this an accented capital differs
// from its small letter.
[[nodiscard]] constexpr char16_t Lower(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
[[nodiscard]] constexpr bool Blank(char16_t c) noexcept { return c == u' ' || c == u'\t' || c == u'\u00A0'; }

// Control characters are cut as well as blanks. The result is a view into `s` and lives no longer
// than the text behind it.
[[nodiscard]] std::u16string_view Trim(std::u16string_view s) noexcept {
  while (!s.empty() && (Blank(s.front()) || s.front() < u' ')) s.remove_prefix(1);
  while (!s.empty() && (Blank(s.back()) || s.back() < u' ')) s.remove_suffix(1);
  return s;
}

[[nodiscard]] std::size_t FindNoCase(std::u16string_view s, std::u16string_view w, std::size_t from = 0) noexcept {
  // An empty word counts as not found. ContainsWord therefore gives false for an empty name, and
  // SameNoCase has to accept two empty texts by itself.
  if (w.empty() || s.size() < w.size()) return npos;
  for (std::size_t i = from; i + w.size() <= s.size(); ++i) {
    std::size_t k = 0;
    while (k < w.size() && Lower(s[i + k]) == Lower(w[k])) ++k;
    if (k == w.size()) return i;
  }
  return npos;
}

[[nodiscard]] bool SameNoCase(std::u16string_view a, std::u16string_view b) noexcept {
  return a.size() == b.size() && (a.empty() || FindNoCase(a, b) == 0);
}

[[nodiscard]] bool StartsNoCase(std::u16string_view s, std::u16string_view w) noexcept {
  return s.size() >= w.size() && SameNoCase(s.substr(0, w.size()), w);
}

/** `name` in `text` (without regard to case), followed by the end or a word-follow character. */
[[nodiscard]] bool ContainsWord(std::u16string_view text, std::u16string_view name) noexcept {
  // A hit with the wrong follower does not end the search: for "Foo" in "class FooBar : Foo {" the
  // first hit is followed by "B" and passed over, the second by a blank and accepted.
  for (std::size_t at = FindNoCase(text, name); at != npos; at = FindNoCase(text, name, at + 1)) {
    const std::size_t after = at + name.size();
    if (after == text.size() || kWordFollow.find(text[after]) != npos) return true;
  }
  return false;
}

/** The first character of `set`, a "<" jumping to the next ">" (generic arguments). */
[[nodiscard]] std::size_t FirstNameStop(std::u16string_view t, std::u16string_view set) noexcept {
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == u'<') {
      const std::size_t close = t.find(u'>', i + 1);
      // A "<" without its ">" ends the search with no stop at all, and callers then fall back to
      // the whole text.
      if (close == npos) return npos;
      i = close;
      continue;
    }
    if (set.find(t[i]) != npos) return i;
  }
  return npos;
}

[[nodiscard]] bool IsOneOf(std::u16string_view name, std::initializer_list<std::u16string_view> names) noexcept {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// This relies on the order of the enumerators: a kind placed between ceFunction and ceLocalMethod
// is treated as a function everywhere in these lists.
[[nodiscard]] bool FunctionLike(TK k) noexcept { return k >= TK::ceFunction && k <= TK::ceLocalMethod; }

/** The last blank-separated word of `s`. */
[[nodiscard]] std::u16string_view LastWord(std::u16string_view s) noexcept {
  s = Trim(s);
  std::size_t b = s.size();
  while (b > 0 && !Blank(s[b - 1])) --b;
  return s.substr(b);
}

/** The class part of a qualified member row: the word before the separator; empty without one. */
[[nodiscard]] std::u16string_view ClassPartOf(std::u16string_view text, std::u16string_view separator) noexcept {
  if (separator.empty()) return {};
  // For "int Foo::bar(int x)" and "::" the stop is the first colon, the head becomes "int Foo::"
  // and the result "Foo". In "f(A::b)" the stop is the parenthesis, so a separator among the
  // parameters is not taken for the member's own.
  const std::size_t stop = FirstNameStop(text, kNameStop);
  // One character past the stop keeps a two-character separator whole.
  const std::u16string_view head = stop == npos ? text : text.substr(0, std::min(text.size(), stop + 2));
  const std::size_t at = head.find(separator);
  if (at == npos) return {};
  return LastWord(head.substr(0, at));
}

std::u16string TenDigits(int row) {
  char buffer[16];
  // The zero padding makes text order equal row order: 0000000009 sorts before 0000000010, where a
  // plain "10" would come before "9".
  std::snprintf(buffer, sizeof buffer, "%010d", row);
  return std::u16string(buffer, buffer + 10);
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t x = Lower(a[i]), y = Lower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // A text that is the beginning of the other sorts first. GetMethodFoldList needs this, as the
  // key of a nested member starts with the key of its enclosing member.
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

// The general rule finds where the name ends, steps back over blanks and starts after the last
// blank before that point: "public int Add(int a)" gives "Add(int a)". Parameters stay on, and
// callers cut them if they want to. bMember is true for entries of the second list, false for
// function list names and class names.
std::u16string CleanStructureName(std::u16string_view text, TCEListItemType kind, std::u16string_view syntaxName,
                                  bool bMember) {
  const std::u16string_view t = Trim(text);
  if (t.empty()) return {};
  if (kind == TK::ceTag) return std::u16string(t);
  if (bMember && kind == TK::ceProperty) return std::u16string(t);
  if (!bMember && kind == TK::ceNS && IsOneOf(syntaxName, {u"CSharp", u"VBNet"})) {
    const std::size_t at = FindNoCase(t, u"namespace ");
    return std::u16string(at == npos ? t : Trim(t.substr(at + 10)));
  }
  if (!bMember && kind == TK::ceClass && IsOneOf(syntaxName, {u"JScript", u"JavaScript", u"CSharp", u"Cpp", u"Java", u"VBNet"})) {
    const std::size_t at = FindNoCase(t, u"class ");
    if (at != npos) {
      std::u16string_view rest = t.substr(at + 6);
      const std::size_t colon = rest.find(u':');
      // A colon wins over a blank, so "class Foo<A, B> : Bar" gives "Foo<A, B>"; without a colon
      // "class Foo extends Bar" is cut at the blank and gives "Foo".
      const std::size_t cut = colon != npos ? colon : rest.find(u' ');
      if (cut != npos) rest = rest.substr(0, cut);
      return std::u16string(Trim(rest));
    }
  }
  // Namespaces and classes that come this far leave this at npos and keep their whole text;
  // function kinds stop at any of kNameStop, the other kinds only at "(".
  std::size_t p = npos;
  if (FunctionLike(kind)) {
    const bool scriptRule = bMember ? (kind == TK::ceFunction || kind == TK::ceMethod) &&
                                          IsOneOf(syntaxName, {u"JScript", u"JavaScript", u"Reason"})
                                    : kind == TK::ceMethod && IsOneOf(syntaxName, {u"JScript", u"JavaScript"});
    // In "run = function(a)" the last word before the parenthesis is "function", which names
    // nothing, so an assignment is kept whole.
    if (scriptRule && t.find(u'=') != npos) return std::u16string(t);
    p = FirstNameStop(t, kNameStop);
  } else if (kind != TK::ceNS && kind != TK::ceClass) {
    p = t.find(u'(');
  }
  if (p == npos || kind == TK::ceLine) return std::u16string(t);
  std::size_t q = p;
  while (q > 0 && t[q - 1] == u' ') --q;
  // Nothing stands before the stop, so there is no name to cut out and the text is returned as it
  // is.
  if (q == 0) return std::u16string(t);
  std::size_t space = t.substr(0, q).rfind(u' ');
  if (space == npos) return std::u16string(t);
  // A conversion operator is named by two words: "operator bool()".
  if (const std::size_t before = t.substr(0, space).rfind(u' ');
      t.substr(before == npos ? 0 : before + 1, space - (before == npos ? 0 : before + 1)) == u"operator")
    space = before;
  // In "operator bool()" no blank precedes "operator", so `space` has just become npos and the
  // whole text is the name.
  if (space == npos) return std::u16string(t);
  // A return type that ends in a pointer or a reference leaves its "*" or "&" to the name.
  std::u16string_view name = t.substr(space + 1);
  // "char *next()" arrives here as "*next()" and leaves as "next()". The minimum covers a name
  // made of these characters alone, for which the search gives npos.
  if (FunctionLike(kind)) name.remove_prefix(std::min(name.find_first_not_of(u"*&"), name.size()));
  return std::u16string(name);
}

std::u16string FunctionListName(std::u16string_view text, TCEListItemType kind, std::u16string_view syntaxName,
                                std::u16string_view classSeparator) {
  const std::u16string clean = CleanStructureName(text, kind, syntaxName, false);
  std::u16string_view name = clean;
  switch (kind) {
    case TK::ceMethod:
    case TK::ceConstructor:
    case TK::ceDestructor: {
      // With "::", "void Foo::bar(int) {" is already cleaned to "Foo::bar(int) {". The search for
      // the end starts behind the separator, since ":" is itself an end character, and leaves
      // "Foo::bar". Without a separator only the body or ";" is cut off and the parameters stay.
      const std::size_t sep = classSeparator.empty() ? npos : name.find(classSeparator);
      if (sep != npos) {
        const std::size_t from = sep + classSeparator.size();
        const std::size_t stop = name.substr(from).find_first_of(kQualifiedStop);
        if (stop != npos) name = name.substr(0, from + stop);
      } else {
        name = name.substr(0, std::min(name.size(), name.find_first_of(kBodyStop)));
      }
      break;
    }
    case TK::ceStruct:
    case TK::ceClass:
    case TK::ceNS: name = Trim(name.substr(0, std::min(name.size(), name.find_first_of(kBodyStop)))); break;
    default: name = Trim(name); break;
  }
  // A single symbol is no name; the empty result makes GetFunctionList leave the fold out.
  if (name.size() == 1 && kLoneSymbols.find(name[0]) != npos) return {};
  return std::u16string(name);
}

// ---- The editor's side ---------------------------------------------------------------------------

TQXMemoStructure::TQXMemoStructure(TQXMemo& memo) : M(memo) {}

// Zero without a line store keeps the row loops from reaching Attr and TrimmedRow, which use
// FLines without a test.
int TQXMemoStructure::Count() const { return M.FLines ? M.FLines->Count() : 0; }

const TAttribute& TQXMemoStructure::Attr(int row) const { return M.FLines->GetLineAttribute(row); }

std::u16string TQXMemoStructure::TrimmedRow(int row) const { return std::u16string(Trim(M.FLines->GetLineView(row))); }

// Empty without a main syntax, and then none of the rules that CleanStructureName ties to a
// language apply.
std::u16string_view TQXMemoStructure::SyntaxName() const {
  const TQXCustomMemoStyles* syntax = M.Syntax().Main();
  return syntax ? std::u16string_view(syntax->SyntaxName) : std::u16string_view();
}

// When this is empty ClassPartOf finds no class part, so no row counts as a qualified member.
std::u16string_view TQXMemoStructure::ClassSeparator() const {
  const TQXCustomMemoStyles* syntax = M.Syntax().Main();
  return syntax ? std::u16string_view(syntax->List_Class_Separator) : std::u16string_view();
}

// The result is never above `row`. Loops that jump with row = NodeEnd(row) therefore always move
// forward, and a head without a known end counts as a fold of one row.
int TQXMemoStructure::NodeEnd(int row) {
  const int end = M.GetNodeEndFromTopLine(row, false);
  return end >= row ? end : row;
}

// The row is set before the column, so the column is applied with the caret already on its target
// row. The find-scroll flag is on only for the move; a return added in between would leave it on.
void TQXMemoStructure::MoveCaret(int x, int y) {
  M.SetFindScroll(true);
  M.ClearSelection(false);
  M.SetCurY(y);
  M.SetCurX(x);
  M.ClearSelection(true);
  M.SetFindScroll(false);
}

std::u16string_view TQXMemoStructure::WithoutLineComment(std::u16string_view text) const {
  // A comment after the head ("sub f    # the old name") is no part of its name.
  const TQXCustomMemoStyles* syntax = M.Syntax().Main();
  if (syntax == nullptr) return text;
  for (const std::u16string* marker : {&syntax->LineCommentA, &syntax->LineCommentB}) {
    if (marker->empty()) continue;
    for (std::size_t at = text.find(*marker); at != npos; at = text.find(*marker, at + 1)) {
      // A marker counts only after a blank, so "a#b" keeps its "#", and a row that starts with the
      // marker is not emptied. The second marker is searched in what the first one left.
      if (at > 0 && Blank(text[at - 1])) {
        text = text.substr(0, at);
        break;
      }
    }
  }
  return text;
}

void TQXMemoStructure::GetFunctionList(TElWideStrings& AList) {
  AList.Clear();
  if (!M.HasSyntaxStyles() || M.Syntax().Main() == nullptr) return;
  const std::u16string_view syntaxName = SyntaxName();
  const std::u16string_view separator = ClassSeparator();
  struct TOpen {
    std::int32_t Id;
    std::u16string Name;
  };
  // The listed folds around the current row, innermost last. Their number is the entry's level and
  // their names its prefix: a method "run" in class "Foo" becomes "Foo : run" on level 1.
  std::vector<TOpen> open;
  const int n = Count();
  // The last row is never examined: a head there has no body to list.
  for (int row = 0; row + 1 < n; ++row) {
    const TAttribute& a = Attr(row);
    if (a.NodeHead()) {
      const bool tag = a.Tag();
      const TK kind = tag ? TK::ceTag : a.ceListItem;
      if (tag || (kind != TK::ceNone && kind != TK::ceUnknown && kind != TK::ceDefine)) {
        std::u16string name = FunctionListName(WithoutLineComment(M.FLines->GetLineView(row)), kind, syntaxName, separator);
        if (!name.empty()) {
          auto object = std::make_unique<TFunctionListObject>();
          object->Name = name;
          object->Line = row;
          object->ListType = kind;
          object->Level = static_cast<int>(open.size());
          std::u16string text;
          for (const TOpen& o : open) text += o.Name + u" : ";
          text += name;
          AList.AddObject(text, object.release());
          // Pushed only after the entry is built, so a fold is not its own prefix, and `name` may
          // be moved away. Heads without a usable name are not pushed and so appear in no prefix.
          open.push_back(TOpen{a.NodeTopIdNr, std::move(name)});
        }
      }
    }
    if (a.NodeEnd()) {
      // Folds that end on one row all leave; the row's own id alone names only the innermost.
      while (!open.empty() && (open.back().Id == a.NodeTopIdNr ||
                               std::find(a.NodeTopIdNrList.begin(), a.NodeTopIdNrList.end(), open.back().Id) !=
                                   a.NodeTopIdNrList.end()))
        open.pop_back();
    }
  }
}

// Builds the first list in row order: the heads of the kinds in ListTypes, the class names known
// only from qualified methods, then the fixed entries. On the way CEClassRec is set for the
// caret's place.
void TQXMemoStructure::GetMainFoldList(bool /*bSort*/, bool /*bClassesLast*/, TCEListItemTypes ListTypes) {
  M.FCEListIndex1 = -1;
  M.FCEListIndex2 = -1;
  M.CEClassRec = TCEListObjectRec{};
  TElWideStringList& list = *M.FCEList1;
  list.Clear();
  const std::u16string_view separator = ClassSeparator();
  const int caret = M.CurY();
  int level = 0;
  int sectionEnd = -1;
  TK sectionKind = TK::ceNone;
  std::u16string sectionText;
  std::vector<std::int32_t> ids;
  const int n = Count();
  // The count is read again for each row: if rows come or go during the walk, the walk stops there
  // and only the fixed entries follow.
  for (int row = 0; row < n && Count() == n; ++row) {
    const TAttribute& a = Attr(row);
    const TK k = a.ceListItem;
    if (a.NodeHead() && (ListTypes & CEListTypeBit(k)) != 0) {
      const std::u16string text = TrimmedRow(row);
      auto object = std::make_unique<TCEListObjectType>();
      // sLong must stay the trimmed row unchanged, because GetMethodFoldList finds the item again
      // by comparing it with TrimmedRow.
      object->sShort = object->sLong = text;
      object->itemType = k;
      object->idNr = a.NodeTopIdNr;
      object->nLevel = level;
      bool push = true;
      // A namespace or a tag head or body opens a section, which later items record as their
      // parent. nLevel was taken before the level rises, so the section itself stands one level
      // above its content.
      if (k == TK::ceNS || k == TK::ceTagHead || k == TK::ceTagBody) {
        ++level;
        sectionEnd = NodeEnd(row);
        sectionKind = k;
        sectionText = text;
      } else {
        object->itemTypeParent = sectionKind;
        object->sLongParent = sectionText;
        if (k == TK::ceTagStyle || k == TK::ceTagScript) {
          // They open no level, so their ends must not close one.
          push = false;
        } else {
          ++level;
        }
      }
      // Later heads overwrite earlier ones, so the record ends up with the last listed head at or
      // above the caret, provided the caret is not past the end of the section opened last.
      if (caret >= row && caret <= sectionEnd) M.CEClassRec = TCEListObjectRec{object->sLong, object->sLongParent, k};
      list.AddObject(text, object.release());
      if (push) ids.push_back(a.NodeTopIdNr);
    } else if (a.NodeHead() && k == TK::ceMethod && (ListTypes & CEListTypeBit(TK::ceMethod)) == 0 &&
               (ListTypes & CEListTypeBit(TK::ceClassName)) != 0 && !separator.empty()) {
      // Methods themselves are not wanted here, only their classes: "void Foo::run()" contributes
      // "Foo", and the IndexOf test below keeps further members from adding it again.
      const std::u16string className(ClassPartOf(TrimmedRow(row), separator));
      if (!className.empty()) {
        if (caret >= row && caret <= NodeEnd(row) && M.CEClassRec.sLong != className)
          M.CEClassRec = TCEListObjectRec{className, {}, TK::ceClassName};
        if (list.IndexOf(className) < 0) {
          sectionKind = TK::ceNone;
          sectionText.clear();
          bool merged = false;
          // Looks back for a class entry of the same name on this level, and stops at the first
          // entry further out. A hit is only marked through itemTypeB, so "class Foo {" and a
          // later "void Foo::run()" share one entry, whose members GetMethodFoldList then gathers
          // from the whole document.
          for (int i = list.Count() - 1; i >= 0; --i) {
            auto* entry = static_cast<TCEListObjectType*>(list.GetObject(i));
            if (entry == nullptr) continue;
            if (entry->nLevel < level) break;
            if (entry->nLevel == level && entry->itemType == TK::ceClass && ContainsWord(list.Get(i), className)) {
              entry->itemTypeB = TK::ceClassName;
              merged = true;
              break;
            }
          }
          if (!merged) {
            auto object = std::make_unique<TCEListObjectType>();
            object->sShort = object->sLong = className;
            object->itemType = TK::ceClassName;
            object->idNr = -1;
            object->nLevel = level;
            list.AddObject(className, object.release());
          }
        }
      }
    }
    if (a.NodeEnd()) {
      // `ids` holds only folds that raised the level, so an end with other ids leaves the level
      // alone. One row may close several folds, hence the loop.
      while (!ids.empty() && (ids.back() == a.NodeTopIdNr ||
                              std::find(a.NodeTopIdNrList.begin(), a.NodeTopIdNrList.end(), ids.back()) !=
                                  a.NodeTopIdNrList.end())) {
        level = std::max(0, level - 1);
        sectionKind = TK::ceNone;
        ids.pop_back();
      }
    }
  }
  const auto fixed = [&list](const std::u16string& text, TK kind) {
    auto object = std::make_unique<TCEListObjectType>();
    object->sShort = object->sLong = text;
    object->itemType = kind;
    list.AddObject(text, object.release());
  };
  std::u16string text = u"Module";
  fixed(text, TK::ceModule);
  // Without a handler for the captions the list ends with the "Module" entry.
  if (M.OnMemoReadLanguageValue) {
    for (const auto& [key, kind] : {std::pair<const char16_t*, TK>{u"155", TK::ceTodo}, {u"399", TK::ceBookmark},
                                    {u"074", TK::ceFavorite}}) {
      M.OnMemoReadLanguageValue(&M, u"Misc", key, text);
      fixed(text, kind);
    }
  }
}

// Fills the second list with the members of `obj`, an entry of the first. It narrows the rows to
// search, then walks the heads with a stack of enclosing members and gives each entry a sort key
// as its list text; the name to show is in sShort. CEMethodRec gets the member at the caret.
void TQXMemoStructure::GetMethodFoldList(const TCEListObjectType& obj, bool bSort, bool bMethodsFirst,
                                         TCEListItemTypes ListTypes, bool bFind, bool bParams) {
  TElWideStringList& list = *M.FCEList2;
  list.Clear();
  M.FCEListIndex2 = -1;
  M.FCEListItemTypes = ListTypes;
  M.CEListBIdNr = -1;
  M.CEMethodRec = TCEListObjectRec{};
  const int n = Count();
  if (n == 0) return;
  const std::u16string_view syntaxName = SyntaxName();
  const std::u16string_view separator = ClassSeparator();
  // The caret the list is asked for: a move to the item below does not change what encloses it.
  const int caret = M.CurY();
  // An item that is not found gives -1, which becomes row 0: the search then starts at the top of
  // the document.
  int first = std::max(0, FindIdItemLine(obj.idNr, obj.itemType));
  int last = n - 1;
  // The last row inside the item's own body, short of its closing row. Only the sort key of
  // properties uses it.
  int limit = last;
  if ((obj.itemType == TK::ceClass || obj.itemType == TK::ceNS) && FindIdItemLine(obj.idNr, obj.itemType) >= 0)
    limit = NodeEnd(first) - 1;
  // The parent narrows the rows, so that two items with the same text in different sections are
  // told apart.
  if (obj.itemTypeParent != TK::ceNone) {
    for (int row = 0; row <= last; ++row) {
      const TAttribute& a = Attr(row);
      if (a.NodeHead() && a.ceListItem == obj.itemTypeParent && TrimmedRow(row) == obj.sLongParent) {
        first = std::max(first, row);
        last = std::max(first, NodeEnd(row) - 1);
        break;
      }
    }
  }
  std::u16string className;
  bool wholeDocument = false;
  int ownFirst = -1, ownLast = -1;
  // An item with a fold of its own is found again by kind and text. A bare class name, or a class
  // merged with one, takes the other branch, as its members may stand anywhere in the document.
  if (obj.itemType != TK::ceNone && obj.itemType != TK::ceClassName && obj.itemTypeB != TK::ceClassName) {
    for (int row = first; row <= last; ++row) {
      const TAttribute& a = Attr(row);
      if (!a.NodeHead() || a.ceListItem != obj.itemType || TrimmedRow(row) != obj.sLong) continue;
      first = row;
      limit = NodeEnd(row) - 1;
      // Without a separator the members can only be inside the body, so the search ends with it.
      // With one, the search runs on, to reach members such as "Foo::bar" defined behind the body.
      if (separator.empty()) last = limit;
      else className = obj.sShort;
      if (bFind) {
        M.FThreadCurX = 0;
        M.FThreadCurY = row;
        // On the window's thread the caret moves at once: no call through the worker.
        MoveCaret(M.FThreadCurX, M.FThreadCurY);
      }
      break;
    }
  } else if (!separator.empty()) {
    className = obj.sShort;
    wholeDocument = true;
    // A class of its own besides its qualified members: what its body holds belongs to it.
    const int own = FindIdItemLine(obj.idNr, obj.itemType);
    ownFirst = own;
    ownLast = own >= 0 ? NodeEnd(own) : -1;
    // The loop below starts at first + 1, so -1 makes it begin with row 0.
    first = -1;
    last = n - 1;
  }
  // Class names in the first list stand for "Class" of "Class::Member"; a class entry carries
  // only its own name here.
  if (!className.empty() && obj.itemType == TK::ceClass) className = CleanStructureName(className, TK::ceClass, syntaxName, false);
  struct TParent {
    int End;
    std::u16string Key;
  };
  // The listed members around the current row, innermost last, each with its last row and its key.
  // Entries that end above the row are popped before their number is used as the level.
  std::vector<TParent> parents;
  for (int row = first + 1; row <= last && row < n; ++row) {
    const TAttribute& a = Attr(row);
    if (!a.NodeHead()) continue;
    const TK k = a.ceListItem;
    // In a whole-document search the classes are not jumped over, because the class's own body has
    // to be read too.
    if (k == obj.itemType && !wholeDocument) {
      row = std::max(row, NodeEnd(row));  // another item of the same kind, with its body
      continue;
    }
    if ((ListTypes & CEListTypeBit(k)) == 0) continue;
    const std::u16string text = TrimmedRow(row);
    const std::u16string_view classPart = ClassPartOf(text, separator);
    // A qualified member belongs here only if its class part is the wanted name. An unqualified
    // one is taken in a whole-document search only from the class's own body, between ownFirst and
    // ownLast.
    if (!classPart.empty() && (FunctionLike(k) || k == TK::ceClassName)) {
      if (className.empty() || !SameNoCase(classPart, className)) continue;
    } else if (wholeDocument && !(row > ownFirst && row <= ownLast)) {
      continue;
    }
    while (!parents.empty() && parents.back().End < row) parents.pop_back();
    std::u16string shortText = CleanStructureName(text, k, syntaxName, true);
    // Without parameters "Add(int a)" is shown as "Add"; a property keeps its text whole.
    if (!bParams && k != TK::ceProperty) shortText = shortText.substr(0, std::min(shortText.size(), shortText.find(u'(')));
    const int end = NodeEnd(row);
    auto object = std::make_unique<TCEListObjectType>();
    object->sShort = shortText;
    object->sLong = text;
    object->itemType = k;
    object->idNr = a.NodeTopIdNr;
    object->nLevel = static_cast<int>(parents.size()) + 1;
    // Nested members come later and overwrite the record, so the innermost one around the caret
    // remains.
    if (caret >= row && caret <= end) M.CEMethodRec = TCEListObjectRec{object->sLong, object->sLongParent, k};
    std::u16string key;
    if (parents.empty()) {
      // The digit puts the kinds in groups: constructors, destructors, types and regions, then
      // methods get 0 to 3 before the properties' 4, or 6 to 9 after it. With methods first, a
      // constructor "Foo" on row 12 gets "0Foo0000000012"; the row number keeps overloads in
      // document order.
      switch (k) {
        case TK::ceConstructor: key = bMethodsFirst ? u"0" : u"6"; break;
        case TK::ceDestructor: key = bMethodsFirst ? u"1" : u"7"; break;
        case TK::ceStruct:
        case TK::ceEnum:
        case TK::ceRegion: key = bMethodsFirst ? u"2" : u"8"; break;
        case TK::ceFunction:
        case TK::ceMethod: key = bMethodsFirst ? u"3" : u"9"; break;
        case TK::ceProperty:
          if (row <= limit) key = u"4";
          break;
        default: break;
      }
      key += shortText + TenDigits(row);
    } else {
      // Nested members sort right after their enclosing member: its key is their prefix.
      key = parents.back().Key + u" " + shortText + TenDigits(row);
    }
    // A fold of one row can enclose nothing, so it does not become a parent.
    if (end > row) parents.push_back(TParent{end, key});
    list.AddObject(key, object.release());
  }
  if (bSort && list.Count() > 1)
    list.CustomSort([](TElWideStringList& l, int i, int j) { return CompareNoCase(l.Get(i), l.Get(j)); });
}

// ---- Look-ups ------------------------------------------------------------------------------------

int TQXMemoStructure::GetCurrentMethodID(int& nLine, int& nLevel) {
  // nLine stays -1 unless a method is found, and nLevel is written only then, so the caller has to
  // give it a start value.
  nLine = -1;
  const int n = Count();
  if (n == 0) return -1;
  int reference = -1;
  for (int row = std::clamp(M.CurY(), 0, n - 1); row >= 0; --row) {
    const TAttribute& a = Attr(row);
    // Heads only: an end row carries its head's kind as well.
    if (!a.NodeHead()) continue;
    const TK k = a.ceListItem;
    if (k == TK::ceClass || k == TK::ceNS) return -1;
    const bool considered = k == TK::ceStruct || k == TK::ceEnum || (FunctionLike(k) && k != TK::ceLocalMethod) ||
                            k == TK::ceLine || k == TK::ceRegion;
    if (!considered) continue;
    // The level of the nearest head considered, which is also what nLevel returns, even when the
    // fold found is one further out.
    if (reference < 0) reference = a.NodeLevel;
    // Heads above the caret may have ended already; only one whose fold reaches the caret's row
    // encloses it.
    if (NodeEnd(row) >= M.CurY()) {
      nLine = row;
      nLevel = reference;
      return a.NodeTopIdNr;
    }
    // A head further out than the reference that ended before the caret closes the search: with a
    // reference of 2, such a head on level 1 gives -1.
    if (a.NodeLevel < reference) return -1;
  }
  return -1;
}

void TQXMemoStructure::GetCurrentClassAndMethodID(int& nClassId, int& nMethodId) {
  // This value stays when no class is found. A class known by its name comes back as the negative
  // of its index in the first list, so entry 3 gives -3; a class with a fold comes back as the
  // fold's id.
  nClassId = -100000;
  int line = -1, level = 100;
  nMethodId = GetCurrentMethodID(line, level);
  if (line < 0) level = 100;
  const std::u16string_view separator = ClassSeparator();
  if (line >= 0 && !separator.empty()) {
    const std::u16string text = TrimmedRow(line);
    const std::u16string_view classPart = ClassPartOf(text, separator);
    if (!classPart.empty()) {
      const TElWideStringList& list = *M.FCEList1;
      for (int i = 0; i < list.Count(); ++i) {
        if (ContainsWord(list.Get(i), classPart)) {
          nClassId = -i;
          return;
        }
      }
      // The member names its class, but the first list does not hold it. The folds around the row
      // are not asked instead.
      return;
    }
  }
  // The inner maximum keeps the bounds of clamp in order for an empty document; the loop's own
  // test then ends it at once.
  const int from = line >= 0 ? line : std::clamp(M.CurY(), 0, std::max(0, Count() - 1));
  for (int row = from; row >= 0 && row < Count(); --row) {
    const TAttribute& a = Attr(row);
    if (!a.NodeHead()) continue;
    const TK k = a.ceListItem;
    if (k == TK::ceDefine) return;
    // The class has to lie further out than the method found. Without a method the level is 100,
    // which lets a fold of any usual depth pass.
    if ((k == TK::ceNS || k == TK::ceClass || k == TK::ceTagScript || k == TK::ceTagStyle) && a.NodeLevel < level) {
      const int end = NodeEnd(row);
      if (end > from) {
        nClassId = a.NodeTopIdNr;
        return;
      }
      if (level <= 0) return;
    }
  }
}

int TQXMemoStructure::TagIdOf(int row) const {
  // This needs FTagRows in ascending order of rows, while FindTagFromId searches the same list by
  // id, so both have to grow together. A row without an entry gives 0.
  const auto it = std::lower_bound(FTagRows.begin(), FTagRows.end(), row, [](const TTagRow& t, int r) { return t.Row < r; });
  return it != FTagRows.end() && it->Row == row ? it->Id : 0;
}

int TQXMemoStructure::GetCurrentTagID() {
  // -1 means that the document has no tags to speak of; 0 means that no row at or above the caret
  // has an id.
  if (!(M.XML() || M.IsHtml() || M.IsJSON())) return -1;
  const int n = Count();
  if (n == 0) return -1;
  const int caret = std::clamp(M.CurY(), 0, n - 1);
  const TTagPosData& tags = M.FTagPosData;
  // On the row where the marked tag pair ends, the id wanted is that of its start row.
  if (tags.StartLen > 0 && tags.EndLen > 0 && caret == tags.EndY)
    return TagIdOf(tags.StartY >= 0 && tags.StartY < n ? tags.StartY : caret);
  // The caret row's id, else the nearest above that has one.
  const auto it = std::upper_bound(FTagRows.begin(), FTagRows.end(), caret, [](int r, const TTagRow& t) { return r < t.Row; });
  // The search gave the first entry below the caret, so the one before it is the nearest at or
  // above: with entries on rows 2, 5 and 9 and the caret on 7 it is the one on 5.
  return it == FTagRows.begin() ? 0 : std::prev(it)->Id;
}

int TQXMemoStructure::FindIdItemLine(int id, TCEListItemType itemType) const {
  if (!M.HasSyntaxStyles()) return -1;
  const int n = Count();
  for (int row = 0; row < n; ++row) {
    const TAttribute& a = Attr(row);
    // An end row can carry its head's id and kind too; scanning from the top meets the head first.
    if (a.NodeTopIdNr == id && a.ceListItem == itemType) return row;
  }
  return -1;
}

void TQXMemoStructure::GotoIdItem(int id, TCEListItemType itemType) {
  const int row = FindIdItemLine(id, itemType);
  if (row < 0) return;
  // Only the row is set here, unlike MoveCaret, which also sets the column and clears the
  // selection.
  M.SetFindScroll(true);
  M.SetCurY(row);
  M.SetFindScroll(false);
}

void TQXMemoStructure::FindMethodInFoldList(const TObject* /*obj1*/, const TObject* obj2) {
  // Null or an object of another type gives null here, and the caret stays where it is.
  const auto* item = dynamic_cast<const TCEListObjectType*>(obj2);
  if (item == nullptr) return;
  const int n = Count();
  for (int row = 0; row < n; ++row) {
    const TAttribute& a = Attr(row);
    // Id, kind and text must all agree, so an entry whose row was edited after the list was built
    // is not found.
    if (a.NodeHead() && a.ceListItem == item->itemType && a.NodeTopIdNr == item->idNr && TrimmedRow(row) == item->sLong) {
      MoveCaret(0, row);
      return;
    }
  }
}

int TQXMemoStructure::FindModuleFunction(std::u16string_view s, bool bDecl, int Start) {
  const int n = Count();
  // Only the beginning of the trimmed row is compared, ignoring ASCII case. An empty `s` fits
  // every row.
  const auto matches = [&](int row) { return StartsNoCase(TrimmedRow(row), s); };
  if (bDecl) {
    // For a declaration Start is the end of the search, not its beginning: rows 0 to Start - 1 are
    // read, or all of them when Start is 0 or less.
    const int last = Start > 0 ? std::min(Start, n) : n;
    for (int row = 0; row < last; ++row) {
      const TAttribute& a = Attr(row);
      if (a.NodeHead() && (a.ceListItem == TK::ceClass || a.ceListItem == TK::ceMethod)) {
        if (matches(row)) return row;
        // The bodies of classes and methods are jumped over, so text inside them is not taken for
        // a declaration.
        row = std::max(row, NodeEnd(row));
        continue;
      }
      if (matches(row)) return row;
    }
    return -1;
  }
  for (int row = std::max(0, Start); row < n; ++row)
    if (Attr(row).NodeHead() && matches(row)) return row;
  return -1;
}

void TQXMemoStructure::FindTagFromId(int id, std::u16string_view s, int nr) {
  const int n = Count();
  if (n == 0) return;
  // The first row whose id is at least `id`: ids grow with the rows, and rows without one read 0.
  int row = 0;
  if (id > 0) {
    const auto it = std::lower_bound(FTagRows.begin(), FTagRows.end(), id, [](const TTagRow& t, int v) { return t.Id < v; });
    // No row has an id this large, or the entry points past the rows now present; the caret is
    // left alone.
    if (it == FTagRows.end() || it->Row >= n) return;
    row = it->Row;
  }
  const std::u16string_view text = M.FLines->GetLineView(row);
  std::size_t at = s.empty() ? npos : text.find(s);
  // Moves on to the occurrence number `nr`; 1 or less keeps the first. If the row has fewer, `at`
  // becomes npos and the caret goes to column 0.
  for (int k = 2; k <= nr && at != npos; ++k) at = text.find(s, at + 1);
  MoveCaret(at == npos ? 0 : static_cast<int>(at), row);
  if (M.isVisible()) M.SetFocus();
}

void TQXMemoStructure::FindTodoItem(int index) {
  const int n = Count();
  for (int row = 0; row < n; ++row) {
    if (!M.FLines->HasOwnLineAttribute(row)) continue;
    const TAttribute& a = Attr(row);
    if (!a.TodoItem() || a.TodoId != index) continue;
    const std::u16string_view text = M.FLines->GetLineView(row);
    // Both words are searched in capitals only; a row with neither puts the caret in column 0.
    std::size_t at = text.find(u"TODO");
    if (at == npos) at = text.find(u"NOTE");
    MoveCaret(at == npos ? 0 : static_cast<int>(at), row);
    return;
  }
}

// ---- Indentation ---------------------------------------------------------------------------------

void TQXMemoStructure::acnIndentByFold() {
  if (M.ReadOnly() || M.HexView() || M.TextDiffMode() || !M.FLines) return;
  if (M.MultiEditMode()) M.ExitMultiEditMode();
  const int n = Count();
  if (n == 0) return;
  TQXMemoUndo& undo = M.UndoEditor();
  int first = 0, last = n - 1;
  // The selection is taken as undo positions before any edit, because the edits may change how
  // lines wrap into rows.
  TUndoPos selStart = M.UndoPosOf(M.CurX(), M.CurY());
  TUndoPos selEnd = selStart;
  if (M.CanCopy()) {
    int sx = 0, sy = 0, ex = 0, ey = 0;
    M.OrderedSelection(sx, sy, ex, ey);
    first = std::clamp(sy, 0, n - 1);
    last = std::clamp(ey, 0, n - 1);
    selStart = M.UndoPosOf(sx, first);
    selEnd = M.UndoPosOf(ex, last);
  }
  // The scope lasts to the end of the method, so the halt covers reading the rows, the edits and
  // the undo record alike.
  const TQXCustomMemo::HaltScope halt(M);
  const bool spaces = M.TabAsSpaces();
  const int tabSize = std::max(1, M.TabSize());
  const auto indentOf = [&](int depth) {
    // The level can fall below zero when a selection starts inside a block and holds its end; such
    // rows simply get no indent.
    if (depth < 1) return std::u16string();
    return spaces ? std::u16string(static_cast<std::size_t>(depth) * static_cast<std::size_t>(tabSize), u' ')
                  : std::u16string(static_cast<std::size_t>(depth), u'\t');
  };
  std::vector<TIndentByFoldUndo::TEntry> entries;
  std::vector<int> rows;
  // Depth is counted from the first row handled, so a selection inside a nested block starts at 0
  // again.
  int level = 0;
  for (int row = first; row <= last; ++row) {
    // A continuation row of a wrapped line has no front of its own; the indent belongs to the
    // line's first row.
    if (M.FLines->IsLineWrapped(row)) continue;
    const std::u16string_view text = M.FLines->GetLineView(row);
    std::size_t k = 0;
    while (k < text.size() && (text[k] == u'\t' || text[k] == u' ' || text[k] == u'\u00A0' || text[k] == u'\u00B7')) ++k;
    // A row of blanks is empty only if its line does not go on in a wrapped row below. An empty
    // line loses its blanks and gets no indent.
    const bool empty = k == text.size() && !(row + 1 < n && M.FLines->IsLineWrapped(row + 1));
    std::u16string indent;
    if (!empty) {
      const TAttribute& a = Attr(row);
      int depth = level;
      // A head keeps the current depth and puts the rows after it one deeper; a begin row lines up
      // with its head, and an end row steps back before it is placed. A head at level 0, a begin
      // row, a plain row and an end row thus get 0, 0, 1 and 0.
      if (a.NodeHead() && !a.NodeEnd() && !a.NodeComment() && !a.NodeEndBefore()) {
        depth = level++;
      } else if (a.NodeBegin() && !a.NodeEnd() && !a.NodeComment() && !a.NodeEndBefore()) {
        depth = level - 1;
      } else if (a.NodeEnd() && !a.NodeHead() && !a.NodeComment() && !a.NodeEndBefore()) {
        depth = --level;
      } else if (a.NodeEndBefore()) {
        // Only the following rows move out; this row keeps the depth taken above.
        --level;
      }
      indent = indentOf(depth);
    }
    const std::u16string removed(text.substr(0, k));
    if (removed == indent) continue;
    // The entry holds the logical line, which wrapping does not shift; `rows` keeps the row as
    // shown, for the line history and the restyling below.
    entries.push_back(TIndentByFoldUndo::TEntry{undo.LogicalPos({0, row}).Y, removed, std::move(indent)});
    rows.push_back(row);
  }
  // With every indent already right nothing is edited, and no empty undo step is added.
  if (entries.empty()) return;
  const TUndoPos before = M.UndoPosOf(M.CurX(), M.CurY());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TIndentByFoldUndo::TEntry& e = entries[i];
    // The same delete-then-insert as TIndentByFoldUndo does, on the same line numbers, so that a
    // redo gives this very text.
    if (!e.Removed.empty()) static_cast<void>(undo.DeleteUndoRange({0, e.Line}, {static_cast<int>(e.Removed.size()), e.Line}));
    if (!e.Indent.empty()) undo.InsertUndoText({0, e.Line}, TUndoText(e.Indent));
    M.ChangeLineHistory(rows[i]);
  }
  const int caretRow = std::clamp(M.CurY(), 0, Count() - 1);
  M.FCurY = caretRow;
  // The caret's row may have become shorter, so the column is limited to its new length before the
  // position goes into the undo record.
  M.FCurX = std::min(M.CurX(), M.FLines->GetLineLength(caretRow));
  // The entries are moved into the record, so the code after this line may use only `rows`.
  auto record = std::make_unique<TIndentByFoldUndo>(&undo, before, M.UndoPosOf(M.CurX(), M.CurY()), std::move(entries));
  record->SetSelection(selStart, selEnd);
  M.InternalUndoList().Add(std::move(record));
  // Styles are cleared from one row above the first change, but not above row 0.
  M.ClearLineStylesFrom(std::max(0, rows.front() - 1));
  M.SetSyntaxUpdate(true);
  M.SetUpdateFolding(true);
  M.LinesChanged(false, false, true);
  M.Invalidate();
}

// ---- Selection folds -----------------------------------------------------------------------------

void TQXMemoStructure::SelNodesAdd(int ns, int ne) {
  const int n = Count();
  // The fold needs two different rows, head above end, both in the document; anything else is
  // ignored.
  if (!(ns < ne) || ns < 0 || ne >= n) return;
  // A number no other selection fold of the document carries: an end pairs with its own head.
  std::unordered_set<std::int32_t> used;
  for (int row = 0; row < n; ++row) {
    if (!M.FLines->HasOwnLineAttribute(row)) continue;
    const TAttribute& a = Attr(row);
    if (a.SelNodeHead() || a.SelNodeEnd()) used.insert(a.SelNodeTopIdNr);
  }
  std::int32_t id = FNextSelFoldId;
  while (used.contains(id)) id = id >= 2'147'483'646 ? 1 : id + 1;
  // The number returns to 1 one short of the largest 32-bit value, so id + 1 cannot overflow. The
  // loop above wraps in the same way and passes over numbers still in use.
  FNextSelFoldId = id >= 2'147'483'646 ? 1 : id + 1;
  TAttribute* head = M.FLines->GetMutableLineAttribute(ns);
  TAttribute* end = M.FLines->GetMutableLineAttribute(ne);
  // Both rows are fetched before either is changed, so a failure does not leave a head without its
  // end.
  if (head == nullptr || end == nullptr) return;
  head->SetSelNodeHead(true);
  head->SetSelNodeClosed(false);
  head->SelNodeTopIdNr = id;
  end->SetSelNodeEnd(true);
  end->SelNodeTopIdNr = id;
  M.FHaveSelNodes = true;
  // Without a highlighter the selection folds are what makes the document fold.
  static_cast<void>(M.GetRegionNodes());
}

void TQXMemoStructure::SelNodesRemove(int line) {
  const int n = Count();
  if (line < 0 || line >= n) return;
  int h = line;
  while (h > 0 && !Attr(h).SelNodeHead()) --h;
  // The walk up also stops at row 0, which need not be a head.
  if (!Attr(h).SelNodeHead()) return;
  const int e = M.GetNodeEndFromTopLine(h, false);
  // The fold is removed only if its end is a selection fold's end and `line` lies within it; a
  // head whose fold ended above `line` is left alone.
  if (!(h < e) || e >= n || !Attr(e).SelNodeEnd() || e < line) return;
  // A closed fold is opened while its head is still marked; once the marks are gone, no head would
  // be left to show its hidden rows again.
  if (Attr(h).SelNodeClosed()) M.OpenNode(h, true, true, false);
  TAttribute* head = M.FLines->GetMutableLineAttribute(h);
  TAttribute* end = M.FLines->GetMutableLineAttribute(e);
  if (head == nullptr || end == nullptr) return;
  head->SetSelNodeHead(false);
  head->SetSelNodeClosed(false);
  head->SelNodeTopIdNr = -1;
  end->SetSelNodeEnd(false);
  end->SelNodeTopIdNr = -1;
}

// ---- Tag lists of large documents -------------------------------------------------------------------

void TQXMemoStructure::RequestTagList() {
  // Without a worker the request is only noted in these two flags.
  FTagListOnDemand.store(true, std::memory_order_relaxed);
  M.SetUpdateCodeExplorerTags(true);
  // Asked for by the user: built at the worker's next cycle.
  if (TBackgroundThread* worker = M.BkThread()) worker->ExpediteTagList();
}

}  // namespace wexo
