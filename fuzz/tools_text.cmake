brem_fuzz(tools_text ${CMAKE_CURRENT_LIST_DIR}/tools_text.cpp DEPS brem_tools)
