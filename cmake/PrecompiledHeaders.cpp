// Carries the libraries' precompiled Qt headers (osr_library_pch in CMakeLists.txt).
