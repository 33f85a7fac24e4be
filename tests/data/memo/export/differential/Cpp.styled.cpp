// Styled segments: keywords bold, italic and underlined, strings, chars and comments on
// backgrounds of their own, URLs, and text the escapes must change: <tag> & "quote" 'single'.
#include <vector>
#include "local.h"

/* A block comment with a URL: http://example.com/a?b=1&c=<2>&d="3" and more text
   over two lines, with https://example.org/x_y-z.html#frag in it. */
namespace demo {

template <typename T>
class Holder final : public Base<T> {
public:
	explicit Holder(const T& value) noexcept : FValue(value) {}
	virtual ~Holder() override = default;
	int Count() const { return static_cast<int>(FItems.size()) + 0x1F - 0777 + 1.5e-3; }
	bool Less(int a, int b) const { return a < b && b > 0 || a <= -1; }
	const char* Name() const { return "name <with> & \"quotes\" and\ttab"; }
	char Quote() const { return '\''; }
	wchar_t Wide() const { return L'\u00E9'; }
	// see mailto:dev@example.com, ftp://files.example.net/pub/x and file:///tmp/a b
	const char* Url() const { return "http://example.com/path?x=1&y=2"; }
private:
	std::vector<T> FItems;   	 // trailing blanks and tabs follow	  
	T FValue{};
};

}  // namespace demo

int main(int argc, char** argv) {
	demo::Holder<int> h(42);
	if (argc > 1 && argv[1][0] == '-') return 2;  // caf\u00e9: café, 日本語, 😀, €
	for (int i = 0; i < 10; ++i) { h.Count(); }
	      
	return h.Less(1, 2) ? 0 : 1;
}
