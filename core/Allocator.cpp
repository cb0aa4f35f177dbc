#include "core/Allocator.h"

#include <cstdlib> // names the C library, so that __GLIBC__ tells it

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Kvelar {

void tuneAllocatorForThreads()
{
#if defined(__GLIBC__)
    mallopt(M_TOP_PAD, 8 << 20);
#endif
}

} // namespace Kvelar
