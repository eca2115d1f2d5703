brem_fuzz(reply_headers ${CMAKE_CURRENT_LIST_DIR}/reply_headers.cpp DEPS brem_platform_framework)
