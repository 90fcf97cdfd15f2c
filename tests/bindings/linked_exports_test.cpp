// linked_exports_test.cpp - the bindings beside functions of the libraries' own export names,
// as in a build that links both libraries into the program and binds them from a table.
//
// This program defines an extern "C" function for every export of both lists, as the linked
// libraries would. It links only because the bindings' pointers live in namespaces of their
// own: a pointer named CreateMesh outside them would be a second definition of the symbol.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "bindings/engine_binding.h"
#include "bindings/sound_binding.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace {

template <typename Result>
Result Nothing() {
    if constexpr (!std::is_void_v<Result>) return Result{};
}

}  // namespace

#define QELTO_STAND_IN(group, ret, name, params)                                                   \
    extern "C" ret name params { return Nothing<ret>(); }
QELTO_EXPORTS(QELTO_STAND_IN)
#undef QELTO_STAND_IN
#define MODPLAY_STAND_IN(ret, name, params)                                                        \
    extern "C" ret name params { return Nothing<ret>(); }
MODPLAY_EXPORTS(MODPLAY_STAND_IN)
MODPLAY_OFFLINE_EXPORTS(MODPLAY_STAND_IN)
MODPLAY_CLOCK_EXPORTS(MODPLAY_STAND_IN)
#undef MODPLAY_STAND_IN

namespace {

// One linked export: its name and the function, as a linked build's table lists it.
struct LinkedExport {
    const char *name;
    void *function;
    const void *pointer;  // the binding's pointer of that name
};
#define QELTO_LINKED(group, ret, name, params)                                                     \
    LinkedExport{#name, reinterpret_cast<void *>(&::name), &qelto::name},
#define MODPLAY_LINKED(ret, name, params)                                                          \
    LinkedExport{#name, reinterpret_cast<void *>(&::name), &modplay::name},
const LinkedExport Linked[] = {QELTO_EXPORTS(QELTO_LINKED) MODPLAY_EXPORTS(
    MODPLAY_LINKED) MODPLAY_OFFLINE_EXPORTS(MODPLAY_LINKED) MODPLAY_CLOCK_EXPORTS(MODPLAY_LINKED)};
#undef QELTO_LINKED
#undef MODPLAY_LINKED

TEST(LinkedExports, EveryExportHasItsFunctionAndABindingPointerApart) {
    for (const LinkedExport &entry : Linked) {
        EXPECT_NE(entry.function, nullptr) << entry.name;
        EXPECT_NE(entry.function, entry.pointer) << entry.name;
    }
    // The pointers are not the functions: nothing is bound until a library is.
    EXPECT_EQ(qelto::CreateMesh, nullptr);
    EXPECT_EQ(modplay::FSOUND_Init, nullptr);
    EXPECT_EQ(CreateMesh(1, 2.0f), 0);  // the stand-in of the linked library
    EXPECT_EQ(std::strcmp(Linked[0].name, "InitEngine3DFirst"), 0);
}

}  // namespace
