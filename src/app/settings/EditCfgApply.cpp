// EditorConfig properties applied to a document's editor.
#include "app/settings/EditCfgApply.h"

#include "memo/control/QXMemo.h"

namespace wexo::app {

void ApplyEditorConfigProperties(TQXMemo& memo, const TProperties& properties) {
  memo.ClearEditorConfigProperties();
  memo.SetEdCfg_IndentStyle(properties.Indent_style);
  memo.SetEdCfg_IndentSize(properties.Indent_size);
  memo.SetEdCfg_TabWidth(properties.Tab_width);
  memo.SetEdCfg_EndOfLine(properties.End_of_line);
  memo.SetEdCfg_Charset(properties.Charset);
  memo.SetEdCfg_TrimTrailingWhitespace(properties.Trim_trailing_whitespace);
  memo.SetEdCfg_InsertFinalNewline(properties.Insert_final_newline);

  // The setters give the EditorConfig values precedence over the ones passed.
  if (const std::optional<int> size = EditorConfigTabSize(properties)) memo.SetTabSize(*size);
  // The arguments are the editor's own present values, so the call asks for nothing new; it makes
  // the setter run and apply the indent_style stored above, which must therefore be set first.
  if (EditorConfigInsertTabs(properties)) memo.SetTabOptions(memo.PreserveTab(), memo.TabAsSpaces());
  // An unset property gives nullopt and leaves the option as it was, while an explicit false turns
  // trimming off; testing *trim here would lose that difference.
  if (const std::optional<bool> trim = EditorConfigFlag(properties.Trim_trailing_whitespace)) {
    memo.SetSaveWithoutTrailingSpaces(*trim);
  }
  if (const std::optional<bool> finalNewline = EditorConfigFlag(properties.Insert_final_newline)) {
    memo.SetInsertFinalNewline(*finalNewline);
  }
}

bool ApplyEditorConfigCharset(TQXMemo& memo) {
  // Reads the charset kept in the editor, so ApplyEditorConfigProperties has to run before this.
  const std::optional<EditorConfigEncoding> encoding = EditorConfigCharset(memo.EdCfg_Charset());
  if (!encoding) return false;
  memo.SetUseBOM(encoding->UseBOM);
  memo.Lines().SetCodePage(static_cast<std::uint32_t>(encoding->CodePage));
  return true;
}

bool ApplyEditorConfigLineBreaks(TQXMemo& memo) {
  const std::string value = memo.EdCfg_EndOfLine();
  TSysTextType type;
  // The match is exact: "CRLF" in capitals ends in the last branch and leaves the line breaks
  // alone.
  if (value == "crlf") type = TSysTextType::sttWindows;
  else if (value == "lf") type = TSysTextType::sttUnix;
  else if (value == "cr") type = TSysTextType::sttMac;
  else return false;
  if (memo.Lines().SysTextType() == type) return false;
  memo.Lines().SetNewlineType(type);
  return true;
}

}  // namespace wexo::app
