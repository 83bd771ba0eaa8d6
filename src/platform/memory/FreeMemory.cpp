#include "platform/memory/FreeMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void returnFreeMemory()
{
#if defined(__GLIBC__)
    // Also releases free pages inside the heap, not only at its top.
    malloc_trim(0);
#endif
}
