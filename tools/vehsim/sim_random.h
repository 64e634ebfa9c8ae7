#pragma once
// A small seeded generator with its own arithmetic: the standard
// distributions are free to differ between library builds, and a simulated
// drive must be the same sample for sample natively and under Wine.
#include <cmath>
#include <cstdint>
#include <numbers>

namespace vt::sim {

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    // splitmix64: every seed, 0 included, gives a full-period stream.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // In (0, 1): never 0, so the logarithm below stays finite.
    double uniform() { return (static_cast<double>(next() >> 11) + 0.5) * (1.0 / 9007199254740992.0); }

    // Standard normal by Box-Muller; one pair per call keeps the stream
    // position independent of how many values a caller has used.
    double gauss() {
        double u1 = uniform(), u2 = uniform();
        return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
    }

private:
    std::uint64_t state_;
};

}  // namespace vt::sim
