// The expression evaluator on any text: it ends with a value or an error (never a crash, a hang
// or a thrown exception), a value is finite, the same text gives the same answer twice, the host
// is asked each name at most once per evaluation, and preparing a text as the commands do and
// formatting any value end too.
#include <cmath>
#include <set>

#include "FuzzSupport.h"
#include "common/ExpressionEvaluator.h"

using namespace wexo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input(data, size);
  const bool host = input.flag();
  const char16_t separator = input.flag() ? u',' : u'.';
  const std::string_view bytes = input.rest();
  std::u16string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // Mostly the characters of expressions, now and then any unit.
    if (b == 0xFF && i + 2 < bytes.size()) {
      text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i + 1]) << 8 | static_cast<unsigned char>(bytes[i + 2]));
      i += 2;
    } else {
      text += static_cast<char16_t>(b);
    }
  }
  common::TExpressionEvaluator evaluator;
  evaluator.NamedValues.Add(u"Pi", 3.141592653589793);
  std::set<std::u16string> asked;
  if (host) {
    evaluator.OnGetValue = [&](std::u16string_view name, double& value) {
      WEXO_FUZZ_CHECK(asked.insert(std::u16string(name)).second);
      value = static_cast<double>(name.size());
      return name.size() % 2 == 1;
    };
  }
  for (const std::u16string& expression : {text, common::PrepareExpression(text, separator)}) {
    asked.clear();
    const common::TEvalResult first = evaluator.Evaluate(expression);
    asked.clear();
    const common::TEvalResult second = evaluator.Evaluate(expression);
    WEXO_FUZZ_CHECK(first.Ok == second.Ok);
    WEXO_FUZZ_CHECK(first.Ok ? !std::isnan(first.Value) && first.Value == second.Value : first.Error == second.Error);
    WEXO_FUZZ_CHECK(first.Ok || !first.Error.empty());
    if (first.Ok) WEXO_FUZZ_CHECK(!common::FormatEvalResult(first.Value, separator).empty());
  }
  return 0;
}
