#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "tools/tools.hpp"

namespace Brem {

namespace {

constexpr std::int64_t kTicksPerMillisecond = 10000;
constexpr std::int64_t kTicksPerMinute = 60 * 1000 * kTicksPerMillisecond;
constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;
// The calendar's range, 0001-01-01 up to 9999-12-31 23:59:59.9999999, in
// milliseconds from 1970.
constexpr std::int64_t kFirstMillisecond = -62135596800000;
constexpr std::int64_t kEndMillisecond = 253402300800000;

Tools::UtcClock& Clock() {
  static Tools::UtcClock clock;
  return clock;
}

Tools::DateTime Now() {
  const Tools::UtcClock& clock = Clock();
  return clock ? clock() : std::chrono::time_point_cast<Tools::Ticks>(std::chrono::system_clock::now());
}

std::int64_t TicksSince1970(Tools::DateTime date) {
  return date.time_since_epoch().count();
}

// Whole units exactly, then the fraction, so every millisecond of the
// calendar comes back as the same whole number.
double InUnits(std::int64_t ticks, std::int64_t ticksPerUnit) {
  return static_cast<double>(ticks / ticksPerUnit) +
         static_cast<double>(ticks % ticksPerUnit) / static_cast<double>(ticksPerUnit);
}

std::int64_t TicksFromNow(Tools::DateTime origin) {
  return (Now() - origin).count();
}

void CheckInCalendar(std::int64_t milliseconds, const char* operation) {
  if (milliseconds < kFirstMillisecond || milliseconds >= kEndMillisecond) {
    throw std::out_of_range(std::string(operation) + ": " + std::to_string(milliseconds) +
                            " ms from 1970 is outside the years 1 to 9999");
  }
}

// ZONE hours after MILLISECONDS, both checked against the calendar.
Tools::DateTime WithZone(std::int64_t milliseconds, std::int32_t zone, const char* operation) {
  CheckInCalendar(milliseconds, operation);
  const std::int64_t shifted = milliseconds + std::int64_t{zone} * 3600000;
  CheckInCalendar(shifted, operation);
  return Tools::DateTime(Tools::Ticks(shifted * kTicksPerMillisecond));
}

}  // namespace

void Tools::SetUtcClock(UtcClock clock) {
  Clock() = std::move(clock);
}

Tools::DateTime Tools::DateTimeFromSeconds(double seconds) {
  if (!(seconds >= kFirstMillisecond / 1000.0 && seconds < kEndMillisecond / 1000.0)) {
    throw std::out_of_range("a date-time of " + std::to_string(seconds) +
                            " seconds from 1970 is outside the years 1 to 9999");
  }
  const auto ticks = static_cast<std::int64_t>(std::llround(seconds * 1e7));
  return DateTime(Ticks(std::min(ticks, kEndMillisecond * kTicksPerMillisecond - 1)));
}

double Tools::SecondsSince1970(DateTime date) {
  return InUnits(TicksSince1970(date), 1000 * kTicksPerMillisecond);
}

std::int32_t Tools::GetUtcDay() {
  return static_cast<std::int32_t>(TicksSince1970(Now()) / kTicksPerDay);
}

std::int32_t Tools::GetDeltaMinutes(DateTime origin) {
  return static_cast<std::int32_t>(TicksFromNow(origin) / kTicksPerMinute % 60);
}

std::int32_t Tools::GetDeltaHours(DateTime origin) {
  return static_cast<std::int32_t>(TicksFromNow(origin) / kTicksPerHour % 24);
}

std::int32_t Tools::GetDeltaDay(DateTime origin) {
  return static_cast<std::int32_t>(TicksFromNow(origin) / kTicksPerDay);
}

Tools::DateTime Tools::GetDateTimeByUtcMilliseconds(std::int64_t utcTime, std::int32_t zone) {
  return WithZone(utcTime, zone, "GetDateTimeByUtcMilliseconds");
}

Tools::DateTime Tools::GetDateTimeByUtcSeconds(double unixTimeStamp, std::int32_t zone) {
  const double milliseconds = std::round(unixTimeStamp * 1000.0);
  if (!(milliseconds >= static_cast<double>(kFirstMillisecond) &&
        milliseconds < static_cast<double>(kEndMillisecond))) {
    throw std::out_of_range("GetDateTimeByUtcSeconds: " + std::to_string(unixTimeStamp) +
                            " seconds from 1970 is outside the years 1 to 9999");
  }
  return WithZone(static_cast<std::int64_t>(milliseconds), zone, "GetDateTimeByUtcSeconds");
}

double Tools::GetUtcMilliseconds() {
  return GetUtcMilliseconds(Now());
}

double Tools::GetUtcMilliseconds(DateTime date) {
  return InUnits(TicksSince1970(date), kTicksPerMillisecond);
}

double Tools::GetUtcSeconds() {
  return GetUtcSeconds(Now());
}

double Tools::GetUtcSeconds(DateTime date) {
  return SecondsSince1970(date);
}

}  // namespace Brem
