/** @file LongLineDocument.h
 *  The long-line benchmarks' document: a 100,000,000-character single-line file (minified JSON:
 *  the shared oneline_100mb.json, or one generated in the data folder from a fixed seed), opened
 *  as the program opens a file, so that it lies in forced-wrap rows of the program's default row
 *  length. */
#pragma once

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "BenchSupport.h"
#include "memo/control/QXMemo.h"
#include "memo/lexer/QXMemoSyntax.h"
#include "syntax/QXSyntax.h"
#include "text/linestore/QXMemoStrings.h"

namespace wexo::bench {

inline constexpr std::size_t kLongLineBytes = 100'000'000;
inline constexpr int kProgramRowLength = 8192;

/** The single-line file: the shared one-line standard input when it is there, else one made
 *  once in the data folder. */
inline std::string LongLineFile() {
  static const std::string path = [] {
    const std::string shared = DataPath("oneline_100mb.json");
    if (std::filesystem::exists(shared)) return shared;
    const std::string file = DataPath("longline-100MB.json");
    if (std::filesystem::exists(file) && std::filesystem::file_size(file) >= kLongLineBytes) return file;
    std::filesystem::create_directories(DataFolder());
    std::mt19937 random(20261216);
    std::string text;
    text.reserve(kLongLineBytes + 64);
    text += '[';
    std::size_t record = 0;
    while (text.size() < kLongLineBytes) {
      text += "{\"id\":" + std::to_string(record++) + ",\"name\":\"";
      for (std::size_t n = 4 + random() % 12; n > 0; --n) text += static_cast<char>('a' + random() % 26);
      text += "\",\"tags\":[\"x" + std::to_string(random() % 1000) + "\",\"y\"],\"v\":" + std::to_string(random() % 100000) + "},";
    }
    text.back() = ']';
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }();
  return path;
}

inline void LongLineDrain() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

inline std::unique_ptr<TQXMemo> LongLineEditor(const std::string& path, int rowLength = kProgramRowLength,
                                        const char* syntaxFile = nullptr, const char16_t* syntaxName = nullptr) {
  Application();
  auto memo = std::make_unique<TQXMemo>();
  UseStandardScreen(*memo);
  memo->SetForcewrapLength(rowLength);
  memo->SetProcessShortcuts(true);
  memo->show();
  LongLineDrain();
  memo->SuspendThread(true);
  memo->SetLetRefresh(false);
  memo->SetHasLoaded(false);
  memo->Lines().SetCodePage(65001);
  if (syntaxFile != nullptr) {
    // Installed as the window does: loaded into the slots with the worker halted.
    const TQXCustomMemo::HaltScope halt(*memo);
    memo->Syntax().FreeSyntaxStyles();
    TQXSyntax loader;
    if (!loader.LoadStyleFromFile(&memo->Syntax().Slots(), std::string(WEXO_SHIPPED_SYNTAX) + "/" + syntaxFile, syntaxName)
             .Ok())
      return nullptr;
    memo->Syntax().Installed();
  }
  {
    const TQXCustomMemo::HaltScope halt(*memo);
    memo->Lines().LoadFromFile(path, true, nullptr);
  }
  memo->Loaded();
  memo->SetHasLoaded(true);
  memo->SetLetRefresh(true);
  memo->SuspendThread(false);
  memo->ClearUndoList();
  LongLineDrain();
  return memo;
}

}  // namespace wexo::bench
