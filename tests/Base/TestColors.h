#pragma once

// Opaque colours the drawing tests paint with and look for.

#include "KestTypes.h"

inline constexpr TAlphaColor Red = 0xFFFF0000;
inline constexpr TAlphaColor Green = 0xFF00FF00;
inline constexpr TAlphaColor Blue = 0xFF0000FF;
