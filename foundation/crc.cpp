#include "foundation/crc.h"

#include <zlib.h>

#include <array>
#include <cstddef>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Table k gives what a byte does to the register when k zero bytes follow
// it, so that eight bytes go in with eight look-ups and no shifts between
// them; table 0 is the byte-at-a-time table.
using Crc16Tables = std::array<std::array<std::uint16_t, 256>, 8>;

constexpr Crc16Tables MakeCrc16Tables()
{
    Crc16Tables tables{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i << 8;
        for (int k = 0; k < 8; ++k)
            c = (c & 0x8000) ? ((c << 1) ^ 0x1021) : (c << 1);
        tables[0][i] = static_cast<std::uint16_t>(c);
    }
    for (std::size_t k = 1; k < tables.size(); ++k) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            const std::uint16_t previous = tables[k - 1][i];
            tables[k][i] = static_cast<std::uint16_t>((previous << 8) ^ tables[0][previous >> 8]);
        }
    }
    return tables;
}

constexpr Crc16Tables kCrc16Tables = MakeCrc16Tables();
constexpr const std::array<std::uint16_t, 256>& kCrc16Table = kCrc16Tables[0];

// Eight bytes, in the order given, into the register.
inline std::uint16_t Crc16Of8(std::uint16_t value, const std::uint8_t (&b)[8])
{
    const auto& t = kCrc16Tables;
    return static_cast<std::uint16_t>(t[7][(value >> 8) ^ b[0]] ^ t[6][(value & 0xFF) ^ b[1]] ^ t[5][b[2]] ^
                                      t[4][b[3]] ^ t[3][b[4]] ^ t[2][b[5]] ^ t[1][b[6]] ^ t[0][b[7]]);
}

#if defined(__x86_64__)
// CRC-32 folded 64 bytes at a time with carry-less multiplies, for processors
// that have them, on the raw register. len is at least
// 64 and a multiple of 16.
__attribute__((target("pclmul,sse4.1")))
std::uint32_t FoldCrc32(const unsigned char* buf, std::size_t len, std::uint32_t crc)
{
    alignas(16) static const std::uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static const std::uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static const std::uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
    alignas(16) static const std::uint64_t poly[] = {0x01db710641, 0x01f7011641};
    __m128i x0, x1, x2, x3, x4, x5, x6, x7, x8, y5, y6, y7, y8;
    x1 = _mm_loadu_si128((const __m128i*)(buf + 0x00));
    x2 = _mm_loadu_si128((const __m128i*)(buf + 0x10));
    x3 = _mm_loadu_si128((const __m128i*)(buf + 0x20));
    x4 = _mm_loadu_si128((const __m128i*)(buf + 0x30));
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(crc)));
    x0 = _mm_load_si128((const __m128i*)k1k2);
    buf += 64; len -= 64;
    while (len >= 64) {
        x5 = _mm_clmulepi64_si128(x1, x0, 0x00);
        x6 = _mm_clmulepi64_si128(x2, x0, 0x00);
        x7 = _mm_clmulepi64_si128(x3, x0, 0x00);
        x8 = _mm_clmulepi64_si128(x4, x0, 0x00);
        x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x2 = _mm_clmulepi64_si128(x2, x0, 0x11);
        x3 = _mm_clmulepi64_si128(x3, x0, 0x11);
        x4 = _mm_clmulepi64_si128(x4, x0, 0x11);
        y5 = _mm_loadu_si128((const __m128i*)(buf + 0x00));
        y6 = _mm_loadu_si128((const __m128i*)(buf + 0x10));
        y7 = _mm_loadu_si128((const __m128i*)(buf + 0x20));
        y8 = _mm_loadu_si128((const __m128i*)(buf + 0x30));
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), y5);
        x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), y6);
        x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), y7);
        x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), y8);
        buf += 64; len -= 64;
    }
    x0 = _mm_load_si128((const __m128i*)k3k4);
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00); x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00); x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x3), x5);
    x5 = _mm_clmulepi64_si128(x1, x0, 0x00); x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
    x1 = _mm_xor_si128(_mm_xor_si128(x1, x4), x5);
    while (len >= 16) {
        x2 = _mm_loadu_si128((const __m128i*)buf);
        x5 = _mm_clmulepi64_si128(x1, x0, 0x00); x1 = _mm_clmulepi64_si128(x1, x0, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x2), x5);
        buf += 16; len -= 16;
    }
    x2 = _mm_clmulepi64_si128(x1, x0, 0x10);
    x3 = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_srli_si128(x1, 8);
    x1 = _mm_xor_si128(x1, x2);
    x0 = _mm_loadl_epi64((const __m128i*)k5k0);
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_and_si128(x1, x3);
    x1 = _mm_clmulepi64_si128(x1, x0, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    x0 = _mm_load_si128((const __m128i*)poly);
    x2 = _mm_and_si128(x1, x3);
    x2 = _mm_clmulepi64_si128(x2, x0, 0x10);
    x2 = _mm_and_si128(x2, x3);
    x2 = _mm_clmulepi64_si128(x2, x0, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

bool HasCarrylessMultiply()
{
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}
#endif

} // namespace

std::uint32_t UpdateCrc32(std::uint32_t value, const void* data, int count)
{
    if (count <= 0)
        return value;
    // zlib keeps the register inverted between calls; ours is the raw one.
    std::uint32_t raw = value;
    const auto* bytes = static_cast<const unsigned char*>(data);
    auto length = static_cast<std::size_t>(count);
#if defined(__x86_64__)
    if (length >= 64 && HasCarrylessMultiply()) {
        const std::size_t folded = length & ~std::size_t {15};
        raw = FoldCrc32(bytes, folded, raw);
        bytes += folded;
        length -= folded;
    }
#endif
    const uLong crc = crc32(~raw & 0xFFFFFFFFu, bytes, static_cast<uInt>(length));
    return ~static_cast<std::uint32_t>(crc);
}

std::uint32_t CalcCrc32(const void* data, int count)
{
    return ~UpdateCrc32(0xFFFFFFFFu, data, count);
}

std::uint16_t UpdateCrc16(std::uint8_t byte, std::uint16_t value)
{
    return static_cast<std::uint16_t>(kCrc16Table[((value >> 8) & 0xFF) ^ byte] ^ ((value << 8) & 0xFFFF));
}

std::uint16_t CalcCrc16(const void* data, int count, std::uint16_t initial)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint16_t value = initial;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const std::uint8_t b[8] = {p[i], p[i + 1], p[i + 2], p[i + 3], p[i + 4], p[i + 5], p[i + 6], p[i + 7]};
        value = Crc16Of8(value, b);
    }
    for (; i < count; ++i)
        value = UpdateCrc16(p[i], value);
    return value;
}

std::uint16_t CalcCrc16Words(const void* data, int count, std::uint16_t initial)
{
    if (count < 2 || count % 2 != 0)
        return 0;
    const auto* p = static_cast<const std::uint8_t*>(data);
    std::uint16_t value = initial;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const std::uint8_t b[8] = {p[i + 1], p[i], p[i + 3], p[i + 2], p[i + 5], p[i + 4], p[i + 7], p[i + 6]};
        value = Crc16Of8(value, b);
    }
    for (; i < count; i += 2) {
        value = UpdateCrc16(p[i + 1], value);
        value = UpdateCrc16(p[i], value);
    }
    return value;
}
