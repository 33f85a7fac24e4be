/** @file QXMemoUrls.cpp
 *  Addresses in the text: the position test, the address at a position, the continuation flags
 *  of wrapped rows and the click. */
#include "memo/urls/QXMemoUrls.h"

#include <algorithm>
#include <functional>

#include "memo/control/QXCustomMemo.h"
#include "text/strings/TextHash.h"

namespace wexo {

namespace {

constexpr char16_t AsciiLower(char16_t c) noexcept { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

/** Whether s[at, at + word.size()) is `word` (lower case ASCII) in any letter case. */
bool MatchesAt(std::u16string_view s, std::size_t at, std::u16string_view word) noexcept {
  if (at + word.size() > s.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (AsciiLower(s[at + i]) != word[i]) return false;
  return true;
}

}  // namespace

std::size_t TQXMemoUrls::FindScheme(std::u16string_view s, std::size_t from) noexcept {
  // Every scheme ends in ':' and holds no other: each colon names at most one start.
  std::size_t colon = from;
  while ((colon = s.find(u':', colon)) != std::u16string_view::npos) {
    const bool slashes = colon + 2 < s.size() && s[colon + 1] == u'/' && s[colon + 2] == u'/';
    struct Scheme {
      std::u16string_view Name;
      bool Slashes;
    };
    static constexpr Scheme kSchemes[] = {
        {u"mailto", false}, {u"https", true}, {u"http", true}, {u"file", true}, {u"ftp", true}};
    for (const Scheme& scheme : kSchemes) {
      if (colon < from + scheme.Name.size() || (scheme.Slashes && !slashes)) continue;
      const std::size_t start = colon - scheme.Name.size();
      if (MatchesAt(s, start, scheme.Name)) return start;
    }
    ++colon;
  }
  return std::u16string_view::npos;
}

bool TQXMemoUrls::IsAddressChar(char16_t c) noexcept {
  if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) return true;
  return std::u16string_view(u"!#$&'()*+,-./:;=?@_~").find(c) != std::u16string_view::npos;
}

bool TQXMemoUrls::IsStop(char16_t c, bool bComma) noexcept {
  if (c == u',') return bComma;
  return std::u16string_view(u"'\t\" <>(){}[]").find(c) != std::u16string_view::npos;
}

std::vector<TUrlRange> TQXMemoUrls::AddressRanges(std::u16string_view s, bool bContinued) {
  std::vector<TUrlRange> ranges;
  const int n = static_cast<int>(s.size());
  if (n == 0) return ranges;
  if (bContinued) {
    // The row goes on with the address of the row before, over its address characters; a row
    // that begins with another character counts as a whole.
    int end = 0;
    while (end < n && IsAddressChar(s[static_cast<std::size_t>(end)])) ++end;
    ranges.push_back({0, end == 0 ? n : end});
    return ranges;
  }
  std::size_t from = 0;
  for (;;) {
    const std::size_t start = FindScheme(s, from);
    if (start == std::u16string_view::npos) break;
    std::size_t end = start;
    while (end < s.size() && IsAddressChar(s[end])) ++end;
    ranges.push_back({static_cast<int>(start), static_cast<int>(end)});
    from = end;
  }
  return ranges;
}

bool TQXMemoUrls::AddressRunsToEnd(std::u16string_view s, bool bContinued) noexcept {
  // A continued address runs through a row without any stop (the comma ends it as well).
  if (bContinued && std::none_of(s.begin(), s.end(), [](char16_t c) { return IsStop(c, true); })) return true;
  // Otherwise the last address a scheme starts, when no stop follows it.
  std::size_t from = 0;
  for (std::size_t i = s.size(); i-- > 0;) {
    if (IsStop(s[i], false)) {
      from = i + 1;
      break;
    }
  }
  return FindScheme(s, from) != std::u16string_view::npos;
}

bool TQXMemoUrls::RowFlag(int row) const {
  const TQXMemoStrings& lines = M.Lines();
  return row >= 0 && row < lines.Count() && lines.GetLineAttribute(row).URL();
}

void TQXMemoUrls::SetRowFlag(int row, bool value) {
  TQXMemoStrings& lines = M.Lines();
  if (row < 0 || row >= lines.Count() || RowFlag(row) == value) return;
  if (TAttribute* attribute = lines.GetMutableLineAttribute(row)) attribute->SetURL(value);
}

void TQXMemoUrls::UrlCheck(int LineNo) {
  TQXMemoStrings& lines = M.Lines();
  if (LineNo < 0 || LineNo + 1 >= lines.Count()) return;
  const bool continues = M.AllowURLClick() && lines.IsLineWrapped(LineNo + 1);
  const bool value = continues && AddressRunsToEnd(lines.GetLineView(LineNo), RowFlag(LineNo));
  SetRowFlag(LineNo + 1, value);
}

void TQXMemoUrls::EnsureFlags(int row) {
  TQXMemoStrings& lines = M.Lines();
  if (row < 0 || row >= lines.Count()) return;
  if (!lines.IsLineWrapped(row)) {
    SetRowFlag(row, false);
    return;
  }
  // Back to the line's first row, or to a row with a stop: whether an address runs on past such a
  // row does not depend on the rows above it.
  int r = row - 1;
  while (r > 0 && lines.IsLineWrapped(r)) {
    const std::u16string_view text = lines.GetLineView(r);
    if (std::any_of(text.begin(), text.end(), [](char16_t c) { return IsStop(c, false); })) break;
    --r;
  }
  if (!lines.IsLineWrapped(r)) SetRowFlag(r, false);
  for (; r < row; ++r) UrlCheck(r);
}

const std::vector<TUrlRange>& TQXMemoUrls::CachedRanges(std::u16string_view s, int row, bool bContinued) {
  const std::size_t digest = SampleDigest(s.data(), s.size());
  for (TCacheEntry& entry : FCache) {
    if (entry.Row == row && entry.Text == s.data() && entry.Length == s.size() && entry.Digest == digest &&
        entry.Continued == bContinued)
      return entry.Ranges;
  }
  TCacheEntry& entry = FCache[FNextEntry];
  FNextEntry = (FNextEntry + 1) % FCache.size();
  entry.Row = row;
  entry.Text = s.data();
  entry.Length = s.size();
  entry.Digest = digest;
  entry.Continued = bContinued;
  entry.Ranges = AddressRanges(s, bContinued);
  return entry.Ranges;
}

bool TQXMemoUrls::IsPosInURL(std::u16string_view S, int col, int row) {
  if (!M.AllowURLClick() || col < 0 || col >= static_cast<int>(S.size())) return false;
  EnsureFlags(row);
  const std::vector<TUrlRange>& ranges = CachedRanges(S, row, RowFlag(row));
  const auto after = std::upper_bound(ranges.begin(), ranges.end(), col,
                                      [](int c, const TUrlRange& range) { return c < range.Start; });
  return after != ranges.begin() && col < std::prev(after)->End;
}

std::u16string TQXMemoUrls::GetURLStringAt(int cx, int cy) {
  TQXMemoStrings& lines = M.Lines();
  if (cy < 0 || cy >= lines.Count()) return {};
  EnsureFlags(cy);
  int start = cy;
  if (RowFlag(cy)) {
    // Only the continued part of the row belongs to the address above.
    const std::u16string_view row = lines.GetLineView(cy);
    int end = 0;
    while (end < static_cast<int>(row.size()) && !IsStop(row[static_cast<std::size_t>(end)], true)) ++end;
    if (cx < end || end == 0) {
      while (start > 0 && RowFlag(start)) --start;
    }
  }
  const std::u16string_view S = lines.GetLineView(start);
  if (S.empty()) return {};
  const int n = static_cast<int>(S.size());
  if (start != cy) cx = n;
  // The run without stops around the boundary before column cx and the character at it.
  int left = std::clamp(cx, 0, n);
  while (left > 0 && !IsStop(S[static_cast<std::size_t>(left - 1)], true)) --left;
  int right = std::clamp(cx, 0, n);
  while (right < n && !IsStop(S[static_cast<std::size_t>(right)], true)) ++right;
  if (right <= left || FindScheme(S.substr(static_cast<std::size_t>(left), static_cast<std::size_t>(right - left)), 0) != 0)
    return {};
  std::u16string address(S.substr(static_cast<std::size_t>(left), static_cast<std::size_t>(right - left)));
  if (right < n) return address;  // a stop ends it on this row
  // The flags of the rows below follow from the rows above them, worked out as the walk goes.
  for (int row = start + 1; row < lines.Count(); ++row) {
    UrlCheck(row - 1);
    if (!RowFlag(row)) break;
    const std::u16string_view text = lines.GetLineView(row);
    std::size_t end = 0;
    while (end < text.size() && !IsStop(text[end], true)) ++end;
    address += text.substr(0, end);
    if (end < text.size()) break;
  }
  return address;
}

std::u16string TQXMemoUrls::GetURLStringAtCursor() { return GetURLStringAt(M.CurX(), M.CurY()); }

bool TQXMemoUrls::ClickURLAt(int cx, int cy) {
  if (!M.OnURLClick) return false;
  const std::u16string address = GetURLStringAt(cx, cy);
  if (address.empty()) return false;
  M.OnURLClick(&M, address);
  return true;
}

TFullPos CharUnderPointer(const TQXCustomMemo& memo, int x, int y) {
  TFullPos pos = memo.CharXYFromWindowPos(x, y, false, false);
  pos.x = std::max(pos.x, 0);
  // The point maps to the nearest boundary: right of a character's middle that is the next one.
  if (pos.x > 0 && pos.Y >= 0 && pos.Y < memo.Lines().Count() && memo.GetCharRect(pos.x, pos.Y).Left > x) --pos.x;
  return pos;
}

}  // namespace wexo

// ---- The control's members ------------------------------------------------------------------------

namespace wexo {

void TQXCustomMemo::UrlCheck(int LineNo) { FUrls->UrlCheck(LineNo); }
bool TQXCustomMemo::IsPosInURL(std::u16string_view S, int col, int row) { return FUrls->IsPosInURL(S, col, row); }
std::u16string TQXCustomMemo::GetURLStringAt(int cx, int cy) { return FUrls->GetURLStringAt(cx, cy); }
std::u16string TQXCustomMemo::GetURLStringAtCursor() { return FUrls->GetURLStringAtCursor(); }
bool TQXCustomMemo::ClickURLAt(int cx, int cy) { return FUrls->ClickURLAt(cx, cy); }

}  // namespace wexo
