// A small C++ unit: every token class the highlighter knows.
#include <string>
#define TWICE(x) ((x) * 2)

/* A block comment
   over two rows */
namespace demo {

/** Returns the @p count first letters.
 *  @param text the source */
std::string Head(const std::string& text, int count) {
  const char* s = "tab\there \"quoted\" \\ end";
  char c = '\n';
  auto raw = R"(no \escape "here")";
  auto rows = R"(first row
  second row)";
  int n = 0x1F + 017 + 1'000'000 + 3.5e-2 + count-1;
  if (count < 0 && n != 0) return {};  // nothing
  return text.substr(0, static_cast<std::size_t>(count));
}

}  // namespace demo
auto literals = 10ul + 10UL + 1.5f + 2.0L + 0b1010'0101 + 0x1F'FF;
