#pragma once
// Integer colour and tone arithmetic of the automatic photo correction: hue and saturation of a
// pixel, square roots, and a gamma table built from a table of logarithms, all without floating
// point so that every machine builds the same tables.
#include <cstdint>

// Hue in degrees 0..359 of a pixel; -1 when the three values are equal.
int RgbHue(int red, int green, int blue);
// Saturation 0..256 of a pixel (0 for gray).
int RgbSaturation(int red, int green, int blue);
// Floor of the square root.
unsigned IntSqrt(unsigned value);
int IntAbs(int value);
// 5000 ln n, rounded per prime factor, for n = 1..511; 0 outside.
int LogTable5000(int n);
// Entry i approximates 255 (i / 255)^(a / 2048); MakeGammaTable(2048) is the identity.
void MakeGammaTable(int a, std::uint8_t* table);
