// float_trig.h - sine and cosine of 32-bit floats that give the same bits on Linux and on Windows.
//
// Used by the engine library's rotations (engine/render.cpp) and the wave heights of the
// 3D surface scene (scenes3d/grid_mesh.cpp); the other scenes' sines are the C library's,
// in double.
//
// The C libraries differ in the last bit now and then (glibc against MinGW-w64's own
// runtime), and one bit in a vertex or a rotation can move a drawn pixel. These follow
// glibc's float sine and cosine step by step (the same reduction, polynomials and
// constants; fused multiply-adds on a CPU with FMA and AVX2, as glibc chooses there,
// plain products and sums elsewhere), so both builds draw what the Linux build always drew.
#pragma once

// sin(x) and cos(x) rounded to float; NaN for infinities and NaN.
float FloatSine(float x);
float FloatCosine(float x);
