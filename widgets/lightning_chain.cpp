/*
 * Draws a flickering bolt by moving a template of points along and around the line between two
 * world points. Draw is the main path: it finds the line renderer, makes the mesh, rebuilds the
 * template if the count changed, refreshes the derived values, then places each vertex. That order
 * matters, because RebuildTemplate needs the mesh, and the vertex loop needs both the template and
 * RefreshData's axes. Positions go to the line in world space and to the mesh in local space.
 */
#include "widgets/lightning_chain.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/engine/game_object.hpp"
#include "platform/engine/particle_system.hpp"
#include "platform/engine/transform.hpp"
#include "platform/engine/world.hpp"
#include "widgets/lightning_noise.hpp"

namespace Brem {

namespace {

using engine::Vector3;
using lightning::Frac;
using lightning::NRand01;
using lightning::NRand11;

constexpr float kShortest = 0.00001f;

float Lerp(float a, float b, float u) { return a + (b - a) * std::clamp(u, 0.0f, 1.0f); }
Vector3 Lerp(Vector3 a, Vector3 b, float u) { return a + (b - a) * std::clamp(u, 0.0f, 1.0f); }

Vector3 UnitOrZero(Vector3 v) {
  const float length = v.Magnitude();
  return length > kShortest ? v / length : Vector3{};
}

}  // namespace

void LightningChain::SetLineVertexCount(int count) {
  // The check precedes the store, so a refused count leaves the old one in force. Counts below 2
  // are accepted and drawn as 2.
  if (count > engine::LineRenderer::kMaxPositions) {
    throw std::invalid_argument("LineVertexCount " + std::to_string(count) + " is over the line's limit of " +
                                std::to_string(engine::LineRenderer::kMaxPositions));
  }
  _lineVertexCount = count;
  _meshDirty = true;
}

void LightningChain::Update() { Draw(GetWorld().GetTime().time); }

void LightningChain::_createMesh() {
  _mesh = std::make_shared<engine::Mesh>();
  _meshDirty = true;
  for (engine::ParticleSystem* particles : GetGameObject().GetComponentsInChildren<engine::ParticleSystem>()) {
    particles->Shape().shape_type = engine::ParticleShapeType::Mesh;
    // The systems get this same mesh object, so the vertices Draw sets later reach them with no
    // reassignment.
    particles->Shape().mesh = _mesh;
  }
}

void LightningChain::RebuildTemplate() {
  _meshDirty = false;
  _mesh->Clear();
  const int n = std::max(_lineVertexCount, 2);
  _vertexs.clear();
  std::vector<int> indices;
  for (int i = 0; i < n; ++i) {
    // x runs from 0 to 1 along the bolt; y feeds the random seed and is 1 throughout, so every
    // vertex draws the same random values within a frame. The minimum of 2 keeps n - 1 from being
    // zero.
    _vertexs.push_back({static_cast<float>(i) / static_cast<float>(n - 1), 1.0f, 0.0f});
    if (i > 0) {
      indices.push_back(i - 1);
      indices.push_back(i);
    }
  }
  _mesh->SetVertices(_vertexs);
  _mesh->SetIndices(std::move(indices), engine::MeshTopology::Lines, 0);
}

void LightningChain::RefreshData() {
  if (!_lightingDirty) {
    return;
  }
  const engine::Transform& transform = GetGameObject().GetTransform();
  _Point0 = transform.TransformPoint(_emitterPosition);
  _Point1 = transform.TransformPoint(_receiverPosition);
  const Vector3 d = _Point1 - _Point0;
  _Distance = d.Magnitude();
  _Axis0 = UnitOrZero(d);
  // A bolt within about 45 degrees of vertical switches to the x axis, since a cross product with
  // a parallel reference would be zero.
  const Vector3 reference = std::fabs(_Axis0.y) > 0.707f ? Vector3{1, 0, 0} : Vector3{0, 1, 0};
  _Axis1 = UnitOrZero(Vector3::Cross(_Axis0, reference));
  _Axis2 = Vector3::Cross(_Axis0, _Axis1);
  _Interval = {0.01f, _pulseInterval - 0.01f};
  _Length = {(1.0f - _lengthRandomness) * _boltLength, _boltLength};
  _NoiseAmplitude = {_noiseAmplitude, _noiseAmplitude * 0.1f};
  _NoiseFrequency = {_noiseFrequency, _noiseFrequency * 10.0f};
  _NoiseMotion = {_noiseMotion, _noiseMotion * 10.0f};
  _Seed = static_cast<float>(_randomSeed);
}

float LightningChain::Displace(float p, float t, float offset) const {
  return lightning::SNoise({_NoiseFrequency.x * p + offset, _NoiseMotion.x * t}) * _NoiseAmplitude.x +
         lightning::SNoise({_NoiseFrequency.y * p + offset, _NoiseMotion.y * t}) * _NoiseAmplitude.y;
}

void LightningChain::Draw(float time) {
  if (!_lineRenderer) {
    _lineRenderer = engine::MakeHandle(GetGameObject().GetComponent<engine::LineRenderer>());
  }
  if (_mesh == nullptr) {
    _createMesh();
  }
  // A count changed later rebuilds the template, so the line, the mesh and
  // the template always agree in size.
  if (_meshDirty) {
    RebuildTemplate();
  }
  RefreshData();
  engine::LineRenderer* line = _lineRenderer.Get();
  const int count = static_cast<int>(_vertexs.size());
  if (line != nullptr && line->PositionCount() != count) {
    line->SetPositionCount(count);
  }
  const engine::Transform& transform = GetGameObject().GetTransform();
  _scratch = _mesh->Vertices();
  _scratch.resize(_vertexs.size());
  for (std::size_t i = 0; i < _vertexs.size(); ++i) {
    const Vector3 v = _vertexs[i];
    const float seed = (v.y + _Seed) * 131.1f;
    const float interval = Lerp(_Interval.x, _Interval.y, NRand01(seed, 0));
    const float t = time / interval;
    const float tp = Frac(t);
    // The pulse number changes the seed, so length and offsets are redrawn at each pulse; the
    // modulus keeps the float small enough to stay precise.
    const float seed2 = seed + std::fmod(std::floor(t), 9973.0f) * 3.174f;
    const float len = Lerp(_Length.x, _Length.y, NRand01(seed2, 1));
    // With len 0.9 the vertices cover 0 to 0.9 at the start of a pulse and nearly 0.1 to 1 at its
    // end, so the bolt slides towards the receiver.
    const float p = Lerp(tp, v.x, len);
    const float d1 = Displace(_Distance * p, time, seed2 * 13.45f);
    const float d2 = Displace(_Distance * p, time, seed2 * -21.73f);
    const Vector3 p0 = _Point0 + _Axis0 * (_NoiseAmplitude.x * NRand11(seed2, 2));
    const Vector3 p1 = _Point1 + _Axis0 * (_NoiseAmplitude.x * NRand11(seed2, 3));
    const Vector3 position = Lerp(p0, p1, p) + _Axis1 * d1 + _Axis2 * d2;
    if (line != nullptr) {
      line->SetPosition(static_cast<int>(i), position);
    }
    _scratch[i] = transform.InverseTransformPoint(position);
  }
  _mesh->SetVertices(_scratch);
}

}  // namespace Brem
