#include "fuzz_support.h"
#include "render/texture_images.h"

// The first byte picks the name (the size follows from it); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const names[] = {"clouds.raw", "terrain.raw", "other.raw"};
    const char* name = names[data[0] % 3];
    write_input(name, data + 1, size - 1);
    unsigned width = 4, height = 4;
    try {
        delete[] read_raw_image(name, &width, &height);
    } catch (const FatalError&) {
    }
    return 0;
}
