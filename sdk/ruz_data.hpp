#pragma once

#include <cstdint>
#include <ctime>
#include <string>

// One launch-flow report, written as JSON in the order of its members.
struct RuzData {
  std::string country_code;
  std::string channel;
  std::string put_on_mark;
  std::string operation_system;
  std::string device_model;
  std::string device_id;
  std::string client_version;
  std::string sdk_uid;
  std::string now_date;
  std::string now_time;
  std::int32_t step = 0;
  std::int32_t app_first_start = 0;
  std::int32_t resource_update_state = 0;

  // now_date and now_time of the local time LOCAL.
  void SetTime(const std::tm& local);
};
