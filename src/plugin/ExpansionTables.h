// n-bit colour channels to 8 bits: entry i = floor(i * 255 / (2^n - 1)).
#pragma once

#include <cstdint>

extern uint32_t Convert3To8[8];
extern uint32_t Convert4To8[16];
extern uint32_t Convert5To8[32];
extern uint32_t Convert6To8[64];

void FillExpansionTables();
