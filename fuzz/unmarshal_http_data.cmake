brem_fuzz(unmarshal_http_data ${CMAKE_CURRENT_LIST_DIR}/unmarshal_http_data.cpp DEPS brem_net)
