/** @file DocumentDetection.h
 *  Interim stand-ins for the UTF-8 test and the code-page detector until their units arrive. */
#pragma once

#include <string>
#include <string_view>

#include "text/QXUnicodeStrings.h"
#include "text/TextCodecs.h"

namespace wexo {

inline bool SampleLooksLikeUtf8(std::string_view sample, bool& plain) {
  if (sample.size() < 2) return false;
  bool high = false;
  for (std::size_t i = 1; i < sample.size(); ++i) high = high || static_cast<unsigned char>(sample[i]) >= 0x80;
  plain = !high;
  if (!high) return false;
  std::u16string out(sample.size() + 16, u'\0');
  std::size_t used = 0;
  std::uint64_t invalid = 0;
  (void)DecodeUtf8(reinterpret_cast<const unsigned char*>(sample.data()), sample.size(), out.data(), sample.size() < 50000, used, invalid);
  return invalid == 0;
}

inline int DetectSampleCodePage(std::string_view, TElWideStrings&, int preferred) { return preferred; }

}  // namespace wexo
