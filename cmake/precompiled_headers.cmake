# Two precompiled headers serve every library and every test executable (tirva_add_library and
# tirva_add_test reuse them): the Qt, QCoro, JSON and standard headers nearly every unit
# includes, and for tests the test framework too. One compilation each instead of one per target.
set(common_headers
  <QObject> <QString> <QStringList> <QVariant> <QList> <QHash> <QMap> <QDateTime> <QPointer>
  <qcoro/qcorotask.h> <nlohmann/json.hpp>
  <chrono> <functional> <memory> <optional> <vector>)
set(pch_source ${CMAKE_CURRENT_LIST_DIR}/precompiled_headers.cpp)

add_library(tirva_pch OBJECT ${pch_source})
target_link_libraries(tirva_pch PRIVATE Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json)
target_precompile_headers(tirva_pch PRIVATE ${common_headers})

add_library(tirva_test_pch OBJECT ${pch_source})
target_link_libraries(tirva_test_pch PRIVATE Qt6::Core QCoro6::Core nlohmann_json::nlohmann_json
                                             GTest::gtest GTest::gmock)
target_precompile_headers(tirva_test_pch PRIVATE ${common_headers} <gtest/gtest.h> <gmock/gmock.h>)
