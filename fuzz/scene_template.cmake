brem_fuzz(scene_template ${CMAKE_CURRENT_LIST_DIR}/scene_template.cpp MAX_LEN 65536 DEPS brem_platform_exports)
