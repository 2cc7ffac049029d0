# Cross-builds the same 32-bit Windows programs with clang, as a second
# compiler over the code: Debian's clang targeting i686-w64-mingw32 with the
# mingw-w64 headers and libraries, GCC's posix-thread libstdc++ (the one the
# -posix g++ uses, so std::thread and std::mutex exist) and lld, and
# binutils' windres for the resource scripts.
#
# What it makes is for the compiler's and the analyser's eyes only, not to
# run: clang 14 and GCC 12 pass an empty class by value (the iterator tags
# of libstdc++'s templates) differently on i686 Windows, GCC with a stack
# slot for it and clang without, so a template instantiated by one and
# called from code that the other compiled leaves the stack off by a word.
# The clang-built test programs crash so at start-up, in GoogleTest's
# std::string handling.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(triple i686-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_SYSROOT /usr/${triple})

# The GCC library folder (crtbegin.o, libgcc, libstdc++ and its headers), as
# the posix g++ reports it. clang does not find it by itself: the folder is
# named after the thread model ("12-posix"), which its search does not read
# as a version. (Without the sysroot it would then take the build machine's
# own C++ headers; with it, only the mingw-w64 ones and those named here.)
execute_process(COMMAND ${triple}-g++-posix -print-libgcc-file-name
  OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT EXISTS "${libgcc}")
  message(FATAL_ERROR "the clang build needs ${triple}-g++-posix (g++-mingw-w64-i686)")
endif()
get_filename_component(gcc_libraries "${libgcc}" DIRECTORY)
set(cxx_headers ${gcc_libraries}/include/c++)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${cxx_headers} ${cxx_headers}/${triple}
    ${cxx_headers}/backward)
# The GCC runtime's archives need winpthread, and the driver names them last
# on the command line; lld resolves across archives whatever their order, so
# naming it here is enough.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${gcc_libraries} -B${gcc_libraries} -lpthread")

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Packages only of the target too: the build machine's own GoogleTest is
# not one that links into a Windows program.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
