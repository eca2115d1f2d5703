brem_fuzz(lit_json_record ${CMAKE_CURRENT_LIST_DIR}/lit_json_record.cpp MAX_LEN 262144 DEPS brem_tools)
