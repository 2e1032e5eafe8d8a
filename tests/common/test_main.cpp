// The core tests run with invalid operations and divisions by zero trapped, so that a NaN or an
// infinity born in the simulation stops the test where it happens. Their cache folder (the sites'
// flows) is one of their own, begun empty, never the user's.
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    char cache[] = "/tmp/f3f-test-cache-XXXXXX";
    if (mkdtemp(cache)) setenv("XDG_CACHE_HOME", cache, 1);
    feenableexcept(FE_INVALID | FE_DIVBYZERO);
    const int status = RUN_ALL_TESTS();
    if (std::system(("rm -rf " + std::string(cache)).c_str()) != 0) std::fprintf(stderr, "the test cache %s stays\n", cache);
    return status;
}
