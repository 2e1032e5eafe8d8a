#include "aircraft/aircraft_file.h"
#include "fdm/generic.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    write_input("test.air", data, size);
    reset_aircraft_data();
    reset_generic();
    try {
        read_airplane_file("test.air");
        aircraft_flight_problem("test.air");
    } catch (const FatalError&) {
    }
    return 0;
}
