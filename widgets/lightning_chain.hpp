#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/line_renderer.hpp"
#include "platform/engine/mesh.hpp"
#include "platform/engine/object.hpp"
#include "platform/engine/vector2.hpp"
#include "platform/engine/vector3.hpp"

namespace Brem {

// An animated bolt from the emitter to the receiver point (local space):
// noise-displaced positions each frame into the line renderer on the object
// (world space) and into a line mesh the object's particle systems emit from.
class LightningChain : public engine::Component {
 public:
  std::string_view TypeName() const noexcept override { return "LightningChain"; }

  int LineVertexCount() const noexcept { return _lineVertexCount; }
  // Raises std::invalid_argument over the line renderer's position limit, so
  // a script's count cannot make the next frame allocate without bound.
  void SetLineVertexCount(int count);
  // Stored only: nothing in the drawing reads it.
  float throttle() const noexcept { return _throttle; }
  void Setthrottle(float value) noexcept { _throttle = value, _lightingDirty = true; }
  float pulseInterval() const noexcept { return _pulseInterval; }
  void SetpulseInterval(float value) noexcept { _pulseInterval = value, _lightingDirty = true; }
  float boltLength() const noexcept { return _boltLength; }
  void SetboltLength(float value) noexcept { _boltLength = value, _lightingDirty = true; }
  float lengthRandomness() const noexcept { return _lengthRandomness; }
  void SetlengthRandomness(float value) noexcept { _lengthRandomness = value, _lightingDirty = true; }
  float noiseAmplitude() const noexcept { return _noiseAmplitude; }
  void SetnoiseAmplitude(float value) noexcept { _noiseAmplitude = value, _lightingDirty = true; }
  float noiseFrequency() const noexcept { return _noiseFrequency; }
  void SetnoiseFrequency(float value) noexcept { _noiseFrequency = value, _lightingDirty = true; }
  float noiseMotion() const noexcept { return _noiseMotion; }
  void SetnoiseMotion(float value) noexcept { _noiseMotion = value, _lightingDirty = true; }
  int RandomSeed() const noexcept { return _randomSeed; }
  void SetRandomSeed(int seed) noexcept { _randomSeed = seed, _lightingDirty = true; }

  // Recomputes the derived values while the lighting is dirty, which it stays
  // (so they follow a moving object every frame).
  void RefreshData();
  // One frame's positions at scaled time TIME (seconds since start).
  void Draw(float time);

  engine::Vector3 _emitterPosition;
  engine::Vector3 _receiverPosition;

  engine::Vector3 _Point0;
  engine::Vector3 _Point1;
  float _Distance = 0.0f;
  engine::Vector3 _Axis0;
  engine::Vector3 _Axis1;
  engine::Vector3 _Axis2;
  engine::Vector2 _Interval;
  engine::Vector2 _Length;
  engine::Vector2 _NoiseAmplitude;
  engine::Vector2 _NoiseFrequency;
  engine::Vector2 _NoiseMotion;
  float _Seed = 0.0f;

  const std::shared_ptr<engine::Mesh>& GetLineMesh() const noexcept { return _mesh; }
  const std::vector<engine::Vector3>& Template() const noexcept { return _vertexs; }
  bool LightingDirty() const noexcept { return _lightingDirty; }

 protected:
  void Update() override;

 private:
  void _createMesh();
  void RebuildTemplate();
  float Displace(float p, float t, float offset) const;

  int _lineVertexCount = 20;
  float _throttle = 1.0f;
  float _pulseInterval = 1.0f;
  float _boltLength = 1.0f;
  float _lengthRandomness = 0.1f;
  float _noiseAmplitude = 0.8f;
  float _noiseFrequency = 0.1f;
  float _noiseMotion = 0.1f;
  int _randomSeed = 0;

  std::shared_ptr<engine::Mesh> _mesh;
  std::vector<engine::Vector3> _vertexs;
  std::vector<engine::Vector3> _scratch;
  engine::Handle<engine::LineRenderer> _lineRenderer;
  bool _meshDirty = true;
  bool _lightingDirty = true;
};

}  // namespace Brem
