# Linux x86-64 with NSPR built from Debian's sources with the project's fixes
# of its large-file calls (nspr-patches/): every check must pass.
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
