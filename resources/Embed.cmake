# Writes OUTPUT, a C++ file holding the bytes of each file in INPUTS.
set(body "")
set(table "")
set(index 0)
foreach(input IN LISTS INPUTS)
  get_filename_component(name ${input} NAME_WE)
  file(READ ${input} hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){32})" "\\1\n" bytes "${bytes}")
  string(APPEND body "static const unsigned char data${index}[] = {\n${bytes}\n};\n")
  string(APPEND table "    {\"${name}\", data${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from the pictures in resources/. Do not edit.
#include \"EmbeddedResources.h\"
#include <cstring>

${body}
namespace {
struct Entry {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};
const Entry entries[] = {
${table}    {nullptr, nullptr, 0}};
} // namespace

bool FindEmbeddedResource(const char* name, const unsigned char** data, std::size_t* size)
{
    for (const Entry* e = entries; e->name; ++e) {
        if (std::strcmp(e->name, name) == 0) {
            *data = e->data;
            *size = e->size;
            return true;
        }
    }
    return false;
}
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
