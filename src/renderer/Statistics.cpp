/*
 * Holds the shared counters and zeroes the per-frame ones, leaving the created, alive and
 * strip-join counts untouched.
 */
#include "renderer/Statistics.h"

Statistics statistics;

void ResetFrameStatistics()
{
    statistics.primitives = 0;
    statistics.primitivesInLists = 0;
    statistics.badCommands = 0;
    statistics.xfLoads = 0;
    statistics.xfLoadsInLists = 0;
    statistics.cpLoads = 0;
    statistics.cpLoadsInLists = 0;
    statistics.bpLoads = 0;
    statistics.bpLoadsInLists = 0;
}
