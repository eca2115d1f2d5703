brem_fuzz(uri_escaping ${CMAKE_CURRENT_LIST_DIR}/uri_escaping.cpp DEPS brem_net)
