/** @file SearchOptions.h
 *  The options of one search request: filled by the window, copied whole into the search thread.
 *  Several fields are only carried along; no search reads them. */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wexo::search {

/** One entry of a multi-expression list. */
struct TExpressionListItem {
  std::u16string sFind;
  std::u16string sReplace;
  bool bCaseSensitive = false;
  bool bPreserveCase = false;
  bool bWholeWords = false;
  bool bRegEx = false;
  bool bSkipTags = false;
};

struct TAdvSearchOptions {
  bool bCase = false;
  bool bReplacePreserveCase = false;
  bool bMatchWord = false;
  bool bRegular = false;
  bool bFromCursor = false;
  bool bFromSelection = false;
  bool bProcedure = false;
  bool bSkipComments = false;
  bool bSkipStrings = false;
  bool bSkipTags = false;
  bool bBackup = false;
  bool bBackToFile = false;
  bool bBackToFolder = false;
  bool bCurrent = false;
  bool bAllOpen = false;
  bool bAllOpenCurrentView = false;
  bool bFolder = false;
  bool bProject = false;
  bool bReplace = false;
  bool bSilent = false;
  bool bCount = false;
  bool bScript = false;
  bool bSubFolders = false;
  bool bPreview = false;
  bool bPreviewRun = false;
  bool bExtendedSearch = false;
  std::u16string sFolder;     // folders separated by ";"
  std::u16string sFileTypes;  // one mask, or several separated by ";" or ","
  std::u16string sFind;
  std::u16string sReplace;
  bool bListItemsFound = false;
  bool bListItemsReplaced = false;
  bool bHighlightItemsFound = false;
  bool bResultDialog = false;
  bool bUp = false;
  std::int32_t SelStartX = 0;
  std::int32_t SelStartY = 0;
  std::int32_t SelEndX = 0;
  std::int32_t SelEndY = 0;
  std::vector<TExpressionListItem> MultiExpressionList;
};

}  // namespace wexo::search
