brem_bench(crypt_bench ${CMAKE_CURRENT_LIST_DIR}/crypt_bench.cpp DEPS brem_net OpenSSL::Crypto)
