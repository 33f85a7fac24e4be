/** @file Utf8EncodeAvx2.h
 *  The UTF-8 encoder for processors with AVX2 but without the AVX-512 byte compress: sixteen
 *  units a step, every step the same way whatever its mix of one-, two- and three-byte
 *  characters (in mixed text any guess of a step's kind misses often, and a miss costs more
 *  than the step), packed by four table shuffles; a step with a surrogate goes one character at
 *  a time. TextCodecs dispatches to it; callers use the functions of TextCodecs.h. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace wexo::utf8avx2 {

/** Whether the processor has what these functions need (AVX2 and POPCNT). */
[[nodiscard]] bool Available() noexcept;

/** As EncodeUtf8WithRoom, the text ending at `outEnd`. Only where Available(). */
std::size_t Encode(const char16_t* text, std::size_t count, char* out, const char* outEnd, bool flush,
                   std::size_t& consumed, std::uint64_t& unencodable) noexcept;

/** As EncodeUtf8Rows. Only where Available(). */
[[nodiscard]] std::optional<std::size_t> EncodeRows(const char16_t* text, const std::uint32_t* lengths,
                                                    std::size_t rows, std::size_t units, const char* breakBytes,
                                                    std::size_t breakLength, char* out, char* scratch) noexcept;

}  // namespace wexo::utf8avx2
