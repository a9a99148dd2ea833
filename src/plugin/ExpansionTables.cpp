/*
 * Fills the tables that widen colour channels to 8 bits; they hold zeros until FillExpansionTables
 * runs.
 */
#include "plugin/ExpansionTables.h"

uint32_t Convert3To8[8];
uint32_t Convert4To8[16];
uint32_t Convert5To8[32];
uint32_t Convert6To8[64];

namespace {

template <int N>
void Fill(uint32_t (&table)[N])
{
    // In the 32-entry table, entry 16 is 4080 / 31 = 131 and entry 31 is exactly 255.
    for (uint32_t i = 0; i < uint32_t(N); ++i)
        table[i] = i * 255 / uint32_t(N - 1);
}

}  // namespace

void FillExpansionTables()
{
    Fill(Convert3To8);
    Fill(Convert4To8);
    Fill(Convert5To8);
    Fill(Convert6To8);
}
