const char* raw = R"x(first
  second /* not a comment
third)x"; /* a comment
   spanning <rows> & "more" */ int x = 1;
#define LONG_MACRO(a) \
  do { a; } \
  while (0)
const char* s = "escaped \
   continuation"; // tail
