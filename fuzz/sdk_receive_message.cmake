brem_fuzz(sdk_receive_message ${CMAKE_CURRENT_LIST_DIR}/sdk_receive_message.cpp MAX_LEN 65536 DEPS brem_sdk)
