/*
 * Maps each record type to its file tag, so that reader and writer share one spelling.
 */
#include "StreamFormat.h"

namespace gxs {

const char* TagOf(RecordType type)
{
    switch (type) {
    case RecordType::Window:
        return "WIND";
    case RecordType::Setting:
        return "SETT";
    case RecordType::Open:
        return "OPEN";
    case RecordType::Close:
        return "CLOS";
    case RecordType::MemoryWrite:
        return "MEMW";
    case RecordType::Fifo:
        return "FIFO";
    }
    // Reached only by a value outside the enumerators.
    return "????";
}

}  // namespace gxs
