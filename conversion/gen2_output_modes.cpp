/*
 * Keeps one loader for the whole program in a function-local static, which the setter swaps and
 * the getter exposes by reference.
 */
#include "conversion/gen2_output_modes.h"

#include <utility>

namespace {

Gen2OutputModeLoader& Loader()
{
    static Gen2OutputModeLoader loader;
    return loader;
}

} // namespace

Gen2OutputModeLoader SetGen2OutputModeLoader(Gen2OutputModeLoader loader)
{
    return std::exchange(Loader(), std::move(loader));
}

const Gen2OutputModeLoader& GetGen2OutputModeLoader()
{
    return Loader();
}
