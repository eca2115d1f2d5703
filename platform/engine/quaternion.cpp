#include "platform/engine/quaternion.hpp"

#include <ostream>
#include <string>

#include "platform/engine/member_index.hpp"

namespace engine {
namespace {

constexpr double kDegToRadD = 3.14159265358979323846 / 180.0;

// Degrees wrapped into [0, 360), as float. A value just below 0 wraps to a
// value that rounds to 360 in float; that is 0 as well, and so is -0.
float WrapDegrees(double degrees) {
  double wrapped = std::fmod(degrees, 360.0);
  if (wrapped < 0.0) {
    wrapped += 360.0;
  }
  auto result = static_cast<float>(wrapped) + 0.0f;
  return result >= 360.0f ? 0.0f : result;
}

// Rotation from an orthonormal basis given as its three columns.
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
  float m00 = right.x, m10 = right.y, m20 = right.z;
  float m01 = up.x, m11 = up.y, m21 = up.z;
  float m02 = forward.x, m12 = forward.y, m22 = forward.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Divide by the largest of the four candidates to stay precise.
  if (trace > 0.0f) {
    float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

}  // namespace

constexpr float Quaternion::*kQuaternionMembers[] = {&Quaternion::x, &Quaternion::y, &Quaternion::z,
                                                     &Quaternion::w};

float Quaternion::operator[](int index) const {
  return detail::MemberAt(*this, index, "Quaternion", kQuaternionMembers);
}

float& Quaternion::operator[](int index) {
  return detail::MemberAt(*this, index, "Quaternion", kQuaternionMembers);
}

Quaternion Quaternion::Euler(float x_degrees, float y_degrees, float z_degrees) noexcept {
  auto half = [](float degrees) { return static_cast<double>(degrees) * kDegToRadD * 0.5; };
  double hx = half(x_degrees), hy = half(y_degrees), hz = half(z_degrees);
  double sx = std::sin(hx), cx = std::cos(hx);
  double sy = std::sin(hy), cy = std::cos(hy);
  double sz = std::sin(hz), cz = std::cos(hz);
  // qy * qx * qz, expanded: z applied first, then x, then y.
  return {static_cast<float>(cy * sx * cz + sy * cx * sz), static_cast<float>(sy * cx * cz - cy * sx * sz),
          static_cast<float>(cy * cx * sz - sy * sx * cz), static_cast<float>(cy * cx * cz + sy * sx * sz)};
}

Vector3 Quaternion::EulerAngles() const noexcept {
  double qx = x, qy = y, qz = z, qw = w;
  double norm = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
  if (norm == 0.0) {
    return Vector3::Zero();
  }
  qx /= norm, qy /= norm, qz /= norm, qw /= norm;
  // The rotation matrix R = Ry * Rx * Rz has R12 = -sin(x), (R02, R22) =
  // cos(x) (sin(y), cos(y)) and (R10, R11) = cos(x) (sin(z), cos(z)).
  double r02 = 2.0 * (qx * qz + qw * qy);
  double r22 = 1.0 - 2.0 * (qx * qx + qy * qy);
  double r10 = 2.0 * (qx * qy + qw * qz);
  double r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
  double r12 = 2.0 * (qy * qz - qw * qx);
  double cos_x = std::hypot(r10, r11);
  double ex = std::atan2(-r12, cos_x);
  double ey, ez;
  // Float rounding leaves cos(x) around 1e-7 at an exact ±90; above this it is
  // a real angle.
  if (cos_x > 1e-5) {
    ey = std::atan2(r02, r22);
    ez = std::atan2(r10, r11);
  } else {
    // Gimbal lock: only y ∓ z is defined. With z = 0, R00 = cos(y) and
    // R20 = -sin(y).
    double r00 = 1.0 - 2.0 * (qy * qy + qz * qz);
    double r20 = 2.0 * (qx * qz - qw * qy);
    ey = std::atan2(-r20, r00);
    ez = 0.0;
  }
  constexpr double kRadToDeg = 1.0 / kDegToRadD;
  return {WrapDegrees(ex * kRadToDeg), WrapDegrees(ey * kRadToDeg), WrapDegrees(ez * kRadToDeg)};
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) noexcept {
  float length = axis.Magnitude();
  if (length == 0.0f) {
    return Identity();
  }
  double half = static_cast<double>(degrees) * kDegToRadD * 0.5;
  auto s = static_cast<float>(std::sin(half)) / length;
  return {axis.x * s, axis.y * s, axis.z * s, static_cast<float>(std::cos(half))};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const noexcept {
  Quaternion q = Normalized();
  Vector3 v(q.x, q.y, q.z);
  float sin_half = v.Magnitude();
  degrees = 2.0f * std::atan2(sin_half, q.w) * Mathf::kRad2Deg;
  axis = sin_half > 0.0f ? v / sin_half : Vector3::Right();
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) noexcept {
  Vector3 a = from.Normalized();
  Vector3 b = to.Normalized();
  if (a == Vector3::Zero() || b == Vector3::Zero()) {
    return Identity();
  }
  Vector3 cross = Vector3::Cross(a, b);
  float sin_angle = cross.Magnitude();
  float cos_angle = Vector3::Dot(a, b);
  if (sin_angle < 1e-6f) {
    if (cos_angle > 0.0f) {
      return Identity();
    }
    Vector3 normal = Vector3::Cross(a, std::fabs(a.y) < 0.9f ? Vector3::Up() : Vector3::Right());
    return AngleAxis(180.0f, normal);
  }
  return AngleAxis(std::atan2(sin_angle, cos_angle) * Mathf::kRad2Deg, cross);
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) noexcept {
  Vector3 f = forward.Normalized();
  if (f == Vector3::Zero()) {
    return Identity();
  }
  Vector3 right = Vector3::Cross(up, f);
  if (right.SqrMagnitude() < 1e-12f) {
    return FromToRotation(Vector3::Forward(), f);
  }
  right.Normalize();
  return FromBasis(right, Vector3::Cross(f, right), f);
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float max_degrees_delta) noexcept {
  float angle = Angle(from, to);
  if (angle == 0.0f) {
    return to;
  }
  return SlerpUnclamped(from, to, std::fmin(1.0f, max_degrees_delta / angle));
}

float Quaternion::Angle(Quaternion a, Quaternion b) noexcept {
  // The vector part and w of conj(a) * b are sin and cos of half the angle,
  // scaled alike, so the inputs need not be unit length.
  Quaternion d = Quaternion(-a.x, -a.y, -a.z, a.w) * b;
  float sin_half = Vector3(d.x, d.y, d.z).Magnitude();
  return 2.0f * std::atan2(sin_half, std::fabs(d.w)) * Mathf::kRad2Deg;
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) noexcept {
  float cos_angle = Dot(a, b);
  if (cos_angle < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cos_angle = -cos_angle;
  }
  // Nearly equal rotations: the sine below vanishes and a linear blend is exact
  // enough.
  if (cos_angle > 0.9995f) {
    return LerpUnclamped(a, b, t);
  }
  float angle = std::acos(Mathf::Clamp(cos_angle, -1.0f, 1.0f));
  float sin_angle = std::sin(angle);
  float wa = std::sin((1.0f - t) * angle) / sin_angle;
  float wb = std::sin(t * angle) / sin_angle;
  return Quaternion(a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb)
      .Normalized();
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) noexcept {
  if (Dot(a, b) < 0.0f) {
    b = {-b.x, -b.y, -b.z, -b.w};
  }
  float s = 1.0f - t;
  return Quaternion(a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t, a.w * s + b.w * t).Normalized();
}

std::ostream& operator<<(std::ostream& out, Quaternion q) {
  return out << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace engine
