#include "fuzz_support.h"
#include "render/texture_images.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    write_input("image.rgba", data, size);
    unsigned width = 0, height = 0;
    try {
        delete[] read_sgi_rgba("image.rgba", &width, &height);
    } catch (const FatalError&) {
    }
    return 0;
}
