#include "sdk/ruz_data.hpp"

#include "platform/framework/text_format.hpp"

void RuzData::SetTime(const std::tm& local) {
  const int year = local.tm_year + 1900;
  const int month = local.tm_mon + 1;
  now_date = framework::Format("{0:D4}-{1:D2}-{2:D2}", year, month, local.tm_mday);
  now_time = framework::Format("{0:D4}-{1:D2}-{2:D2} {3:D2}:{4:D2}:{5:D2}", year, month, local.tm_mday,
                               local.tm_hour, local.tm_min, local.tm_sec);
}
