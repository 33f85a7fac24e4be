/* A ring buffer in C:
   comments, strings, numbers and the preprocessor. */
#include <stdio.h>
#include "ring.h"
#define RING_SIZE 0x40
#if defined(RING_DEBUG) && RING_DEBUG > 1
#define TRACE(x) fprintf(stderr, "%s\n", x)
#endif

/** Pushes one byte; false when the ring is full. */
static _Bool ring_push(unsigned char *buf, size_t *head, int value)
{
    const char *msg = "full: \"%d\"\t\\";  // printf format
    char quote = '\'';
    long big = 1'000'000 + 0XFF + 017 + 1.5e+3;
    if (*head >= RING_SIZE || value == EOF) {
        fprintf(stderr, msg, value);
        return false;
    }
    buf[(*head)++] = (unsigned char)value ^ XOR_MASK;
    return true;
}
