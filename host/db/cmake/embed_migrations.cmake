# Writes a C++ source that holds the migration scripts as byte arrays (string literals of this
# size trip -Woverlength-strings) and defines dovrik::db::embedded_migrations().
# Usage: cmake -DSOURCE_DIR=dir -DNAMES=a.sql,b.sql,... -DOUTPUT=file.cpp -P embed_migrations.cmake
string(REPLACE "," ";" names "${NAMES}")
set(arrays "")
set(entries "")
set(index 0)
foreach(name IN LISTS names)
    file(READ "${SOURCE_DIR}/${name}" bytes HEX)
    # Twenty bytes to a line; CMake's regular expressions have no {n} counts.
    string(REPEAT "[0-9a-f]" 40 line_of_hex)
    string(REGEX REPLACE "(${line_of_hex})" "\\1\n    " bytes "${bytes}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${bytes}")
    string(APPEND arrays "constexpr char kScript${index}[] = {\n    ${bytes}'\\0'};\n")
    string(APPEND entries "    {\"${name}\", {kScript${index}, sizeof kScript${index} - 1}},\n")
    math(EXPR index "${index} + 1")
endforeach()
set(content "// Generated from host/migrations/*.sql by embed_migrations.cmake; do not edit.
#include <iterator>

#include \"db/migrations.hpp\"

namespace dovrik::db {
namespace {
${arrays}
constexpr Migration kMigrations[] = {
${entries}};
static_assert(std::size(kMigrations) == kSchemaVersion);
}  // namespace

std::span<const Migration> embedded_migrations() { return kMigrations; }

}  // namespace dovrik::db
")
# Rewrite only on change, so an unrelated re-run does not rebuild the database library.
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" previous)
    if(previous STREQUAL content)
        return()
    endif()
endif()
file(WRITE "${OUTPUT}" "${content}")
