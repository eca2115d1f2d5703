/*
 * Supplies repeatable pseudo-random values: a sine hash for single numbers and simplex noise for
 * smooth variation. No state is kept, so equal arguments give equal results. SNoise finds the
 * triangle around the point, hashes its three corners into gradients, and adds up their faded
 * contributions.
 */
#include "widgets/lightning_noise.hpp"

#include <cmath>

namespace Brem::lightning {

namespace {

struct V3 {
  float x, y, z;
};

constexpr float kCx = 0.21132487f;   // (3 - sqrt 3) / 6
constexpr float kCy = 0.36602542f;   // (sqrt 3 - 1) / 2
constexpr float kCz = -0.57735026f;  // -1 + 2 * kCx
constexpr float kCw = 1.0f / 41.0f;

float Mod289(float a) { return a - std::floor(a / 289.0f) * 289.0f; }
V3 Mod289(V3 a) { return {Mod289(a.x), Mod289(a.y), Mod289(a.z)}; }
V3 Permute(V3 a) {
  // The largest sum SNoise passes in is 288 + 288 + 1 = 577, whose result before reduction is
  // about 11.3 million, under 2^24, so floats still hold it exactly.
  return Mod289(V3{(a.x * 34.0f + 1.0f) * a.x, (a.y * 34.0f + 1.0f) * a.y, (a.z * 34.0f + 1.0f) * a.z});
}
V3 Add(V3 a, float s) { return {a.x + s, a.y + s, a.z + s}; }
V3 Add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

}  // namespace

// Truncation keeps the sign: -1.25 gives -0.25, so NRand01 can be negative too.
float Frac(float f) { return f - std::trunc(f); }

float NRand01(float seed, float salt) { return Frac(std::sin(seed * 12.9898f + salt * 78.233f) * 43758.547f); }

float NRand11(float seed, float salt) { return NRand01(seed, salt) * 2.0f - 1.0f; }

float SNoise(engine::Vector2 v) {
  const float vy = v.x * kCy + v.y * kCy;
  float ix = std::floor(v.x + vy);
  float iy = std::floor(v.y + vy);
  const float ic = ix * kCx + iy * kCx;
  const float x0x = v.x - ix + ic;
  const float x0y = v.y - iy + ic;
  const float i1x = x0x >= x0y ? 1.0f : 0.0f;
  const float i1y = 1.0f - i1x;
  const float x12[4] = {x0x + kCx - i1x, x0y + kCx - i1y, x0x + kCz, x0y + kCz};
  // Wrapped only now, because the offsets above need the full cell numbers.
  ix = Mod289(ix);
  iy = Mod289(iy);
  const V3 p = Permute(Add(Add(Permute(Add(V3{0.0f, i1y, 1.0f}, iy)), ix), V3{0.0f, i1x, 1.0f}));
  V3 m{std::fmax(0.5f - (x0x * x0x + x0y * x0y), 0.0f), std::fmax(0.5f - (x12[0] * x12[0] + x12[1] * x12[1]), 0.0f),
       std::fmax(0.5f - (x12[2] * x12[2] + x12[3] * x12[3]), 0.0f)};
  m = {m.x * m.x * m.x * m.x, m.y * m.y * m.y * m.y, m.z * m.z * m.z * m.z};
  const V3 g0{2.0f * Frac(p.x * kCw) - 1.0f, 2.0f * Frac(p.y * kCw) - 1.0f, 2.0f * Frac(p.z * kCw) - 1.0f};
  const V3 h{std::fabs(g0.x) - 0.5f, std::fabs(g0.y) - 0.5f, std::fabs(g0.z) - 0.5f};
  const V3 a0{g0.x - std::floor(g0.x + 0.5f), g0.y - std::floor(g0.y + 0.5f), g0.z - std::floor(g0.z + 0.5f)};
  // A linear estimate of 1 / sqrt(r), closest near 0.7, where both give about 1.195.
  const auto inv_sqrt = [](float r) { return 1.7928429f - 0.85373473f * r; };
  m = {m.x * inv_sqrt(a0.x * a0.x + h.x * h.x), m.y * inv_sqrt(a0.y * a0.y + h.y * h.y),
       m.z * inv_sqrt(a0.z * a0.z + h.z * h.z)};
  const V3 g{a0.x * x0x + h.x * x0y, a0.y * x12[0] + h.y * x12[1], a0.z * x12[2] + h.z * x12[3]};
  return 130.0f * (m.x * g.x + m.y * g.y + m.z * g.z);
}

}  // namespace Brem::lightning
