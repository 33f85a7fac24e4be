// The macro file reader on any bytes: every line reads to a step, a skipped line or a reported
// problem, never a command outside the table; a file written from what was read reads back to the
// same lines; and a step's text, escaped into a line and read back, is the same text.
#include "FuzzSupport.h"
#include "memo/macro/QXMacroHolder.h"

using namespace wexo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const std::string_view bytes = input.rest();
  const std::vector<std::u16string> lines = DecodeMacroFile(bytes);
  const TMacroCheck check = CheckMacroLines(lines);
  int bad = 0;
  for (const std::u16string& line : lines) {
    const TMacroStep step = ParseMacroLine(line, 7);
    if (step.Kind == TMacroLineKind::Step) {
      WEXO_FUZZ_CHECK(static_cast<int>(step.Cmd) >= 0 && static_cast<int>(step.Cmd) < kMacroCmdCount);
      // A step written again reads back as itself.
      const TMacroStep again = ParseMacroLine(MacroStepLine(step.Cmd, step.Nr, step.Value));
      WEXO_FUZZ_CHECK(again.Kind == TMacroLineKind::Step && again.Cmd == step.Cmd && again.Nr == step.Nr &&
                      again.Value == step.Value);
      if (step.BadNumber) ++bad;
    } else if (step.Kind != TMacroLineKind::NoStep) {
      ++bad;
    }
  }
  WEXO_FUZZ_CHECK(bad == check.BadCommands + check.UnknownCommands + check.BadNumbers);
  WEXO_FUZZ_CHECK((bad == 0) == check.Clean());
  WEXO_FUZZ_CHECK(DecodeMacroFile(EncodeMacroFile(lines)) == lines);
  // Any text survives the escaped form, whatever units it holds.
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
  WEXO_FUZZ_CHECK(UnescapeMacroText(EscapeMacroText(text)) == text);
  const std::u16string line = MacroStepLine(TMacroCmd::cmdInsertString, -3, text);
  WEXO_FUZZ_CHECK(line.find(u'\n') == std::u16string::npos && line.find(u'\r') == std::u16string::npos);
  WEXO_FUZZ_CHECK(ParseMacroLine(line).Value == text);
  return 0;
}
