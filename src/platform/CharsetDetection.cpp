/** @file CharsetDetection.cpp
 *  Detection with ICU's charset detector (ucsdet). */
#include "platform/CharsetDetection.h"

#include <algorithm>
#include <array>
#include <memory>

#include <unicode/ucsdet.h>

#include "platform/Codec.h"

namespace wexo::platform {

namespace {

struct DetectorName {
  std::string_view name;
  int codePage;
};

// Latin-1 text is read as 1252, as every Windows program reads it: the two agree on every byte
// but 80-9F, which Latin-1 leaves to control characters nobody writes.
constexpr std::array kDetectorNames{
    DetectorName{"UTF-8", 65001},        DetectorName{"UTF-16LE", 1200},      DetectorName{"UTF-16BE", 1201},
    DetectorName{"UTF-32LE", 12000},     DetectorName{"UTF-32BE", 12001},     DetectorName{"ISO-8859-1", 1252},
    DetectorName{"ISO-8859-2", 28592},   DetectorName{"ISO-8859-5", 28595},   DetectorName{"ISO-8859-6", 28596},
    DetectorName{"ISO-8859-7", 28597},   DetectorName{"ISO-8859-8", 28598},   DetectorName{"ISO-8859-8-I", 38598},
    DetectorName{"ISO-8859-9", 28599},   DetectorName{"windows-1250", 1250},  DetectorName{"windows-1251", 1251},
    DetectorName{"windows-1252", 1252},  DetectorName{"windows-1253", 1253},  DetectorName{"windows-1254", 1254},
    DetectorName{"windows-1255", 1255},  DetectorName{"windows-1256", 1256},  DetectorName{"KOI8-R", 20866},
    DetectorName{"Shift_JIS", 932},      DetectorName{"GB18030", 936},        DetectorName{"EUC-JP", 51932},
    DetectorName{"EUC-KR", 51949},       DetectorName{"Big5", 950},           DetectorName{"ISO-2022-JP", 50220},
    DetectorName{"ISO-2022-KR", 50225},  DetectorName{"ISO-2022-CN", 50227},  DetectorName{"IBM424_rtl", 20424},
    DetectorName{"IBM424_ltr", 20424},   DetectorName{"IBM420_rtl", 20420},   DetectorName{"IBM420_ltr", 20420},
};

constexpr int kCodePageUsAscii = 20127;
// ICU's level for "the text fits this charset, but nothing points to it": the detector gives it
// to most charsets for most texts. Below the best match such entries are noise.
constexpr int kNoEvidenceConfidence = 10;

bool isPlainSevenBit(std::string_view bytes) noexcept {
  return std::none_of(bytes.begin(), bytes.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || byte == 0x1B || byte == 0;
  });
}

struct DetectorCloser {
  void operator()(UCharsetDetector* detector) const noexcept { ucsdet_close(detector); }
};

}  // namespace

int codePageForDetectorName(std::string_view detectorName) noexcept {
  for (const DetectorName& entry : kDetectorNames) {
    if (entry.name == detectorName) return isCodePageSupported(entry.codePage) ? entry.codePage : 0;
  }
  return 0;
}

std::vector<DetectedEncoding> detectCodePages(std::string_view bytes, std::size_t maxResults) {
  std::vector<DetectedEncoding> results;
  if (bytes.empty() || maxResults == 0) return results;
  if (isPlainSevenBit(bytes)) {
    results.push_back({kCodePageUsAscii, 100, 100});
    return results;
  }
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<UCharsetDetector, DetectorCloser> detector(ucsdet_open(&error));
  if (U_FAILURE(error)) return results;
  // Markup skews the statistics of the text between the tags.
  ucsdet_enableInputFilter(detector.get(), true);
  const auto length = static_cast<int32_t>(std::min<std::size_t>(bytes.size(), INT32_MAX));
  ucsdet_setText(detector.get(), bytes.data(), length, &error);
  int32_t matchCount = 0;
  const UCharsetMatch** matches = ucsdet_detectAll(detector.get(), &matchCount, &error);
  if (U_FAILURE(error)) return results;
  for (int32_t i = 0; i < matchCount && results.size() < maxResults; ++i) {
    UErrorCode matchError = U_ZERO_ERROR;
    const char* name = ucsdet_getName(matches[i], &matchError);
    const int confidence = ucsdet_getConfidence(matches[i], &matchError);
    if (U_FAILURE(matchError) || name == nullptr) continue;
    const int codePage = codePageForDetectorName(name);
    if (codePage == 0 || (!results.empty() && confidence <= kNoEvidenceConfidence)) continue;
    const bool seen = std::any_of(results.begin(), results.end(),
                                  [codePage](const DetectedEncoding& found) { return found.codePage == codePage; });
    if (!seen) results.push_back({codePage, 100, confidence});
  }
  return results;
}

}  // namespace wexo::platform
