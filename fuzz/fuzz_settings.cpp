#include "fuzz_support.h"
#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    write_input("f3f.cfg", data, size);
    reset_sim_settings();
    console_questions_allowed = false;
    try {
        read_config_file("f3f.cfg");
    } catch (const FatalError&) {
    }
    return 0;
}
