#pragma once
// The folders a test program reads its data from and leaves its files in. Their absolute paths
// are compiled into one small generated source per program (qel_test_paths in
// cmake/QelHelpers.cmake), so every other object is the same in each clone of the repository
// and the compiler cache can serve it.
const char* QelTestDataDir();
const char* QelBuildDir();

#define QEL_TEST_DATA_DIR (QelTestDataDir())
#define QEL_BUILD_DIR (QelBuildDir())
