# Debian ships BoringSSL under an "android" subfolder so that it can sit beside OpenSSL.
# It must come before libcurl on the link line: curl pulls OpenSSL's libcrypto in through
# libssh2, and our calls must bind to BoringSSL.
set(BORINGSSL_ROOT_LIB /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/android)
find_path(BORINGSSL_INCLUDE_DIR openssl/base.h PATHS /usr/include/android NO_DEFAULT_PATH REQUIRED)
find_library(BORINGSSL_CRYPTO crypto PATHS ${BORINGSSL_ROOT_LIB} NO_DEFAULT_PATH REQUIRED)
find_library(BORINGSSL_SSL ssl PATHS ${BORINGSSL_ROOT_LIB} NO_DEFAULT_PATH REQUIRED)
add_library(boringssl INTERFACE)
target_include_directories(boringssl SYSTEM INTERFACE ${BORINGSSL_INCLUDE_DIR})
target_link_libraries(boringssl INTERFACE ${BORINGSSL_SSL} ${BORINGSSL_CRYPTO})
target_link_options(boringssl INTERFACE "LINKER:-rpath,${BORINGSSL_ROOT_LIB}")
