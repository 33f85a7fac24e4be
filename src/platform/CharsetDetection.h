/** @file CharsetDetection.h
 *  The code-page service's detection of unlabelled text, over ICU's charset detector, with the
 *  detector's names read back as code pages of our table. */
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace wexo::platform {

/** One detected encoding: a code page of our table, the share of the text it explains (always
 *  100: the detector judges the text as a whole) and the detector's confidence, 0 to 100. */
struct DetectedEncoding {
  int codePage = 0;
  int docPercent = 100;
  int confidence = 0;
};

/** The encodings `bytes` may be in, best first, one entry per code page, at most `maxResults`.
 *  After the best one, only matches with more than ICU's no-evidence confidence (10) are kept.
 *  Text of 7-bit bytes only (no escape sequence and no NUL byte) is reported as US-ASCII (20127)
 *  alone. Names the detector gives that have no code page in our table are left out; empty text
 *  gives no entry. */
[[nodiscard]] std::vector<DetectedEncoding> detectCodePages(std::string_view bytes, std::size_t maxResults);

/** The code page for a name of ICU's detector ("ISO-8859-1" is read as 1252), 0 for none. */
[[nodiscard]] int codePageForDetectorName(std::string_view detectorName) noexcept;

}  // namespace wexo::platform
