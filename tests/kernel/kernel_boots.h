#pragma once
// The test kernel's boots: for each, the buses of the simulated master (one master per ';', see
// tests/kernel/w1_master/qtm614_w1_sim.c) and the test suite that runs inside. The suite's name
// is the boot's name, and the CTest test is RealKernel<name>.

#include <string_view>

namespace qtm614::kernel_tests {

struct KernelBoot {
  std::string_view name;
  std::string_view masters;
};

inline constexpr KernelBoot kBoots[] = {
    // Master 1 is simulated network 2 (DS18B20s at 19.5 and 23 degrees, a DS18S20 at 25), master
    // 2 one DS18B20 at 25.0625; temperatures in sixteenths.
    {"TwoMasters",
     "28.0000A4C19E31=312,28.0000A4C1D702=368,10.000803B54E17=400;"
     "28.017A3C126461=401"},
    // 1 empty, 2 an empty DS2490, 3 a DS2490 with a chip, 4 shorted, 5 a chip whose every third
    // scratchpad fails its CRC, 6 a chip that leaves during its second scratchpad read, 7 a reset
    // that takes 3 s, 8 a chip whose ROM ID has a wrong CRC beside a good one. (The kernel names
    // its slaves by ID alone: a chip ID it attached on one master fails to attach on another.)
    {"Faults",
     ";ds2490;ds2490,28.017A3C126461=401;short;28.0000A4C19E31=312/crc3;"
     "28.0000A4C1D702=368/leave2;stall=3000,28.017A3C126461=401;"
     "28.0000A4C19E31=312/badrom,10.000803B54E17=400"},
    {"MasterRemoved", "28.017A3C126461=401;28.0000A4C19E31=312"},
    // The logger: 1 a DS18B20 at 19.5 degrees, a parasite-powered DS18B20 (never converted: this
    // master has no strong pull-up) and a DS18S20 at 25; 2 a DS18B20 at 25.0625 whose every
    // second scratchpad fails its CRC and one at -10.25 whose every scratchpad does; 3 shorted.
    {"Logger",
     "28.0000A4C19E31=312,28.00000B77F5A3=368/parasite,10.000803B54E17=400;"
     "28.017A3C126461=401/crc2,28.0000000A0001=-164/crc1;short"},
};

}  // namespace qtm614::kernel_tests
