brem_fuzz(xml_dictionary ${CMAKE_CURRENT_LIST_DIR}/xml_dictionary.cpp MAX_LEN 262144 DEPS brem_shell)
