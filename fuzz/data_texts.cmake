brem_fuzz(data_texts ${CMAKE_CURRENT_LIST_DIR}/data_texts.cpp DEPS brem_platform_framework)
