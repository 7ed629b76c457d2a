/*
 * Chooses where the D2XX-style library comes from: a loader set through SetLibraryLoader when
 * there is one, else LoadLibftdi. The choice is made anew at each LoadLibrary call.
 */
#include "platform/d2xx.h"

namespace d2xx {

// In d2xx_libftdi.cpp: the library itself.
std::unique_ptr<Library> LoadLibftdi();

namespace {

std::function<std::unique_ptr<Library>()>& Loader()
{
    static std::function<std::unique_ptr<Library>()> loader;
    return loader;
}

} // namespace

std::unique_ptr<Library> LoadLibrary()
{
    if (Loader())
        return Loader()();
    return LoadLibftdi();
}

void SetLibraryLoader(std::function<std::unique_ptr<Library>()> loader)
{
    Loader() = std::move(loader);
}

} // namespace d2xx
