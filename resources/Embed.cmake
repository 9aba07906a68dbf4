# Writes OUTPUT, a C++ file holding the bytes of each file in INPUTS.
set(body "")
set(table "")
set(index 0)
set(seen "")
foreach(input IN LISTS INPUTS)
  get_filename_component(name ${input} NAME_WE)
  # Names are looked up without regard to letter case, so they must differ
  # in more than case.
  string(TOLOWER "${name}" lower)
  list(FIND seen "${lower}" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "Two pictures named ${name} differ only in letter case")
  endif()
  list(APPEND seen ${lower})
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

${body}
namespace {
struct Entry {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};
const Entry entries[] = {
${table}    {nullptr, nullptr, 0}};

// Equal names, ignoring the letter case of ASCII letters.
bool SameName(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
        if (x == 0)
            return true;
    }
}
} // namespace

bool FindEmbeddedResource(const char* name, const unsigned char** data, std::size_t* size)
{
    for (const Entry* e = entries; e->name; ++e) {
        if (SameName(e->name, name)) {
            *data = e->data;
            *size = e->size;
            return true;
        }
    }
    return false;
}
")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
