#include "environment/site_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    write_input("test.site", data, size);
    SiteFile site;
    std::string error;
    if (read_site_file("test.site", site, &error)) {
        // A site that was read gives a ground height everywhere.
        for (double across = -200000.0; across <= 200000.0; across += 25000.0) site_ground_height(site, across);
    }
    return 0;
}
