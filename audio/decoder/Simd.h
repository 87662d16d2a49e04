#pragma once

#include <bit>
#include <cstring>
#include <utility>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace zd::audio::mp3 {

// Four single-precision values processed as one: the vector extension of GCC and Clang, which
// becomes SSE on x86-64 and NEON on ARM. The hot loops of the decoder (the filter bank's DCT and
// windowing) are written with it, so their speed does not depend on what the auto-vectorizer
// decides; each lane computes exactly what the scalar expression would.
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int __attribute__((vector_size(16)));
using UInt4 = unsigned __attribute__((vector_size(16)));

inline Float4 load4(float const* p)
{
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// For addresses known to be 16-byte aligned: the load can then be an operand of the arithmetic.
inline Float4 loadAligned4(float const* p)
{
    return load4(static_cast<float const*>(__builtin_assume_aligned(p, 16)));
}

inline void store4(float* p, Float4 v)
{
    std::memcpy(p, &v, sizeof v);
}

inline Float4 splat4(float x)
{
    return Float4 { x, x, x, x };
}

// Lane-wise maximum and minimum; on x86 the single instructions (the compilers do not always find
// them for the select with a constant operand).
inline Float4 max4(Float4 a, Float4 b)
{
#if defined(__SSE__)
    return _mm_max_ps(a, b);
#else
    return a > b ? a : b;
#endif
}

inline Float4 min4(Float4 a, Float4 b)
{
#if defined(__SSE__)
    return _mm_min_ps(a, b);
#else
    return a < b ? a : b;
#endif
}

// Clamps to the 16-bit range and truncates toward zero.
inline Int4 toSamples4(Float4 x)
{
    x = min4(max4(x, splat4(-32768.0f)), splat4(32767.0f));
    return __builtin_convertvector(x, Int4);
}

// Two 16-bit values in each 32-bit lane, `first` before `second` in memory.
inline UInt4 pack16(Int4 first, Int4 second)
{
    if constexpr (std::endian::native == std::endian::big)
        std::swap(first, second);
    return (std::bit_cast<UInt4>(first) & 0xFFFFu) | (std::bit_cast<UInt4>(second) << 16);
}

// Rows a, b, c, d become the columns.
inline void transpose4(Float4& a, Float4& b, Float4& c, Float4& d)
{
    Float4 const ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    Float4 const ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    Float4 const cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    Float4 const cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
    b = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
    c = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
    d = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
}

}
