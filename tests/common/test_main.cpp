// The core tests run with invalid operations and divisions by zero trapped, so that a NaN or an
// infinity born in the simulation stops the test where it happens.
#include <cfenv>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    feenableexcept(FE_INVALID | FE_DIVBYZERO);
    return RUN_ALL_TESTS();
}
