#include "platform/quarn_compression.h"

int QrnCompressionInit()
{
    // The codecs keep no state that needs setting up.
    return 0;
}
