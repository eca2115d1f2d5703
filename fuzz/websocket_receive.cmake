brem_fuzz(websocket_receive ${CMAKE_CURRENT_LIST_DIR}/websocket_receive.cpp DEPS brem_net)
