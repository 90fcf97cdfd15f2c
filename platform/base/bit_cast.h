// bit_cast.h - BitCast, the bits of one value read as another type of the same size, in
// constant expressions too: std::bit_cast for every build (the web build's libc++ 13 has
// no std::bit_cast; GCC 12 and clang both have the builtin). Header only, so the engine
// library may use it.
#pragma once

template <class To, class From>
constexpr To BitCast(const From &from) {
    static_assert(sizeof(To) == sizeof(From), "BitCast needs two types of one size");
    return __builtin_bit_cast(To, from);
}
