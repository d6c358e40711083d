// The kernel sets: each family's inner loops compiled once per instruction
// set, and the one place where the processor is asked which of them it can
// run. Every set gives the same bits; only the speed differs.
#ifndef VARNEX_KERNELS_SET_HPP
#define VARNEX_KERNELS_SET_HPP

namespace varnex::kernels {

// In order of width; a processor that has one x86 set has every one before
// it. kWide64 is the 64-byte logic of kAvx512 compiled for the baseline
// target (generic vectors lowered to 16-byte operations): built into the
// tests only, so that every machine runs it. kBlas is the band pair on
// calls of the embedded BLAS, on every processor.
enum class Set { kBaseline, kSse41, kAvx2, kAvx512, kWide64, kBlas };
inline constexpr int kSetCount = 6;

// The name the build option, the tests and the benchmarks use:
// "baseline", "sse4.1", "avx2", "avx512", "wide64", "blas".
const char *set_name(Set set) noexcept;

// Whether this processor and operating system run the set's instructions:
// its flags, and for AVX2 and AVX-512 the saving of the YMM, ZMM and mask
// registers, as libgcc recorded them when the library was loaded (cpuid and
// XCR0 read once by libgcc's own start-up code, linked in statically: a few
// loads per call, no cpuid, which a hypervisor may trap at microseconds a
// time, and no symbol of a recent C library). Before that record is filled
// (a call from a start-up routine that runs ahead of the library's own)
// every feature reads as absent. kWide64 and kBlas need nothing beyond the
// baseline.
bool processor_runs(Set set) noexcept;

// The widest of baseline, SSE4.1, AVX2 and AVX-512 that the processor runs.
Set widest_instruction_set() noexcept;

// The set the exported routines run, asked at each call: the widest one,
// or, in a build pinned with -DVARNEX_KERNEL_SET, the pinned set where the
// processor runs it (else the widest, so that a pinned build never executes
// an instruction the processor lacks). A family without the set serves its
// nearest narrower one (band: SSE4.1 as baseline; smoothing: blas as the
// widest instruction set).
Set chosen_set() noexcept;

}  // namespace varnex::kernels

#endif
