# The Windows build of docfill_native and its test program, run under Wine as the ctest test
# "docfill_windows_under_wine" (cmake/windows_tests.cmake).
tirva_add_wine_test(docfill_windows_under_wine docfill_wine_test.exe)
